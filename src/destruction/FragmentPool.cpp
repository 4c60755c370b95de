#include "destruction/FragmentPool.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/StaticState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

namespace {

// Marks the objects the pool made, so that only they go back to it, and keeps their parts.
class PooledFragment : public Component {
public:
    FragmentPool::Parts parts;
};

// Room for the names of the objects that break (a fragment takes its block's name).
constexpr size_t NameRoom = 48;

// More than a few destroyed objects' worth of pieces would only keep memory.
constexpr size_t MaxFree = 256;

struct PoolState {
    Ref<GameObject> root;  // inactive holder of the free fragments
    struct Free {
        Ref<GameObject> fragment;
        FragmentPool::Parts* parts;  // valid while the fragment is
    };
    std::vector<Free> free;
};

PoolState& State() {
    static PoolState state;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        StaticState::OnReset([] {
            State().root = Ref<GameObject>();
            State().free.clear();
        });
        state.free.reserve(MaxFree);
    }
    return state;
}

GameObject* Root() {
    PoolState& s = State();
    if (!s.root) {
        GameObject* root = GameObject::Create("FragmentPool");
        root->SetActive(false);
        root->SetHideInHierarchy(true);
        s.root = Ref<GameObject>(root);
    }
    return s.root.Get();
}

}  // namespace

namespace FragmentPool {

namespace {
GameObject* Make(const std::string& name, Transform* parent, Parts** rented) {
    GameObject* fragment = GameObject::Create(name, parent);
    fragment->ReserveName(NameRoom);  // takes the broken object's name when rented
    fragment->SetActive(false);
    Parts& parts = fragment->AddComponent<PooledFragment>()->parts;
    if (rented) *rented = &parts;
    parts.renderer = fragment->AddComponent<MeshRenderer>();
    parts.renderer->worldBatched = true;
    parts.renderer->sharedMaterials.reserve(1);
    parts.filter = fragment->AddComponent<MeshFilter>();
    parts.filter->mesh = std::make_shared<Mesh>();
    parts.body = fragment->AddComponent<Rigidbody>();
    // Debris: never swept. The floor is endless ground it cannot pass, and a piece slipping
    // through a wall now and then costs less than sweeping every piece in flight.
    parts.body->SetCollisionDetectionMode(CollisionDetectionMode::NoSweep);
    return fragment;
}
}  // namespace

GameObject* Rent(const std::string& name, Transform* parent, Parts** rented) {
    PoolState& s = State();
    while (!s.free.empty()) {
        const PoolState::Free entry = s.free.back();
        s.free.pop_back();
        GameObject* fragment = entry.fragment.Get();
        if (!fragment || fragment->IsDestroying()) continue;
        if (fragment->Name() != name) fragment->SetName(name);
        fragment->GetTransform()->SetParent(parent, false);
        if (rented) *rented = entry.parts;
        return fragment;
    }
    return Make(name, parent, rented);
}

namespace {
// Grows a fragment's mesh to room for `corners` corners, written once, so that its pieces
// neither allocate nor touch new pages.
void MakeRoom(Mesh& mesh, size_t corners) {
    if (mesh.vertices.capacity() >= corners && mesh.normals.capacity() >= corners && mesh.uv.capacity() >= corners &&
        mesh.GetTriangles(0).capacity() >= corners)
        return;
    const size_t used = mesh.vertices.size();
    if (used > 0) return;  // only a free fragment's empty mesh is grown
    mesh.vertices.resize(corners);
    mesh.normals.resize(corners);
    mesh.uv.resize(corners);
    mesh.vertices.clear();
    mesh.normals.clear();
    mesh.uv.clear();
    std::vector<int> triangles(corners);
    mesh.SetTriangles(triangles.data(), triangles.size(), 0);
    mesh.SetTriangles(triangles.data(), 0, 0);
}
}  // namespace

void Warm(int count, size_t corners) {
    PoolState& s = State();
    // Pieces destroyed while they waited (with the scene, say) no longer count.
    s.free.erase(std::remove_if(s.free.begin(), s.free.end(),
                                [](const PoolState::Free& f) { return !f.fragment || f.fragment->IsDestroying(); }),
                 s.free.end());
    const size_t wanted = std::min(MaxFree, count > 0 ? size_t(count) : 0);
    Transform* root = Root()->GetTransform();
    while (s.free.size() < wanted) {
        Parts* parts = nullptr;
        GameObject* fragment = Make("Fragment", root, &parts);
        AddHull(*parts);  // most pieces have a hull: made now, not by the first pieces broken
        s.free.push_back({Ref<GameObject>(fragment), parts});
    }
    // Fragments made mid-level, or returned with a box for a flat piece, get the same room.
    for (const PoolState::Free& f : s.free) {
        MakeRoom(*f.parts->filter->mesh, corners);
        if (!f.parts->hull) AddHull(*f.parts);
    }
}

MeshCollider* AddHull(Parts& parts) {
    GameObject* fragment = parts.body->GetGameObject();
    parts.hull = fragment->AddComponent<MeshCollider>();
    parts.hull->SetOptimizeHull(false);
    parts.hull->SetMargin(HullMargin);
    auto points = std::make_shared<Mesh>();
    points->vertices.reserve(MaxHullPoints);
    parts.hull->SetSharedMesh(std::move(points));
    return parts.hull;
}

bool Return(GameObject* fragment) {
    auto* pooled = fragment && !fragment->IsDestroying() ? fragment->GetComponent<PooledFragment>() : nullptr;
    if (!pooled) return false;
    PoolState& s = State();
    if (s.free.size() >= MaxFree) return false;
    fragment->SetActive(false);
    fragment->GetTransform()->SetParent(Root()->GetTransform(), false);
    s.free.push_back({Ref<GameObject>(fragment), &pooled->parts});
    return true;
}

Parts* PartsOf(GameObject* fragment) {
    auto* pooled = fragment ? fragment->GetComponent<PooledFragment>() : nullptr;
    return pooled ? &pooled->parts : nullptr;
}

int FreeCount() { return static_cast<int>(State().free.size()); }

}  // namespace FragmentPool
