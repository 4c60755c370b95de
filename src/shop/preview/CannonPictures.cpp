#include "shop/preview/CannonPictures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/StaticState.h"
#include "platform/math/Math.h"

namespace {
constexpr int kSize = 256;

// Signed distances in picture units (0..1, y up): negative inside.
float Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }

float Box(Vector2 p, Vector2 c, Vector2 half, float radius, float angleDegrees) {
    float a = angleDegrees * Mathf::Deg2Rad;
    Vector2 d = p - c;
    // Into the box's own frame (turned clockwise by the angle).
    Vector2 q(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    Vector2 e = glm::abs(q) - (half - Vector2(radius));
    return glm::length(glm::max(e, Vector2(0))) + std::min(std::max(e.x, e.y), 0.0f) - radius;
}

struct Layer {
    float distance;
    float shade;  // grey level inside
};

// Paints layers back to front: each covers what is under it; a thin darker rim outlines it.
using Painter = void (*)(Vector2 p, Layer* layers, int& count);

TexturePtr Paint(Painter painter) {
    auto texture = std::make_shared<Texture>(kSize, kSize);
    const float pixel = 1.0f / kSize;
    const float rim = 0.016f;
    Layer layers[8];
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Vector2 p((x + 0.5f) * pixel, 1.0f - (y + 0.5f) * pixel);
            int count = 0;
            painter(p, layers, count);
            float alpha = 0, grey = 0;
            for (int i = 0; i < count; ++i) {
                float d = layers[i].distance;
                float cover = Mathf::Clamp01(0.5f - d / pixel);
                if (cover <= 0) continue;
                float inner = Mathf::Clamp01(0.5f - (d + rim) / pixel);  // 1 well inside the rim
                float shade = layers[i].shade * inner + 0.45f * (1 - inner);
                grey = grey * (1 - cover) + shade * cover;  // premultiplied by the coverage
                alpha = alpha * (1 - cover) + cover;
            }
            // Colours are stored straight (not premultiplied): the shade of what covers the pixel.
            float g = alpha > 0 ? std::min(1.0f, grey / alpha) : 0;
            // Rounds by adding a half: lround costs a library call per channel, 40% of a
            // picture's time in the browser.
            auto byte = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255 + 0.5f); };
            texture->SetPixel(x, y, byte(g), byte(g), byte(g), byte(alpha));
        }
    return texture;
}

// Fills the whole picture from the dome's bottom to the lip's top, so a fill from the bottom
// reads as progress all the way.
void Body(Vector2 p, Layer* l, int& n) {
    l[n++] = {Box(p, Vector2(0.58f, 0.58f), Vector2(0.12f, 0.33f), 0.06f, 35), 0.86f};     // barrel
    l[n++] = {Box(p, Vector2(0.565f, 0.575f), Vector2(0.035f, 0.26f), 0.035f, 35), 1.0f};  // its shine
    l[n++] = {Box(p, Vector2(0.765f, 0.85f), Vector2(0.16f, 0.055f), 0.045f, 35), 0.78f};  // the lip
    l[n++] = {Circle(p, Vector2(0.42f, 0.30f), 0.28f), 0.9f};                              // dome
    l[n++] = {Circle(p, Vector2(0.34f, 0.38f), 0.09f), 1.0f};                              // its shine
}

void Base(Vector2 p, Layer* l, int& n) {
    l[n++] = {Box(p, Vector2(0.5f, 0.24f), Vector2(0.34f, 0.075f), 0.06f, 0), 0.8f};  // carriage
    for (float x : {0.30f, 0.70f}) {
        l[n++] = {Circle(p, Vector2(x, 0.15f), 0.115f), 0.62f};  // wheel
        l[n++] = {Circle(p, Vector2(x, 0.15f), 0.045f), 1.0f};   // hub
    }
}

TexturePtr SoftSpot() {
    auto texture = std::make_shared<Texture>(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float dx = (x + 0.5f) / 64.0f - 1, dy = (y + 0.5f) / 64.0f - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = Mathf::Clamp01(1 - r);
            a = a * a * (3 - 2 * a);
            texture->SetPixel(x, y, 255, 255, 255, static_cast<uint8_t>(a * 255 + 0.5f));
        }
    return texture;
}

std::map<std::string, TexturePtr>& Cache() {
    static std::map<std::string, TexturePtr> cache;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        StaticState::OnReset([] { cache.clear(); });
    }
    return cache;
}
}  // namespace

namespace CannonPictures {
TexturePtr Get(const std::string& name) {
    auto& cache = Cache();
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    TexturePtr made;
    if (name == "cannon/body")
        made = Paint(&Body);
    else if (name == "cannon/base")
        made = Paint(&Base);
    else if (name == "glow")
        made = SoftSpot();
    if (made) cache[name] = made;
    return made;
}
}  // namespace CannonPictures
