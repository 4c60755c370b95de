#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace {
// The enabled renderers in the order they were enabled. A disabled one leaves a null slot
// (its index is kept on the renderer), and the list is compacted, keeping the order, when it is
// next read: disabling n renderers costs O(n), not O(n^2).
struct Registry {
    std::vector<Renderer*> all;
    size_t holes = 0;
    size_t live = 0;  // renderers in existence, enabled or not
};

Registry& Renderers() {
    static Registry registry;
    return registry;
}
}  // namespace

void Renderer::Compact() {
    Registry& r = Renderers();
    size_t out = 0;
    for (Renderer* renderer : r.all) {
        if (!renderer) continue;
        renderer->registryIndex_ = out;
        r.all[out++] = renderer;
    }
    r.all.resize(out);
    r.holes = 0;
}

// The list holds at most twice the renderers in existence and 64 holes (see OnEnable): room for
// that is made when a renderer is made, so that switching pooled objects on in play does not
// grow it.
Renderer::Renderer() {
    Registry& r = Renderers();
    ++r.live;
    if (r.all.capacity() < 2 * r.live + 65) r.all.reserve(4 * r.live + 128);
}

Renderer::~Renderer() { --Renderers().live; }

void Renderer::OnEnable() {
    Registry& r = Renderers();
    // Pooled objects switch on and off many times between two reads of the list (a headless
    // run reads it once a second): compacting once the holes are half of it keeps its size
    // bounded by twice the live renderers, at O(1) amortised per call.
    if (r.holes > 64 && r.holes * 2 > r.all.size()) Compact();
    registryIndex_ = r.all.size();
    r.all.push_back(this);
}

void Renderer::OnDisable() {
    Registry& r = Renderers();
    if (registryIndex_ < r.all.size() && r.all[registryIndex_] == this) {
        r.all[registryIndex_] = nullptr;
        ++r.holes;
    }
    registryIndex_ = SIZE_MAX;
}

const std::vector<Renderer*>& Renderer::All() {
    Registry& r = Renderers();
    if (r.holes > 0) Compact();
    return r.all;
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
    ownsMaterial_ = false;
}

MaterialPtr Renderer::GetMaterial() {
    // The copy is made once and takes the shared one's place, so changes made through it stay with
    // this renderer.
    if (!ownsMaterial_) {
        MaterialPtr copy = std::make_shared<Material>(sharedMaterials.empty() ? Material() : *sharedMaterials[0]);
        if (sharedMaterials.empty())
            sharedMaterials.push_back(copy);
        else
            sharedMaterials[0] = copy;
        ownsMaterial_ = true;
    }
    return sharedMaterials[0];
}

Bounds Renderer::WorldBounds() const { return Bounds(GetTransform()->Position(), Vector3(0)); }

Bounds MeshRenderer::WorldBounds() const {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return Renderer::WorldBounds();
    const Bounds& local = filter->mesh->GetBounds();
    const Transform* t = GetTransform();
    Bounds world(t->TransformPoint(local.center), Vector3(0));
    // Bits 0, 1 and 2 of i pick the sign on x, y and z: i = 5 gives +x, -y, +z. All eight corners
    // count, because a rotated box can reach furthest at any of them.
    for (int i = 0; i < 8; ++i) {
        Vector3 corner = local.center + Vector3((i & 1) ? local.extents.x : -local.extents.x,
                                                (i & 2) ? local.extents.y : -local.extents.y,
                                                (i & 4) ? local.extents.z : -local.extents.z);
        world.Encapsulate(t->TransformPoint(corner));
    }
    return world;
}
