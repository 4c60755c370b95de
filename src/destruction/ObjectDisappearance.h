#pragma once
// Makes a set of fragments vanish together: after GameSettings.meshDisappearenceDelay seconds
// of real time (a delayed call tagged "DelayCall") every object shrinks to nothing over
// GameSettings.meshDisappearenceDuration, then the object carrying this component is destroyed
// with everything under it. The delayed call and the shrink die with that object, so a level
// torn down during the delay leaves nothing running.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

class ObjectDisappearance : public Component {
public:
    static constexpr const char* DelayCallId = "DelayCall";

    std::vector<Ref<GameObject>> disappearObjects;

    void AddObject(GameObject* disappearObject);
    void Play();
    // What the end of the shrink does, at once: the objects made by the fragment pool go back to
    // it, and the object carrying this component is destroyed with whatever else is under it.
    void Finish();

    // Whether the delay or the shrink is under way.
    bool IsPlaying() const { return delayCall.IsActive() || sequence.IsActive(); }

    void OnDestroy() override;

private:
    void Disappear(float duration);
    void ReleaseAndDestroy();

    Tween delayCall;
    Sequence sequence;
};
