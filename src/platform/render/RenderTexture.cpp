/*
 * Keeps an offscreen target's size, id and version; a changed version tells the backend to
 * rebuild, and the release hook tells it to free.
 */
#include "platform/render/RenderTexture.h"

namespace {
uint64_t nextId = 1;
RenderTexture::ReleaseFn releaseHook = nullptr;
int AtLeastOne(int v) { return v < 1 ? 1 : v; }
}  // namespace

RenderTexture::RenderTexture(int width, int height, int msaaSamples, bool depth)
    : width_(AtLeastOne(width)),
      height_(AtLeastOne(height)),
      samples_(msaaSamples < 1 ? 1 : msaaSamples),
      depth_(depth),
      id_(nextId++) {}

RenderTexture::~RenderTexture() {
    if (releaseHook) releaseHook(id_);
}

void RenderTexture::Resize(int width, int height) {
    width = AtLeastOne(width);
    height = AtLeastOne(height);
    // An unchanged size keeps the version, so repeated calls cost no rebuild.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    ++version_;
}

void RenderTexture::SetReleaseHook(ReleaseFn fn) { releaseHook = fn; }
