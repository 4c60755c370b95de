#pragma once
// One frame as the renderer backends see it: camera passes with instanced mesh batches,
// camera-facing effect geometry (sprites, particles, trails, 3D labels, blob shadows) and the 2D
// canvas geometry. FrameBuilder fills it from the scene; a backend only executes it, so the
// null and the GL backend count the same draw calls. Buffers are reused from frame to frame.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

class Texture;
class RenderTarget;

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshBatches = 0;  // instanced mesh draws
    int instances = 0;    // mesh instances drawn
    int passes = 0;
};

// Per-instance data of the lit mesh shader.
struct MeshInstance {
    Matrix4 model{1.0f};
    Color color{1, 1, 1, 1};
    Vector4 emission{0, 0, 0, 0};  // rgb added on top of the lit colour
    Vector4 params{1, 0, 1, 0};    // x specular scale, y unlit (0/1), z rim scale, w unused
};

struct MeshBatch {
    MeshPtr mesh;
    int submesh = 0;
    const Texture* texture = nullptr;  // null: white
    bool transparent = false;
    bool doubleSided = false;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    int trianglesPerInstance = 0;
};

// Vertex of the effect shader.
enum class FxMode : uint8_t {
    Textured = 0,  // colour times the texture
    SdfText = 1,   // the font atlas's distance field
    SoftBlob = 2,  // radial falloff from the quad's centre (shadows, glows); uv spans -1..1
    SoftDisc = 3,  // a soft-edged disc (particles); uv spans -1..1
};
// Added to a vertex's mode for additive geometry, which an alpha batch draws too.
constexpr float kFxAdditiveMode = 4.0f;
struct FxVertex {
    Vector3 position;
    Vector2 uv;
    uint8_t color[4];
    float mode;  // the FxMode, plus kFxAdditiveMode for additive geometry
};
enum class FxBlend : uint8_t { Alpha = 0, Additive = 1, Multiply = 2 };
struct FxBatch {
    const Texture* texture = nullptr;
    // Alpha or Multiply. An alpha batch is drawn with premultiplied alpha, so that additive
    // geometry (premultiplied colour, zero alpha) shares its draw and keeps its far-to-near order.
    FxBlend blend = FxBlend::Alpha;
    bool depthTest = true;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Vertex of the 2D shader: a shape in its own pixel space with its SDF parameters.
struct Vertex2D {
    Vector2 position;  // screen pixels
    Vector2 uv;
    Vector2 local;  // pixels from the shape's centre, along its own axes
    Vector2 half;   // half size in pixels
    uint8_t color[4];
    Vector4 shape;  // kind (0 quad, 1 rounded rect, 2 ellipse, 3 text), radius, outline, softness
    Vector4 fill;   // mode, amount, origin, clockwise
    Vector4 clip;   // xmin, ymin, xmax, ymax in pixels
};
struct Batch2D {
    const Texture* texture = nullptr;
    const RenderTarget* renderTarget = nullptr;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

struct CameraPass {
    Matrix4 view{1.0f};  // GL convention (looks down -z)
    Matrix4 projection{1.0f};
    Matrix4 viewProjection{1.0f};
    Vector3 cameraPosition{0, 0, 0};
    Vector3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    bool orthographic = false;
    Color background{0, 0, 0, 1};
    bool clearColor = true;
    bool gradient = false;
    RenderTarget* target = nullptr;  // null: the screen
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    uint32_t opaqueBegin = 0, opaqueEnd = 0;            // into RenderFrame::meshBatches
    uint32_t transparentBegin = 0, transparentEnd = 0;  // drawn after the effects' shadows
    uint32_t shadowFxBegin = 0, shadowFxEnd = 0;        // into fxBatches: blob shadows
    uint32_t fxBegin = 0, fxEnd = 0;                    // into fxBatches: sprites, particles...
};

struct RenderFrame {
    int width = 0, height = 0;  // the screen's drawable
    std::vector<CameraPass> passes;
    std::vector<MeshBatch> meshBatches;
    std::vector<MeshInstance> instances;
    std::vector<FxVertex> fxVertices;
    std::vector<uint32_t> fxIndices;
    std::vector<FxBatch> fxBatches;
    std::vector<Vertex2D> vertices2D;  // 4 per quad: bottom-left, bottom-right, top-right, top-left
    std::vector<Batch2D> batches2D;
    Color gradientTop{0, 0, 0, 1}, gradientBottom{0, 0, 0, 1};

    void Clear() {
        passes.clear();
        meshBatches.clear();  // releases the mesh references of the last frame
        instances.clear();
        fxVertices.clear();
        fxIndices.clear();
        fxBatches.clear();
        vertices2D.clear();
        batches2D.clear();
    }
    // The draw calls and triangles a backend draws for this frame (one call per batch, plus a
    // quad per gradient clear).
    FrameStats CountStats() const;
};
