#pragma once
// Meshes and textures of the game's look, made by code and shared.
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace VisualMeshes {
// A unit cube with rounded edges of `radius` (0..0.5), front faces clockwise from outside.
MeshPtr RoundedCube(float radius = 0.12f);
// A cylinder lying along x, radius 0.5, length 1, with a wider lip at its -x end (a barrel).
MeshPtr Barrel();
// A cylinder along y: radius 0.5, height 1 (platforms, coins).
MeshPtr Disc();
MeshPtr SmoothSphere();
MeshPtr Ring();  // a torus in the x/z plane, outer radius about 0.5
// The turtle's shell: light plates with darker seams (multiplied with the shell colour).
TexturePtr ShellTexture();
// The floor: soft tiles, one tile per texture repeat.
TexturePtr FloorTexture();
// Diagonal warning stripes with transparent gaps.
TexturePtr StripeTexture();
}  // namespace VisualMeshes
