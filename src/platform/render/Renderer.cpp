/*
 * Tracks enabled renderers in one shared list and handles their materials and bounds. OnEnable
 * appends and OnDisable removes. GetMaterial swaps the first shared material for a private copy,
 * and SetSharedMaterial ends that ownership, so the next GetMaterial copies again.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace {
std::vector<Renderer*>& Renderers() {
    static std::vector<Renderer*> all;
    return all;
}
}  // namespace

void Renderer::OnEnable() { Renderers().push_back(this); }

void Renderer::OnDisable() {
    auto& r = Renderers();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Renderer*>& Renderer::All() { return Renderers(); }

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
