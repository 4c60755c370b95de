/*
 * Runs a fragment container from rental to return. Rent takes a waiting container or builds one,
 * AddObject lists the fragments, and Play starts a delay whose callback runs Disappear. The end of
 * that shrink, or an early Finish, leads to ReleaseAndDestroy, which hands the fragments back and
 * then parks or destroys the container. The free list and its holder object live in one
 * function-local pool shared by all containers.
 */
#include "destruction/ObjectDisappearance.h"

#include <algorithm>

#include "core/GameSettings.h"
#include "destruction/FragmentPool.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Scene.h"

namespace {

// More than this many containers waiting would only keep memory.
constexpr size_t MaxFreeContainers = 128;

struct ContainerPool {
    Ref<GameObject> root;  // inactive holder of the free containers, at the origin
    std::vector<Ref<ObjectDisappearance>> free;
};

ContainerPool& Pool() {
    static ContainerPool pool;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Registered once, on first use. A reset empties the pool but leaves the hook in place,
        // and PoolRoot then builds a new holder on demand.
        StaticState::OnReset([] {
            Pool().root = Ref<GameObject>();
            Pool().free.clear();
        });
        pool.free.reserve(MaxFreeContainers);
    }
    return pool;
}

Transform* PoolRoot() {
    ContainerPool& pool = Pool();
    if (!pool.root) {
        GameObject* root = GameObject::Create("ObjectDisappearancePool");
        root->SetActive(false);
        root->SetHideInHierarchy(true);
        pool.root = Ref<GameObject>(root);
    }
    return pool.root.Get()->GetTransform();
}

ObjectDisappearance* MakeContainer(Transform* parent) {
    GameObject* container = GameObject::Create(ObjectDisappearance::ContainerName, parent);
    container->SetLayer("Fx");
    auto* disappearance = container->AddComponent<ObjectDisappearance>();
    disappearance->disappearObjects.reserve(ObjectDisappearance::ObjectRoom);
    container->GetTransform()->ReserveChildren(ObjectDisappearance::ObjectRoom);
    return disappearance;
}

}  // namespace

ObjectDisappearance* ObjectDisappearance::Rent(Transform* parent, const Vector3& position) {
    ContainerPool& pool = Pool();
    ObjectDisappearance* disappearance = nullptr;
    // Entries may have died while waiting, so dead or dying ones are dropped until a usable one
    // turns up or the list runs out.
    while (!disappearance && !pool.free.empty()) {
        ObjectDisappearance* candidate = pool.free.back().Get();
        pool.free.pop_back();
        if (candidate && !candidate->GetGameObject()->IsDestroying()) disappearance = candidate;
    }
    if (!disappearance) disappearance = MakeContainer(nullptr);
    // Set here and not in MakeContainer, so a warmed container gets the flag on its first rental.
    disappearance->pooled = true;
    Transform* t = disappearance->GetTransform();
    // From the origin with no rotation, keeping the world pose: the same pose as a new object's.
    t->SetParent(parent, true);
    t->SetPosition(position);
    disappearance->GetGameObject()->SetActive(true);
    return disappearance;
}

void ObjectDisappearance::Warm(int count) {
    ContainerPool& pool = Pool();
    // Containers destroyed while they waited (with the scene, say) no longer count.
    pool.free.erase(
        std::remove_if(pool.free.begin(), pool.free.end(),
                       [](const Ref<ObjectDisappearance>& d) { return !d || d->GetGameObject()->IsDestroying(); }),
        pool.free.end());
    // A negative count becomes 0 before the cast, which would otherwise wrap to a huge size. With
    // 10 live containers waiting, Warm(64) makes 54 more, and Warm(200) stops at 128.
    const size_t wanted = std::min(MaxFreeContainers, count > 0 ? size_t(count) : 0);
    Transform* root = PoolRoot();
    while (pool.free.size() < wanted) pool.free.emplace_back(MakeContainer(root));
}

int ObjectDisappearance::FreeCount() { return static_cast<int>(Pool().free.size()); }

void ObjectDisappearance::AddObject(GameObject* disappearObject) { disappearObjects.emplace_back(disappearObject); }

void ObjectDisappearance::Play() {
    const GameSettings* settings = GameSettings::Instance();
    duration = settings->MeshDisappearenceDuration();
    const float delay = settings->MeshDisappearenceDelay();
    // Calling Play again restarts the wait instead of leaving two timers running on one container.
    delayCall.Kill();
    sequence.Kill();
    delayCall = Tweens::DelayedCall(
                    delay,
                    [this] {
                        if (GetGameObject()->IsDestroying()) return;
                        delayCall = Tween();
                        Disappear();
                    },
                    /*ignoreTimeScale*/ true)
                    .SetId(DelayCallId);
}

void ObjectDisappearance::Disappear() {
    sequence = Tweens::CreateSequence();
    // Every shrink is inserted at time 0, so they run side by side: 16 pieces take one duration,
    // not sixteen.
    for (const Ref<GameObject>& object : disappearObjects)
        if (GameObject* o = object.Get()) sequence.Insert(0, Tweens::Scale(o->GetTransform(), 0.0f, duration));
    // Real time like the delay: the fragments go even while the game's time stands still.
    sequence.SetUpdate(true).OnComplete([this] { ReleaseAndDestroy(); });
}

void ObjectDisappearance::Finish() {
    if (GetGameObject()->IsDestroying()) return;
    delayCall.Kill();
    sequence.Kill();
    ReleaseAndDestroy();
}

// Fragments go back first, because the children still left afterwards decide whether the container
// can be reused. An object since moved under another parent is left alone.
void ObjectDisappearance::ReleaseAndDestroy() {
    GameObject* self = GetGameObject();
    if (self->IsDestroying()) return;
    Transform* container = self->GetTransform();
    for (const Ref<GameObject>& object : disappearObjects)
        if (GameObject* o = object.Get())
            if (o->GetTransform()->Parent() == container) FragmentPool::Return(o);
    // Clearing keeps the list's capacity, so the next rental fills it without allocating.
    disappearObjects.clear();
    delayCall = Tween();
    sequence = Sequence();
    ContainerPool& pool = Pool();
    if (!pooled || pool.free.size() >= MaxFreeContainers || container->ChildCount() > 0) {
        Destroy(self);  // with whatever the fragment pool did not take
        return;
    }
    self->SetActive(false);
    container->SetParent(PoolRoot(), false);
    // Rent keeps the world pose when it reparents, so it relies on this reset for no rotation and
    // unit scale.
    container->SetLocalPositionAndRotation(Vector3(0), Quat::Identity);
    container->SetLocalScale(Vector3(1));
    pool.free.emplace_back(this);
}

void ObjectDisappearance::OnDestroy() {
    delayCall.Kill();
    sequence.Kill();
}
