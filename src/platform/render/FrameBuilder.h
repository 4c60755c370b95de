#pragma once
// Turns the scene into a RenderFrame: for every enabled camera (offscreen targets first, then by
// depth) the visible renderers sorted and merged into instanced batches (opaque by mesh and
// texture, transparent back to front), blob shadows, camera-facing effects; then the 2D list.
// It allocates nothing once its buffers have grown.
#include <unordered_map>
#include <vector>

#include "platform/render/Draw2D.h"
#include "platform/render/Font.h"
#include "platform/render/RenderFrame.h"
#include "platform/scene/Component.h"

class Camera;
class Renderer;
class Material;

// A source of camera-facing effect geometry (particles, trails, sprites, labels) drawn after
// the meshes. FrameBuilder calls it once per camera pass.
class FxWriter;
class FxSource {
public:
    virtual ~FxSource() = default;
    virtual void WriteFx(const CameraPass& pass, FxWriter& out) = 0;
};

// Appends effect quads and strips into a pass, merging consecutive ones that share a batch.
class FxWriter {
public:
    // Batches written before the writer was made are never extended.
    explicit FxWriter(RenderFrame& frame) : frame_(frame), firstBatch_(frame.fxBatches.size()) {}
    void Quad(const Vector3 corners[4], const Color& color, FxMode mode, const Texture* texture = nullptr,
              FxBlend blend = FxBlend::Alpha, const Rect& uv = Rect(0, 0, 1, 1), bool depthTest = true);
    // A quad facing the camera, centred at `center`, `size` world units, rotated `degrees` on screen.
    void Billboard(const CameraPass& pass, const Vector3& center, Vector2 size, float degrees, const Color& color,
                   FxMode mode, const Texture* texture = nullptr, FxBlend blend = FxBlend::Alpha);
    // Begins a triangle strip of vertices added with StripVertex (trails).
    void BeginStrip(const Texture* texture, FxBlend blend, FxMode mode);
    void StripVertex(const Vector3& position, const Vector2& uv, const Color& color);
    void EndStrip();
    RenderFrame& Frame() { return frame_; }

private:
    FxBatch& BatchFor(const Texture* texture, FxBlend blend, bool depthTest);
    RenderFrame& frame_;
    size_t firstBatch_;
    uint32_t stripStart_ = 0;
    int stripCount_ = 0;
    float stripMode_ = 0;  // the strip's vertex mode (FxVertex::mode)
};

class FrameBuilder {
public:
    FrameBuilder();
    // Builds the frame for a screen of `width` x `height` pixels with the 2D list `ui` (may be null).
    void Build(RenderFrame& frame, int width, int height, const DrawList2D* ui);
    // Off: the world-batched meshes stay empty and only their batches and triangles are counted
    // (the same draw calls and triangles), for a backend that draws nothing.
    bool geometry = true;

    static void AddFxSource(FxSource* source);
    static void RemoveFxSource(FxSource* source);

    // The view and projection matrices a camera renders with (GL conventions).
    static Matrix4 ViewMatrix(const Camera& camera);
    static Matrix4 ProjectionMatrix(const Camera& camera);

private:
    struct Item {
        const Mesh* mesh;
        const MeshPtr* meshRef;
        int submesh;
        const Texture* texture;
        const Renderer* renderer;
        const Material* material;
        int sortingOrder;
        float distance;
        bool transparent;
        bool doubleSided;
        uint32_t sequence;  // collection order: the last key of the transparent sort
    };
    void BuildPass(RenderFrame& frame, Camera& camera, int width, int height);
    void CollectItems(const CameraPass& pass, uint32_t cullingMask);
    void EmitBatches(RenderFrame& frame, std::vector<Item>& items, bool transparent);
    void EmitShadows(RenderFrame& frame, const CameraPass& pass, uint32_t cullingMask);
    void Build2D(RenderFrame& frame, const DrawList2D& list, int width, int height);
    // Effects: sprites, 3D labels, particles and trails, far to near (FrameBuilderFx.cpp).
    void CollectFx(const CameraPass& pass, uint32_t cullingMask);
    void EmitFx(RenderFrame& frame, const CameraPass& pass);
    void EmitText(FxWriter& out, const CameraPass& pass, const class TextMesh& text);
    void EmitTrail(FxWriter& out, const CameraPass& pass, const class TrailRenderer& trail);
    // The skinned meshes baked this frame, one per renderer.
    const MeshPtr* SkinnedMeshFor(const class SkinnedMeshRenderer& renderer);
    void DropDeadSkins();
    void AddQuad2D(RenderFrame& frame, const Vector2 corners[4], const Vector2 uv[4], Vector2 half, const Color& color,
                   const Vector4& shape, const Vector4& fill, const Vector4& clip, const Texture* texture,
                   const RenderTarget* target);

    std::vector<Camera*> cameras_;
    std::vector<Item> opaque_, transparent_;
    // World-batched renderers: one mesh per look (texture, sidedness, emission, params), rebuilt
    // each frame from the live pieces; the meshes and their room are kept from frame to frame.
    struct WorldBatch {
        const Texture* texture = nullptr;
        bool doubleSided = false;
        Vector4 emission{0, 0, 0, 0}, params{0, 0, 0, 0};
        MeshPtr mesh;
        std::vector<int> indices;
        int triangles = 0;
    };
    std::vector<WorldBatch> worldBatches_;
    size_t worldBatchesUsed_ = 0;   // this frame's, over all passes
    size_t worldBatchesFirst_ = 0;  // the current pass's first
    void AppendWorldBatched(const Item& item, const MeshInstance& inst, int triangles);
    void EmitWorldBatches(RenderFrame& frame);
    std::vector<GlyphQuad> glyphs_;
    struct FxItem {
        const Renderer* renderer;
        float distance;
        uint32_t sequence;  // collection order: the last key of the sort
    };
    std::vector<FxItem> fx_;
    struct Skin {
        Ref<Component> owner;
        MeshPtr mesh;
        int64_t bakedFrame = -1;
    };
    std::unordered_map<const Renderer*, Skin> skins_;
    std::vector<const Renderer*> deadSkins_;
    int64_t frameNumber_ = 0;
};
