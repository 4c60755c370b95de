#pragma once
// Makes a set of fragments vanish together: after GameSettings.meshDisappearenceDelay seconds
// of real time (a delayed call tagged "DelayCall") every object shrinks to nothing over
// GameSettings.meshDisappearenceDuration, then the fragments go back to the fragment pool and
// the object carrying this component goes back to the container pool below (or is destroyed
// with whatever else is under it when that pool is full). The delayed call and the shrink die
// with that object, so a level torn down during the delay leaves nothing running.
//
// Containers are pooled like fragments: a destruction costs no new scene object, component or
// list once the level's creation has warmed the pool (Warm). Main thread only; a new engine run
// starts with an empty pool.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

class ObjectDisappearance : public Component {
public:
    static constexpr const char* DelayCallId = "DelayCall";
    // The name of every container, pooled or not.
    static constexpr const char* ContainerName = "ObjectDisappearance";
    // Containers made ready by Warm, and room for this many objects in each one's list (a
    // destroyed block's pieces).
    static constexpr int WarmContainers = 64;
    static constexpr size_t ObjectRoom = 16;

    std::vector<Ref<GameObject>> disappearObjects;

    // An active container under `parent` at world `position` (no rotation, unit scale): a pooled
    // one, or a new one when the pool is empty.
    static ObjectDisappearance* Rent(Transform* parent, const Vector3& position);
    // Fills the container pool up to `count` (at most what it keeps). For a level's creation.
    static void Warm(int count = WarmContainers);
    // Containers waiting to be rented.
    static int FreeCount();

    void AddObject(GameObject* disappearObject);
    void Play();
    // What the end of the shrink does, at once: the objects made by the fragment pool go back to
    // it, and the container goes back to its pool (destroyed with whatever else is under it when
    // the pool is full or it was not made by the pool).
    void Finish();

    // Whether the delay or the shrink is under way.
    bool IsPlaying() const { return delayCall.IsActive() || sequence.IsActive(); }

    void OnDestroy() override;

private:
    void Disappear();
    void ReleaseAndDestroy();

    // The callbacks capture `this` alone (no allocation): OnDestroy kills both tweens, so
    // neither outlives the component.
    Tween delayCall;
    Sequence sequence;
    float duration = 0;
    bool pooled = false;  // made by Rent: goes back to the pool when done
};
