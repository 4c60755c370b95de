// The effect half of FrameBuilder: skinned meshes baked on the CPU, and camera-facing geometry
// for sprites, 3D labels, particles and trails, written far to near into the effect batches.
#include <algorithm>
#include <cmath>

#include "platform/render/FrameBuilder.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

// Bakes skinned meshes and turns a camera pass's sprites, labels, particles and trails into effect
// geometry. A skin is cached per renderer and baked on the first request of a frame, while skins
// whose owner is gone are recycled with their mesh buffers. CollectFx fills fx_ with the sorted
// renderers for one pass, and EmitFx then walks that list through a single FxWriter, so collecting
// must come first and be repeated for each camera. Labels and trails have their own emitters,
// which write through the same writer and so keep the sorted order.
const MeshPtr* FrameBuilder::SkinnedMeshFor(const SkinnedMeshRenderer& renderer) {
    if (!renderer.sharedMesh) return nullptr;
    auto it = skins_.find(&renderer);
    if (it == skins_.end()) {
        if (!spareSkins_.empty()) {
            auto node = std::move(spareSkins_.back());
            spareSkins_.pop_back();
            node.key() = &renderer;
            it = skins_.insert(std::move(node)).position;
        } else {
            it = skins_.emplace(&renderer, Skin{}).first;
        }
    }
    Skin& skin = it->second;
    // The map is keyed by address, so a new renderer may find the entry of a destroyed one that
    // lived at the same place. Comparing the owner catches this, as well as fresh and recycled
    // entries, and forces a new bake.
    if (!skin.owner || skin.owner.Get() != &renderer) {
        skin.owner = Ref<Component>(const_cast<SkinnedMeshRenderer*>(&renderer));
        if (!skin.mesh) skin.mesh = std::make_shared<Mesh>();  // a spare's mesh keeps its room
        skin.bakedFrame = -1;
    }
    if (skin.bakedFrame != frameNumber_) {  // several cameras share one bake
        renderer.BakeMesh(*skin.mesh);
        skin.bakedFrame = frameNumber_;
    }
    return &skin.mesh;
}

// Dead keys are gathered first and extracted afterwards, because extracting the current entry
// inside the range loop would invalidate its iterator.
void FrameBuilder::DropDeadSkins() {
    deadSkins_.clear();
    for (auto& [key, skin] : skins_)
        if (!skin.owner) deadSkins_.push_back(key);
    for (const Renderer* key : deadSkins_) {
        auto node = skins_.extract(key);
        // A node is kept only while the spare list has reserved room, so this push never
        // reallocates. Otherwise the node dies at the end of the iteration and drops its mesh
        // reference.
        if (spareSkins_.size() < spareSkins_.capacity()) spareSkins_.push_back(std::move(node));
    }
}

void FrameBuilder::CollectFx(const CameraPass& pass, uint32_t cullingMask) {
    fx_.clear();
    for (Renderer* r : Renderer::All()) {
        if (!r) continue;
        const Component::Kind kind = r->ComponentKind();
        if (kind != Component::Kind::SpriteRenderer && kind != Component::Kind::TextMesh &&
            kind != Component::Kind::ParticleSystem && kind != Component::Kind::TrailRenderer)
            continue;
        GameObject* go = r->GetGameObject();
        // The mask keeps the shift within 0 to 31, since shifting a 32-bit value further is
        // undefined. Layer 5 tests bit value 32.
        if (!go || !(cullingMask & (1u << (go->Layer() & 31)))) continue;
        // Depth is measured along the view axis, not as straight-line distance, and is negative
        // behind the camera.
        float d = glm::dot(r->GetTransform()->Position() - pass.cameraPosition, pass.cameraForward);
        if (!std::isfinite(d)) d = 0;  // keeps the sort's order strict
        fx_.push_back({r, d, static_cast<uint32_t>(fx_.size())});
    }
    // Sorted without std::stable_sort, which allocates: ties keep their collection order.
    std::sort(fx_.begin(), fx_.end(), [](const FxItem& a, const FxItem& b) {
        // Sorting order outranks depth: an item of order 0 at 2 units is written before one of
        // order 1 at 50 units.
        if (a.renderer->sortingOrder != b.renderer->sortingOrder)
            return a.renderer->sortingOrder < b.renderer->sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.sequence < b.sequence;
    });
}

// One writer serves the whole list, so neighbouring items with the same batch state can merge,
// even across renderers.
void FrameBuilder::EmitFx(RenderFrame& frame, const CameraPass& pass) {
    FxWriter out(frame);
    for (const FxItem& item : fx_) {
        const Renderer* r = item.renderer;
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(r)) {
            if (sprite->color.a <= 0 || sprite->size.x <= 0 || sprite->size.y <= 0) continue;
            Vector3 c[4];
            if (sprite->faceCamera) {
                const Transform* t = sprite->GetTransform();
                Vector3 s = t->LossyScale();
                // The pivot is a fraction of the size, measured from the left and bottom edges.
                // With pivot 0.5, size 2 and scale 1 the quad runs from -1 to 1. The object's
                // rotation plays no part in this branch.
                float x0 = -sprite->pivot.x * sprite->size.x * s.x, x1 = x0 + sprite->size.x * s.x;
                float y0 = -sprite->pivot.y * sprite->size.y * s.y, y1 = y0 + sprite->size.y * s.y;
                Vector3 o = t->Position();
                c[0] = o + pass.cameraRight * x0 + pass.cameraUp * y0;
                c[1] = o + pass.cameraRight * x1 + pass.cameraUp * y0;
                c[2] = o + pass.cameraRight * x1 + pass.cameraUp * y1;
                c[3] = o + pass.cameraRight * x0 + pass.cameraUp * y1;
            } else {
                sprite->WorldCorners(c);
            }
            Rect uv = sprite->uv;
            // Flipping starts at the far edge with a negative extent: (0, 0, 1, 1) becomes (1, 0,
            // -1, 1). The corners stay put, so the winding does not change.
            if (sprite->flipX) uv = Rect(uv.x + uv.width, uv.y, -uv.width, uv.height);
            if (sprite->flipY) uv = Rect(uv.x, uv.y + uv.height, uv.width, -uv.height);
            out.Quad(c, sprite->color, FxMode::Textured, sprite->texture.get(), FxBlend::Alpha, uv);
        } else if (auto* text = dynamic_cast<const TextMesh*>(r)) {
            EmitText(out, pass, *text);
        } else if (auto* particles = dynamic_cast<const ParticleSystem*>(r)) {
            const Texture* tex = particles->texture.get();
            FxMode mode = tex ? FxMode::Textured : FxMode::SoftDisc;
            FxBlend blend = particles->additive ? FxBlend::Additive : FxBlend::Alpha;
            float scale = particles->GetTransform()->LossyScale().x;
            // World-space particles ignore the object's scale. Local ones use its x component for
            // both sides, so uneven scaling never stretches them.
            if (particles->simulationSpace == ParticleSpace::World) scale = 1;
            for (const Particle& p : particles->Particles()) {
                if (p.color.a <= 0 || p.size <= 0) continue;
                float size = p.size * scale;
                out.Billboard(pass, particles->WorldPosition(p), Vector2(size, size), p.rotation, p.color, mode, tex,
                              blend);
            }
        } else if (auto* trail = dynamic_cast<const TrailRenderer*>(r)) {
            EmitTrail(out, pass, *trail);
        }
    }
}

void FrameBuilder::EmitText(FxWriter& out, const CameraPass& pass, const TextMesh& label) {
    const std::string& text = label.Text();
    if (text.empty() || label.color.a <= 0 || label.fontSize <= 0) return;
    Font* font = Font::Default(label.fontStyle == 1);
    if (!font) return;
    const float em = label.fontSize;
    // Converts glyph metrics from the font's bake size to the label's units.
    const float k = em / Font::kBakeSize;
    int lines = 1;
    for (char c : text)
        if (c == '\n') ++lines;
    float blockWidth = 0;
    // The `<=` lets a trailing newline yield an empty last line, matching the count in `lines`.
    // For "a\n" the starts are 0 and 2, then 3 ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        blockWidth = std::max(blockWidth, font->Measure(std::string_view(text).substr(start, end - start), em).x);
        start = end + 1;
    }
    const float ascent = font->Ascent(em), descent = font->Descent(em);
    const float step = label.lineSpacing * em;
    const float blockHeight = ascent + descent + (lines - 1) * step;
    // The anchor is a row-major index into a 3 x 3 grid. Value 5 gives column 2 and row 1, so the
    // block ends at the origin horizontally and is centred on it vertically.
    const int a = static_cast<int>(label.anchor), col = a % 3, row = a / 3;
    const float left = col == 0 ? 0 : col == 1 ? -blockWidth * 0.5f : -blockWidth;
    const float top = row == 0 ? 0 : row == 1 ? blockHeight * 0.5f : blockHeight;

    const Transform* t = label.GetTransform();
    Vector3 origin = t->Position(), scale = t->LossyScale();
    Matrix4 world = t->LocalToWorldMatrix();
    auto toWorld = [&](float x, float y) {
        if (label.faceCamera) return origin + pass.cameraRight * (x * scale.x) + pass.cameraUp * (y * scale.y);
        return Vector3(world * Vector4(x, y, 0, 1));
    };
    // Bold labels get a soft drop shadow so they read on any colour; an outline is a ring of
    // eight offset copies under the text.
    const bool shadow = label.fontStyle == 1;
    // The shadow's alpha follows the label's, so both fade together; the outline's does too.
    const Color shadowColor(0.05f, 0.05f, 0.1f, label.color.a * 0.45f);
    const Vector2 shadowOffset(0.035f * em, -0.05f * em);
    const float ring = label.outlineWidth * em;
    const Color outline(label.outlineColor.r, label.outlineColor.g, label.outlineColor.b,
                        label.outlineColor.a * label.color.a);
    constexpr float kDiagonal = 0.7071f;
    const Vector2 ringOffsets[8] = {{1, 0},
                                    {-1, 0},
                                    {0, 1},
                                    {0, -1},
                                    {kDiagonal, kDiagonal},
                                    {-kDiagonal, kDiagonal},
                                    {kDiagonal, -kDiagonal},
                                    {-kDiagonal, -kDiagonal}};
    // Passes 0 to 7 draw the outline ring, 8 the shadow and 9 the text itself, so the text lands
    // on top. A plain label starts at 9, a bold one without outline at 8.
    const int firstPass = ring > 0 ? 0 : shadow ? 8 : 9;
    for (int pass2 = firstPass; pass2 < 10; ++pass2) {
        if (pass2 == 8 && !shadow) continue;
        const Vector2 offset = pass2 < 8 ? ringOffsets[pass2] * ring : pass2 == 8 ? shadowOffset : Vector2(0);
        const Color& color = pass2 < 8 ? outline : pass2 == 8 ? shadowColor : label.color;
        size_t start = 0;
        for (int li = 0; li < lines; ++li) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string_view line = std::string_view(text).substr(start, end - start);
            float width = font->Measure(line, em).x;
            float x = left + (label.alignment == TextAlignment::Left     ? 0
                              : label.alignment == TextAlignment::Center ? (blockWidth - width) * 0.5f
                                                                         : blockWidth - width);
            float baseline = top - ascent - li * step;
            for (size_t i = 0; i < line.size();) {
                // This call must advance `i`, as the loop has no increment of its own.
                uint32_t cp = Font::NextCodepoint(line, i);
                const Glyph& g = font->GetGlyph(cp);
                if (!g.blank) {
                    float x0 = x + g.x0 * k + offset.x, x1 = x + g.x1 * k + offset.x;
                    float y0 = baseline + g.y0 * k + offset.y, y1 = baseline + g.y1 * k + offset.y;
                    const Vector3 c[4] = {toWorld(x0, y0), toWorld(x1, y0), toWorld(x1, y1), toWorld(x0, y1)};
                    out.Quad(c, color, FxMode::SdfText, nullptr, FxBlend::Alpha, g.uv);
                }
                // Blank glyphs write no quad but still move the pen, which is what makes spaces
                // take up room.
                x += g.advance * k;
            }
            start = end + 1;
        }
    }
}

void FrameBuilder::EmitTrail(FxWriter& out, const CameraPass& pass, const TrailRenderer& trail) {
    const auto& points = trail.Points();
    const int n = static_cast<int>(points.size());
    if (n < 2) return;
    const double now = Time::TimeSinceStart();
    out.BeginStrip(nullptr, FxBlend::Alpha, FxMode::SoftBlob);
    for (int i = 0; i < n; ++i) {
        const Vector3& p = points[i].position;
        // The direction runs between both neighbours, clamped at the ends. With three points the
        // spans are 0 to 1, 0 to 2 and 1 to 2.
        Vector3 dir = points[std::min(i + 1, n - 1)].position - points[std::max(i - 1, 0)].position;
        // The ribbon faces the viewer: along the view axis for an orthographic camera.
        Vector3 toViewer = pass.orthographic ? -pass.cameraForward : pass.cameraPosition - p;
        Vector3 side = Vec::Normalized(glm::cross(dir, toViewer));
        // Subtracting in double before narrowing keeps the age precise when the running time is
        // large.
        float age = static_cast<float>(now - points[i].time);
        float half = trail.WidthAt(age) * 0.5f;
        Color c = trail.ColorAt(age);
        // Holding u at 0 while v goes from -1 to 1 makes the radial falloff act only across the
        // width, leaving soft edges and a solid centre line.
        out.StripVertex(p - side * half, Vector2(0, -1), c);
        out.StripVertex(p + side * half, Vector2(0, 1), c);
    }
    out.EndStrip();
}
