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
// Exactly `corners` of room in a list, grown and written once so that the first pieces neither
// allocate nor touch new pages.
template <class T>
void Room(std::vector<T>& list, size_t corners) {
    list.clear();
    if (list.capacity() == corners) return;
    std::vector<T> fresh(corners);
    fresh.clear();
    list.swap(fresh);
}

void GiveRoom(Mesh& mesh, size_t corners) {
    Room(mesh.vertices, corners);
    Room(mesh.normals, corners);
    Room(mesh.uv, corners);
    if (mesh.GetTriangles(0).capacity() != corners) {
        std::vector<int> triangles(corners);
        triangles.clear();
        mesh.SetTriangles(std::move(triangles), 0);
    } else {
        mesh.SetTriangles(static_cast<const int*>(nullptr), 0, 0);
    }
}
}  // namespace

void Warm(int count, size_t corners) {
    PoolState& s = State();
    // Pieces destroyed while they waited (with the scene, say) no longer count.
    s.free.erase(std::remove_if(s.free.begin(), s.free.end(),
                                [](const PoolState::Free& f) { return !f.fragment || f.fragment->IsDestroying(); }),
                 s.free.end());
    const size_t wanted = std::min(MaxFree, count > 0 ? size_t(count) : 0);
    for (const PoolState::Free& f : s.free) GiveRoom(*f.parts->filter->mesh, corners);
    Transform* root = Root()->GetTransform();
    while (s.free.size() < wanted) {
        Parts* parts = nullptr;
        GameObject* fragment = Make("Fragment", root, &parts);
        GiveRoom(*parts->filter->mesh, corners);
        AddHull(*parts);  // most pieces have a hull: made now, not by the first pieces broken
        s.free.push_back({Ref<GameObject>(fragment), parts});
    }
    // Fragments returned with a box for a flat piece get their hull back.
    for (const PoolState::Free& f : s.free)
        if (!f.parts->hull) AddHull(*f.parts);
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
