#pragma once
// The cannon skins' flat pictures, drawn by code (no art files): white pictures with shading
// in grey, tinted by each skin's colours. "cannon/base" is the carriage with its wheels,
// "cannon/body" the barrel on its dome (the part the win screen fills with progress), "glow" a
// soft round spot. Pictures are made once per run and shared.
#include <string>

#include "platform/render/Texture.h"

namespace CannonPictures {
// The picture of that name, or null when there is none.
TexturePtr Get(const std::string& name);
}  // namespace CannonPictures
