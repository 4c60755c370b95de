/*
 * Turns the scene's cameras, renderers, effect sources and 2D command list into one RenderFrame:
 * flat arrays of vertices, indices and instances, plus batches that name ranges of them. Build
 * sorts the cameras and runs BuildPass for the enabled ones, then adds the 2D list last. A pass
 * gathers its items once and appends meshes, shadows, transparent meshes and effects in that
 * order, recording where each range begins and ends. Merging looks only at the last batch, or at
 * the current range's world batches, so draw order survives where it matters. The item lists, the
 * glyph list and the pool of world batches are members reused from frame to frame.
 */
#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"

namespace {
// Property names are built once as std::string, because ColorOf and FloatOf take that type and run
// several times for one item.
const std::string kColor = "_Color";
const std::string kEmission = "_EmissionColor";
const std::string kSpecular = "_Specular";
const std::string kRim = "_Rim";
const std::string kCull = "_Cull";
const std::string kMainTex = "_MainTex";

// The list is a function-local static, so it exists as soon as the first source registers, even
// during static initialisation of another file.
std::vector<FxSource*>& FxSources() {
    static std::vector<FxSource*> sources;
    return sources;
}

void PackColor(const Color& c, uint8_t out[4]) {
    auto to8 = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    out[0] = to8(c.r);
    out[1] = to8(c.g);
    out[2] = to8(c.b);
    out[3] = to8(c.a);
}

// The renderer's own override wins over the material, and the fallback applies only when neither
// has the key. FloatOf follows the same order.
Color ColorOf(const Renderer& r, const Material* m, const std::string& key, const Color& fallback) {
    auto it = r.overrides.colors.find(key);
    if (it != r.overrides.colors.end()) return it->second;
    if (m && m->HasProperty(key)) return m->GetColor(key);
    return fallback;
}

float FloatOf(const Renderer& r, const Material* m, const std::string& key, float fallback) {
    auto it = r.overrides.floats.find(key);
    if (it != r.overrides.floats.end()) return it->second;
    if (m && m->HasProperty(key)) return m->GetFloat(key);
    return fallback;
}

// Strict ordering for Build's insertion sort: equal cameras compare false both ways and so keep
// the order they were listed in. Depth is compared only within the same group, so an offscreen
// camera of depth 10 still runs before a screen camera of depth -1.
bool CameraOrder(const Camera* a, const Camera* b) {
    bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
    if (at != bt) return at;  // offscreen targets first, so the screen can show them
    return a->depth < b->depth;
}

// Stands in for an empty material list or a null slot, so that later steps can use an item's
// material without a null check.
const Material& DefaultMaterial() {
    static Material m;
    return m;
}
}  // namespace

// ---- FxWriter -------------------------------------------------------------------------------

FxBatch& FxWriter::BatchFor(const Texture* texture, FxBlend blend, bool depthTest) {
    // The caller's own blend is untouched, as this is a copy; Quad and BeginStrip still see
    // Additive and put it into the vertex mode, which is what tells the two apart inside a shared
    // batch.
    if (blend == FxBlend::Additive) blend = FxBlend::Alpha;  // one premultiplied draw holds both
    auto& batches = frame_.fxBatches;
    const uint32_t index = static_cast<uint32_t>(frame_.fxIndices.size());
    // Extends only a batch at or after firstBatch_ whose indices end exactly where the index array
    // ends; otherwise the batch's range would take in indices that belong to another.
    if (batches.size() > firstBatch_ && batches.back().firstIndex + batches.back().indexCount == index) {
        FxBatch& last = batches.back();
        // A null texture means that any texture will do. Blob, texture A, blob therefore makes one
        // batch that takes on A at the second quad, while A followed by B makes two.
        bool textureFits = texture == nullptr || last.texture == nullptr || last.texture == texture;
        if (textureFits && last.blend == blend && last.depthTest == depthTest && last.indexCount > 0) {
            if (!last.texture) last.texture = texture;
            return last;
        }
    }
    FxBatch b;
    b.texture = texture;
    b.blend = blend;
    b.depthTest = depthTest;
    b.firstIndex = index;
    batches.push_back(b);
    return batches.back();
}

// Corners go round the quad starting at uv's lower-left: (x, y), (x + width, y), (x + width, y +
// height), (x, y + height). The two triangles share the diagonal from corner 0 to corner 2, so a
// different corner order would fold the quad or twist its texture.
void FxWriter::Quad(const Vector3 corners[4], const Color& color, FxMode mode, const Texture* texture, FxBlend blend,
                    const Rect& uv, bool depthTest) {
    // Without the white texture this quad would pass null to BatchFor, join a batch of some other
    // texture and sample that.
    if (mode == FxMode::Textured && !texture) texture = Texture::White().get();
    if (mode == FxMode::SdfText) texture = &Font::Atlas();
    if (mode == FxMode::SoftBlob || mode == FxMode::SoftDisc) texture = nullptr;
    // Must come before the indices are appended, since BatchFor compares the batch's end with the
    // current index count. The reference stays valid because nothing below adds a batch.
    FxBatch& batch = BatchFor(texture, blend, depthTest);
    const uint32_t base = static_cast<uint32_t>(frame_.fxVertices.size());
    // Radial modes ignore uv and run from -1 to 1 on both axes, so the length of the interpolated
    // uv is the distance from the centre, 1 at the middle of an edge.
    const bool radial = mode == FxMode::SoftBlob || mode == FxMode::SoftDisc;
    const Vector2 uvs[4] = {
        radial ? Vector2(-1, -1) : Vector2(uv.x, uv.y),
        radial ? Vector2(1, -1) : Vector2(uv.x + uv.width, uv.y),
        radial ? Vector2(1, 1) : Vector2(uv.x + uv.width, uv.y + uv.height),
        radial ? Vector2(-1, 1) : Vector2(uv.x, uv.y + uv.height),
    };
    const float vertexMode = static_cast<float>(mode) + (blend == FxBlend::Additive ? kFxAdditiveMode : 0.0f);
    for (int i = 0; i < 4; ++i) {
        FxVertex v;
        v.position = corners[i];
        v.uv = uvs[i];
        PackColor(color, v.color);
        v.mode = vertexMode;
        frame_.fxVertices.push_back(v);
    }
    const uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    frame_.fxIndices.insert(frame_.fxIndices.end(), idx, idx + 6);
    batch.indexCount += 6;
}

// Builds the corners from the camera's axes, so the quad faces the view plane of this pass.
// Positive degrees turn it clockwise on screen: at 90 the quad's right side points along -cameraUp
// and its top along cameraRight. Size is the full width and height, hence the halving.
void FxWriter::Billboard(const CameraPass& pass, const Vector3& center, Vector2 size, float degrees, const Color& color,
                         FxMode mode, const Texture* texture, FxBlend blend) {
    float c = std::cos(degrees * Mathf::Deg2Rad), s = std::sin(degrees * Mathf::Deg2Rad);
    Vector3 right = (pass.cameraRight * c - pass.cameraUp * s) * (size.x * 0.5f);
    Vector3 up = (pass.cameraRight * s + pass.cameraUp * c) * (size.y * 0.5f);
    const Vector3 corners[4] = {center - right - up, center + right - up, center + right + up, center - right + up};
    Quad(corners, color, mode, texture, blend);
}

// Opens or joins the batch before any vertex exists, then remembers where the strip's vertices
// start. Until EndStrip nothing else may write effects to this frame: StripVertex computes indices
// from stripStart_ and adds them to the last batch, and both would be wrong after a quad in
// between.
void FxWriter::BeginStrip(const Texture* texture, FxBlend blend, FxMode mode) {
    if (mode == FxMode::Textured && !texture) texture = Texture::White().get();
    BatchFor(texture, blend, true);
    stripStart_ = static_cast<uint32_t>(frame_.fxVertices.size());
    stripCount_ = 0;
    stripMode_ = static_cast<float>(mode) + (blend == FxBlend::Additive ? kFxAdditiveMode : 0.0f);
}

void FxWriter::StripVertex(const Vector3& position, const Vector2& uv, const Color& color) {
    FxVertex v;
    v.position = position;
    v.uv = uv;
    PackColor(color, v.color);
    v.mode = stripMode_;
    frame_.fxVertices.push_back(v);
    ++stripCount_;
    // The first two vertices only prime the strip; from the third on, each adds one triangle with
    // its two predecessors. With stripStart_ at 40 the third vertex gives 40, 41, 42 and the
    // fourth 41, 42, 43, so the winding alternates along the strip.
    if (stripCount_ >= 3) {
        // As a list of triangles, so strips merge with quads in one draw.
        uint32_t i = stripStart_ + stripCount_ - 1;
        const uint32_t idx[3] = {i - 2, i - 1, i};
        frame_.fxIndices.insert(frame_.fxIndices.end(), idx, idx + 3);
        frame_.fxBatches.back().indexCount += 3;
    }
}

// Leaves stripStart_ and stripMode_ as they were, so a new strip has to go through BeginStrip.
void FxWriter::EndStrip() { stripCount_ = 0; }

// ---- FrameBuilder ---------------------------------------------------------------------------

FrameBuilder::FrameBuilder() {
    opaque_.reserve(1024);
    transparent_.reserve(256);
    glyphs_.reserve(256);
}

// Null and repeated sources are ignored, so a source writes once per pass. The pointer isn't
// owned: the source must be removed before it is destroyed, or the next BuildPass calls into freed
// memory. Sources are also walked in place there, so WriteFx must not add or remove any.
void FrameBuilder::AddFxSource(FxSource* source) {
    auto& s = FxSources();
    if (source && std::find(s.begin(), s.end(), source) == s.end()) s.push_back(source);
}

void FrameBuilder::RemoveFxSource(FxSource* source) {
    auto& s = FxSources();
    s.erase(std::remove(s.begin(), s.end(), source), s.end());
}

// Uses only position and rotation, so a scale on the camera's transform doesn't distort the view.
// The flip is applied after the inverse, in eye space: a point 5 units ahead has z = 5 there and
// becomes -5.
Matrix4 FrameBuilder::ViewMatrix(const Camera& camera) {
    const Transform* t = camera.GetTransform();
    Matrix4 cameraToWorld = glm::translate(Matrix4(1.0f), t->Position()) * glm::mat4_cast(t->Rotation());
    // The world is left-handed (+z forward); GL's eye space looks down -z.
    Matrix4 flip = glm::scale(Matrix4(1.0f), Vector3(1, 1, -1));
    return flip * glm::inverse(cameraToWorld);
}

Matrix4 FrameBuilder::ProjectionMatrix(const Camera& camera) {
    float aspect = camera.Aspect();
    // Both planes are forced into a usable range, as a zero near plane or equal planes would
    // divide by zero in the matrix. With near 0 and far 0 the result is 0.0001 and 0.0011.
    float nearPlane = std::max(camera.nearClipPlane, 1e-4f);
    float farPlane = std::max(camera.farClipPlane, nearPlane + 1e-3f);
    if (camera.orthographic) {
        // The size is half the visible height: 5 with an aspect of 2 shows 10 units vertically and
        // 20 horizontally.
        float h = camera.orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    float fov = Mathf::Clamp(camera.fieldOfView, 0.01f, 179.0f) * Mathf::Deg2Rad;
    return glm::perspective(fov, aspect, nearPlane, farPlane);
}

void FrameBuilder::Build(RenderFrame& frame, int width, int height, const DrawList2D* ui) {
    frame.Clear();
    frame.width = width;
    frame.height = height;
    const RenderSettings& settings = RenderSettings::Current();
    frame.gradientTop = settings.backgroundTop;
    frame.gradientBottom = settings.backgroundBottom;
    // Housekeeping for skinned meshes, done once in 300 builds rather than each frame.
    if (++frameNumber_ % 300 == 0) DropDeadSkins();
    // Returns the whole pool of world batches for reuse. Their meshes are shared with the frame
    // built before, so that frame must be finished with before Build runs again.
    worldBatchesUsed_ = 0;

    // A copy, so that sorting leaves the order of Camera::AllCameras alone.
    cameras_.assign(Camera::AllCameras().begin(), Camera::AllCameras().end());
    // A stable insertion sort: a handful of cameras, and std::stable_sort would allocate.
    for (size_t i = 1; i < cameras_.size(); ++i)
        for (size_t j = i; j > 0 && CameraOrder(cameras_[j], cameras_[j - 1]); --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    for (Camera* camera : cameras_)
        if (camera->IsActiveAndEnabled()) BuildPass(frame, *camera, width, height);
    if (ui) Build2D(frame, *ui, width, height);
}

// Appends one camera's view to the frame. The begin and end values are half-open ranges into
// meshBatches and fxBatches, so the steps between two of them must not be moved: whatever is
// emitted there belongs to that range.
void FrameBuilder::BuildPass(RenderFrame& frame, Camera& camera, int width, int height) {
    CameraPass pass;
    RenderTarget* target = camera.targetTexture;
    int tw = target ? target->Width() : width, th = target ? target->Height() : height;
    pass.target = target;
    pass.viewportX = static_cast<int>(std::lround(camera.viewportRect.x * tw));
    pass.viewportY = static_cast<int>(std::lround(camera.viewportRect.y * th));
    pass.viewportWidth = static_cast<int>(std::lround(camera.viewportRect.width * tw));
    pass.viewportHeight = static_cast<int>(std::lround(camera.viewportRect.height * th));
    // Leaves before anything is emitted, so a camera with an empty viewport adds neither a pass
    // nor stray batches.
    if (pass.viewportWidth <= 0 || pass.viewportHeight <= 0) return;
    pass.view = ViewMatrix(camera);
    pass.projection = ProjectionMatrix(camera);
    pass.viewProjection = pass.projection * pass.view;
    const Transform* t = camera.GetTransform();
    pass.cameraPosition = t->Position();
    pass.cameraRight = t->Right();
    pass.cameraUp = t->Up();
    pass.cameraForward = t->Forward();
    pass.orthographic = camera.orthographic;
    pass.background = camera.backgroundColor;
    pass.clearColor = camera.clearColor;
    pass.gradient = camera.clearColor && camera.isMain && !target && RenderSettings::Current().backgroundGradient;

    // Fills opaque_ and transparent_ for this camera only. EmitShadows reads opaque_ again further
    // down, so the list has to stay intact until then.
    CollectItems(pass, camera.cullingMask);
    pass.opaqueBegin = static_cast<uint32_t>(frame.meshBatches.size());
    EmitBatches(frame, opaque_, false);
    pass.opaqueEnd = static_cast<uint32_t>(frame.meshBatches.size());

    pass.shadowFxBegin = static_cast<uint32_t>(frame.fxBatches.size());
    EmitShadows(frame, pass, camera.cullingMask);
    pass.shadowFxEnd = static_cast<uint32_t>(frame.fxBatches.size());

    pass.transparentBegin = static_cast<uint32_t>(frame.meshBatches.size());
    EmitBatches(frame, transparent_, true);
    pass.transparentEnd = static_cast<uint32_t>(frame.meshBatches.size());

    pass.fxBegin = static_cast<uint32_t>(frame.fxBatches.size());
    CollectFx(pass, camera.cullingMask);
    EmitFx(frame, pass);
    // One writer serves all sources, so matching quads of neighbouring sources can share a draw.
    // Sources write in the order they were registered.
    FxWriter writer(frame);
    for (FxSource* source : FxSources()) source->WriteFx(pass, writer);
    pass.fxEnd = static_cast<uint32_t>(frame.fxBatches.size());
    frame.passes.push_back(pass);
}

// Makes one item per submesh of each mesh renderer or skinned renderer whose layer is in the mask.
// Items hold plain pointers into renderers, filters and materials, so they are good only while the
// scene stays unchanged during this pass.
void FrameBuilder::CollectItems(const CameraPass& pass, uint32_t cullingMask) {
    opaque_.clear();
    transparent_.clear();
    for (Renderer* r : Renderer::All()) {
        if (!r) continue;
        auto* meshRenderer =
            r->ComponentKind() == Component::Kind::MeshRenderer ? static_cast<MeshRenderer*>(r) : nullptr;
        auto* skinned =
            r->ComponentKind() == Component::Kind::SkinnedMeshRenderer ? static_cast<SkinnedMeshRenderer*>(r) : nullptr;
        if (!meshRenderer && !skinned) continue;
        GameObject* go = r->GetGameObject();
        // Masking with 31 keeps the shift within the 32 bits of the mask, so layer 33 counts as
        // layer 1.
        if (!go || !(cullingMask & (1u << (go->Layer() & 31)))) continue;
        const MeshPtr* meshRef = nullptr;
        if (meshRenderer) {
            auto* filter = r->GetGameObject()->ComponentOfKind<MeshFilter>(Component::Kind::MeshFilter);
            if (filter && filter->mesh) meshRef = &filter->mesh;
        } else {
            meshRef = SkinnedMeshFor(*skinned);
        }
        if (!meshRef) continue;
        const Mesh* mesh = meshRef->get();
        // A mesh without submeshes still yields one item; EmitBatches drops it later because its
        // triangle count is 0.
        int submeshes = std::max(1, mesh->SubMeshCount());
        for (int s = 0; s < submeshes; ++s) {
            const Material* material = &DefaultMaterial();
            if (!r->sharedMaterials.empty()) {
                // When there are fewer materials than submeshes the last one is repeated: with 2
                // materials, submesh 3 uses material 1.
                const MaterialPtr& m = r->sharedMaterials[std::min<size_t>(s, r->sharedMaterials.size() - 1)];
                if (m) material = m.get();
            }
            Item item;
            item.mesh = mesh;
            item.meshRef = meshRef;
            item.submesh = s;
            std::shared_ptr<Texture> tex = material->GetTexture(kMainTex);
            item.texture = tex.get();  // the material keeps it alive through the frame
            item.renderer = r;
            item.material = material;
            item.sortingOrder = r->sortingOrder;
            item.transparent = material->renderQueue >= 3000;
            // A _Cull of 0 means both sides are drawn. A material without the property counts as 2
            // and stays single-sided.
            item.doubleSided = FloatOf(*r, material, kCull, 2.0f) == 0.0f;
            item.distance = 0;
            item.sequence = static_cast<uint32_t>(transparent_.size());
            if (item.transparent) {
                Vector3 center = r->WorldBounds().center;
                // Depth along the view direction rather than straight-line distance, measured to
                // the centre of the renderer's bounds. All submeshes of one renderer therefore tie
                // and fall back on sequence.
                item.distance = glm::dot(center - pass.cameraPosition, pass.cameraForward);
                if (!std::isfinite(item.distance)) item.distance = 0;  // keeps the sort's order strict
                transparent_.push_back(item);
            } else {
                opaque_.push_back(item);
            }
        }
    }
}

// Sorts the items, then turns runs of neighbours with the same mesh, submesh, texture and
// sidedness into instanced batches. Ten opaque crates of one mesh and texture become one batch
// with ten instances. Transparent items merge only where the back-to-front order happens to put
// equal ones side by side.
void FrameBuilder::EmitBatches(RenderFrame& frame, std::vector<Item>& items, bool transparent) {
    if (transparent) {
        // Sorted without std::stable_sort, which allocates: ties keep their collection order.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            if (a.distance != b.distance) return a.distance > b.distance;  // far first
            return a.sequence < b.sequence;
        });
    } else {
        // Groups equal state so that mergeable items become neighbours, single-sided ones first.
        // Comparing addresses is enough for that, but the order between groups can differ from run
        // to run.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.doubleSided != b.doubleSided) return b.doubleSided;
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            return a.submesh < b.submesh;
        });
    }
    // Batches of an earlier pass or range are never extended.
    const size_t firstBatch = frame.meshBatches.size();
    // World batches made from here on belong to this range, so those of an earlier pass, culled
    // for another camera, are neither extended nor emitted again.
    worldBatchesFirst_ = worldBatchesUsed_;
    for (const Item& item : items) {
        const Renderer& r = *item.renderer;
        const Material* m = item.material;
        int triangles =
            item.mesh->SubMeshCount() > 0 ? static_cast<int>(item.mesh->GetTriangles(item.submesh).size() / 3) : 0;
        if (triangles == 0) continue;
        MeshInstance inst;
        Color e = ColorOf(r, m, kEmission, Color(0, 0, 0, 0));
        // Alpha acts as strength and is multiplied in: (2, 1, 0) with alpha 0.5 becomes (1, 0.5,
        // 0), and the default with alpha 0 adds no light.
        inst.emission = Vector4(e.r * e.a, e.g * e.a, e.b * e.a, 0);
        bool unlit = m->shader == "Unlit";
        inst.params = Vector4(FloatOf(r, m, kSpecular, 1.0f), unlit ? 1.0f : 0.0f, FloatOf(r, m, kRim, 1.0f), 0);
        const bool worldBatched = !transparent && r.worldBatched;
        // With geometry off, a world-batched item only has its triangles counted, so its matrix
        // and colour would go unused.
        if (!worldBatched || geometry) {
            inst.model = r.GetTransform()->LocalToWorldMatrix();
            inst.color = ColorOf(r, m, kColor, Color(1, 1, 1, 1));
        }
        if (worldBatched) {
            AppendWorldBatched(item, inst, triangles);
            continue;
        }
        bool merge = frame.meshBatches.size() > firstBatch;
        if (merge) {
            const MeshBatch& last = frame.meshBatches.back();
            // The last condition keeps a batch's instances contiguous, since it is stored only as
            // a first index and a count.
            merge = last.mesh.get() == item.mesh && last.submesh == item.submesh && last.texture == item.texture &&
                    last.transparent == transparent && last.doubleSided == item.doubleSided &&
                    last.firstInstance + last.instanceCount == frame.instances.size();
        }
        if (!merge) {
            MeshBatch b;
            b.mesh = *item.meshRef;
            b.submesh = item.submesh;
            b.texture = item.texture;
            b.transparent = transparent;
            b.doubleSided = item.doubleSided;
            b.firstInstance = static_cast<uint32_t>(frame.instances.size());
            b.trianglesPerInstance = triangles;
            frame.meshBatches.push_back(std::move(b));
        }
        frame.instances.push_back(inst);
        ++frame.meshBatches.back().instanceCount;
    }
    // World batches come after the ordinary opaque ones, and still inside the pass's opaque range
    // because BuildPass records its end after this call.
    if (!transparent) EmitWorldBatches(frame);
}

// Copies an item's triangles, moved to world space, into a mesh shared by items of equal look, so
// that different meshes can go out in one draw. Texture, sidedness, emission and params must match
// because they hold for the whole batch; colour needn't, since it is baked into the vertices.
void FrameBuilder::AppendWorldBatched(const Item& item, const MeshInstance& inst, int triangles) {
    WorldBatch* batch = nullptr;
    for (size_t i = worldBatchesFirst_; i < worldBatchesUsed_ && !batch; ++i) {
        WorldBatch& b = worldBatches_[i];
        if (b.texture == item.texture && b.doubleSided == item.doubleSided && b.emission == inst.emission &&
            b.params == inst.params)
            batch = &b;
    }
    if (!batch) {
        // The pool grows only when all its entries are in use. The pointer is taken after
        // push_back, which may move the entries.
        if (worldBatchesUsed_ == worldBatches_.size()) {
            WorldBatch b;
            b.mesh = std::make_shared<Mesh>();
            b.mesh->name = "world batch";
            b.mesh->SetSubMeshCount(1);
            worldBatches_.push_back(b);
        }
        batch = &worldBatches_[worldBatchesUsed_++];
        batch->texture = item.texture;
        batch->doubleSided = item.doubleSided;
        batch->emission = inst.emission;
        batch->params = inst.params;
        Mesh& m = *batch->mesh;
        // Clearing keeps the vectors' capacity, so a scene of steady size soon stops allocating
        // here.
        m.vertices.clear();
        m.normals.clear();
        m.uv.clear();
        m.colors.clear();
        batch->indices.clear();
        batch->triangles = 0;
    }
    batch->triangles += triangles;
    if (!geometry) return;
    Mesh& m = *batch->mesh;
    const Mesh& src = *item.mesh;
    const Matrix4& model = inst.model;
    // The normal matrix up to scale, as the lit shader computes it: the cofactors of the 3x3 part.
    const glm::mat3 m3(model);
    // Plain model rotation and scale would tilt normals under uneven scale. For a scale of (2, 1,
    // 1) this matrix is diagonal (1, 2, 2), so normal (1, 1, 0) becomes (1, 2, 0), leaning away
    // from the stretched axis. Lengths aren't restored here.
    const glm::mat3 normalMatrix(glm::cross(m3[1], m3[2]), glm::cross(m3[2], m3[0]), glm::cross(m3[0], m3[1]));
    const int base = static_cast<int>(m.vertices.size());
    const size_t n = src.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        m.vertices.push_back(Vector3(model * Vector4(src.vertices[i], 1.0f)));
        // Short or absent attribute arrays are filled in, which keeps all four arrays of the batch
        // equally long: an upward normal, uv zero and white.
        Vector3 normal = i < src.normals.size() ? src.normals[i] : Vector3(0, 1, 0);
        m.normals.push_back(normalMatrix * normal);
        m.uv.push_back(i < src.uv.size() ? src.uv[i] : Vector2(0, 0));
        Color c = i < src.colors.size() ? src.colors[i] : Color(1, 1, 1, 1);
        m.colors.push_back(Color(c.r * inst.color.r, c.g * inst.color.g, c.b * inst.color.b, c.a * inst.color.a));
    }
    const std::vector<int>& tris = src.GetTriangles(item.submesh);
    // The source's whole vertex list was appended, so shifting by base is enough: with 24 vertices
    // already present, index 3 becomes 27.
    for (int index : tris) batch->indices.push_back(base + index);
}

// Each batch gets a single instance whose model and colour keep their defaults, as both are
// already in the vertices. With geometry off the mesh has no indices, but trianglesPerInstance
// still carries the count for CountStats.
void FrameBuilder::EmitWorldBatches(RenderFrame& frame) {
    for (size_t i = worldBatchesFirst_; i < worldBatchesUsed_; ++i) {
        WorldBatch& b = worldBatches_[i];
        Mesh& m = *b.mesh;
        m.SetTriangles(b.indices.data(), b.indices.size(), 0);  // keeps the list's room
        MeshBatch batch;
        batch.mesh = b.mesh;
        batch.texture = b.texture;
        batch.doubleSided = b.doubleSided;
        batch.firstInstance = static_cast<uint32_t>(frame.instances.size());
        batch.instanceCount = 1;
        batch.trianglesPerInstance = b.triangles;
        MeshInstance inst;
        inst.emission = b.emission;
        inst.params = b.params;
        frame.instances.push_back(inst);
        frame.meshBatches.push_back(std::move(batch));
    }
}

// Lays a soft dark quad on the shadow plane under each suitable renderer. It reads opaque_, so
// transparent objects cast none.
void FrameBuilder::EmitShadows(RenderFrame& frame, const CameraPass& pass, uint32_t cullingMask) {
    const RenderSettings& s = RenderSettings::Current();
    if (!s.blobShadows || s.shadowOpacity <= 0) return;
    (void)pass;
    FxWriter writer(frame);
    for (const Item& item : opaque_) {
        // A renderer has one item per submesh; taking only the first gives it one blob instead of
        // several stacked ones.
        if (item.submesh != 0 || !item.renderer->castShadows) continue;
        GameObject* go = item.renderer->GetGameObject();
        if (!(cullingMask & (1u << (go->Layer() & 31)))) continue;
        Bounds b = item.renderer->WorldBounds();
        float footprint = std::max(b.extents.x, b.extents.z) * 2.0f;
        if (footprint <= 0 || footprint > s.maxBlobSize) continue;
        float height = b.Min().y - s.shadowPlaneY;
        // Height is that of the bounds' bottom above the plane. Below -extents.y the centre itself
        // is under the plane, so an object may be sunk up to half and keep its shadow.
        if (height < -b.extents.y || height > s.shadowFadeHeight) continue;
        float fade = 1.0f - Mathf::Clamp01(height / s.shadowFadeHeight);
        // The blob widens as it fades. With a fade height of 4 and a height of 1, fade is 0.75 and
        // spread 1.85, so an extent of 0.5 gives a half-width of 0.925 + 0.08 = 1.005.
        float spread = 1.7f + 0.6f * Mathf::Clamp01(height / s.shadowFadeHeight);
        float hx = b.extents.x * spread + 0.08f, hz = b.extents.z * spread + 0.08f;
        // The key light pushes the blob a little away from it.
        Vector3 c(b.center.x, s.shadowPlaneY + 0.02f, b.center.z);
        Vector3 lean = s.keyDirection;
        // Moves the blob by 30% of the true projection of the bounds' centre along the light. For
        // direction (0.6, -0.8, 0) and a centre 2 above the plane, that is 0.6 * 2 * 0.375 = 0.45
        // along x. Light that is level or from below is left out, as dividing by a small -lean.y
        // would throw the blob far off.
        if (lean.y < -0.1f) c += Vector3(lean.x, 0, lean.z) * (std::max(height, 0.0f) + b.extents.y) * (0.3f / -lean.y);
        const Vector3 corners[4] = {c + Vector3(-hx, 0, -hz), c + Vector3(hx, 0, -hz), c + Vector3(hx, 0, hz),
                                    c + Vector3(-hx, 0, hz)};
        writer.Quad(corners, Color(0.05f, 0.04f, 0.08f, s.shadowOpacity * fade), FxMode::SoftBlob);
    }
}

// ---- 2D ---------------------------------------------------------------------------------------

void FrameBuilder::AddQuad2D(RenderFrame& frame, const Vector2 corners[4], const Vector2 uv[4], Vector2 half,
                             const Color& color, const Vector4& shape, const Vector4& fill, const Vector4& clip,
                             const Texture* texture, const RenderTarget* target) {
    auto& batches = frame.batches2D;
    const uint32_t quad = static_cast<uint32_t>(frame.vertices2D.size() / 4);
    bool samples = texture || target;
    bool merged = false;
    if (!batches.empty()) {
        Batch2D& last = batches.back();
        bool lastEmpty = !last.texture && !last.renderTarget;
        // A quad that samples nothing fits any batch, and a batch that samples nothing takes on
        // the first texture or target that comes. Panel, text, panel thus makes one batch with the
        // font atlas. Only the last batch is tried, which keeps the painting order.
        if (!samples || lastEmpty || (last.texture == texture && last.renderTarget == target)) {
            if (samples && lastEmpty) {
                last.texture = texture;
                last.renderTarget = target;
            }
            ++last.quadCount;
            merged = true;
        }
    }
    if (!merged) {
        Batch2D b;
        b.texture = texture;
        b.renderTarget = target;
        b.firstQuad = quad;
        b.quadCount = 1;
        batches.push_back(b);
    }
    // Positions relative to the quad's centre in its own unrotated pixels, in the same corner
    // order as corners and uv.
    const Vector2 locals[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    for (int i = 0; i < 4; ++i) {
        Vertex2D v;
        v.position = corners[i];
        v.uv = uv[i];
        v.local = locals[i];
        v.half = half;
        PackColor(color, v.color);
        v.shape = shape;
        v.fill = fill;
        v.clip = clip;
        frame.vertices2D.push_back(v);
    }
}

// Turns the commands into quads in list order, so later ones paint over earlier ones. Commands
// that would show nothing are skipped before they can open a batch.
void FrameBuilder::Build2D(RenderFrame& frame, const DrawList2D& list, int width, int height) {
    (void)width;
    (void)height;
    for (const Draw2DCommand& c : list.commands) {
        if (c.color.a <= 0.0f) continue;
        float lx = glm::length(c.axisX), ly = glm::length(c.axisY);
        // Besides having no area, a zero axis would divide by zero when the text branch normalises
        // it.
        if (lx <= 0 || ly <= 0) continue;
        // Stored as minimum and maximum corners. Unclipped commands get bounds far beyond any
        // screen, so they need no separate case and can share batches with clipped ones.
        Vector4 clip = c.clip ? Vector4(c.clipRect.x, c.clipRect.y, c.clipRect.x + c.clipRect.width,
                                        c.clipRect.y + c.clipRect.height)
                              : Vector4(-1e9f, -1e9f, 1e9f, 1e9f);
        if (c.clip && (c.clipRect.width <= 0 || c.clipRect.height <= 0)) continue;
        Vector4 fill(static_cast<float>(c.fill), Mathf::Clamp01(c.fillAmount), static_cast<float>(c.fillOrigin),
                     c.fillClockwise ? 1.0f : 0.0f);
        if (c.fill != Draw2DFill::None && c.fillAmount <= 0) continue;
        Vector2 half(lx * 0.5f, ly * 0.5f);
        if (c.shape == Draw2DShape::Text) {
            Font* font = Font::Default(c.bold);
            std::string_view text = list.TextOf(c);
            if (!font || text.empty() || c.fontSize <= 0) continue;
            glyphs_.clear();
            font->Layout(text, c.fontSize, c.align, Vector2(lx, ly), glyphs_);
            // Layout works in unrotated pixels of the box, so unit axes carry its quads over. For
            // axisX (0, 200) lx is 200 and ax is (0, 1), and a glyph 10 pixels in starts 10 pixels
            // up from the origin.
            Vector2 ax = c.axisX / lx, ay = c.axisY / ly;
            Vector4 shape(3, 0, 0, std::max(c.softness, 0.0f));
            for (const GlyphQuad& g : glyphs_) {
                const Vector2 corners[4] = {
                    c.origin + ax * g.min.x + ay * g.min.y, c.origin + ax * g.max.x + ay * g.min.y,
                    c.origin + ax * g.max.x + ay * g.max.y, c.origin + ax * g.min.x + ay * g.max.y};
                const Vector2 uv[4] = {{g.uv.x, g.uv.y},
                                       {g.uv.x + g.uv.width, g.uv.y},
                                       {g.uv.x + g.uv.width, g.uv.y + g.uv.height},
                                       {g.uv.x, g.uv.y + g.uv.height}};
                // Glyphs get a neutral fill, so a command's partial fill doesn't cut each letter
                // separately.
                AddQuad2D(frame, corners, uv, (g.max - g.min) * 0.5f, c.color, shape, Vector4(0, 1, 0, 1), clip,
                          &Font::Atlas(), nullptr);
            }
            continue;
        }
        const Vector2 corners[4] = {c.origin, c.origin + c.axisX, c.origin + c.axisX + c.axisY, c.origin + c.axisY};
        const Vector2 uv[4] = {{c.uv.x, c.uv.y},
                               {c.uv.x + c.uv.width, c.uv.y},
                               {c.uv.x + c.uv.width, c.uv.y + c.uv.height},
                               {c.uv.x, c.uv.y + c.uv.height}};
        float kind = 4;  // flat colour
        const Texture* texture = nullptr;
        const RenderTarget* target = nullptr;
        if (c.shape == Draw2DShape::Quad && (c.texture || c.renderTarget)) {
            kind = 0;
            texture = c.texture;
            // A texture takes precedence over a render target, so at most one of the two is set.
            // Other shapes leave both null, which lets them join any batch.
            target = c.texture ? nullptr : c.renderTarget;
        } else if (c.shape == Draw2DShape::RoundedRect) {
            kind = 1;
        } else if (c.shape == Draw2DShape::Circle) {
            kind = 2;
        }
        // Limited to the shorter half side, beyond which the corner arcs would overlap: a 100 by
        // 20 quad asking for 30 gets 10.
        float radius = std::min(std::max(c.cornerRadius, 0.0f), std::min(half.x, half.y));
        Vector4 shape(kind, radius, std::max(c.outlineWidth, 0.0f), std::max(c.softness, 0.0f));
        AddQuad2D(frame, corners, uv, half, c.color, shape, fill, clip, texture, target);
    }
}

// Counts what the frame holds, without drawing it. A batch of 10 instances with 12 triangles each
// adds one draw call and 120 triangles; a world batch counts as a single instance however many
// objects went into it.
FrameStats RenderFrame::CountStats() const {
    FrameStats s;
    s.passes = static_cast<int>(passes.size());
    for (const CameraPass& p : passes)
        if (p.gradient) {  // one screen quad
            ++s.drawCalls;
            s.triangles += 2;
        }
    for (const MeshBatch& b : meshBatches) {
        ++s.drawCalls;
        ++s.meshBatches;
        s.instances += static_cast<int>(b.instanceCount);
        s.triangles += b.trianglesPerInstance * static_cast<int>(b.instanceCount);
    }
    for (const FxBatch& b : fxBatches) {
        // BeginStrip can open a batch that never receives a third vertex, and such a batch has
        // nothing to draw.
        if (b.indexCount == 0) continue;
        ++s.drawCalls;
        s.triangles += static_cast<int>(b.indexCount / 3);
    }
    for (const Batch2D& b : batches2D) {
        ++s.drawCalls;
        s.triangles += static_cast<int>(b.quadCount * 2);
    }
    return s;
}
