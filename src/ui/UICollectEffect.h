#pragma once
// Coins (or gems) that burst out of a point and fly into a value counter, which grows by a
// share of the collected value as each one lands; the last one brings the rest, so the shares
// add up exactly.
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "util/MinMax.h"

class UIValueCounter;
class GameObject;

class UICollectEffect : public Component {
public:
    Ref<UIValueCounter> counter;
    TemplateRef objectsTemplate;
    MinMaxFloat velocity;
    MinMaxFloat velocityDamping;
    MinMaxFloat collectDuration;
    AnimationCurve collectVelocityCurve;
    MinMaxFloat collectDelay;
    MinMaxFloat createNewGemDelay;
    int maxCount = 30;
    int count = 10;
    int resultValue = 10;

    void Play();
    void Collect(int count, int resultValue, Vector3 position, std::function<void()> onFinisCallback);
    // The same flight, but `onFinish` is sure to run exactly once: when the last coin lands,
    // or at once if the effect is switched off or destroyed first (a purchase that a
    // closing screen interrupts must still be credited).
    void CollectGuaranteed(int count, int resultValue, Vector3 position, std::function<void()> onFinish);

    void OnDisable() override;
    void OnDestroy() override;

    // Coins flying now (spawned and not yet landed).
    int FlyingCount() const { return flying_; }

private:
    struct Batch {
        int count = 0;
        float share = 0;
        int arrived = 0;
        int remaining = 0;
        std::function<void()> onFinish;
        bool guaranteed = false;
        bool done = false;
    };
    void Launch(int count, int resultValue, Vector3 position, std::function<void()> onFinish, bool guaranteed);
    void Spawn(const std::shared_ptr<Batch>& batch, Vector3 position);
    void Arrive(const std::shared_ptr<Batch>& batch, GameObject* coin);
    void FinishPending();
    Routine Flight(Ref<GameObject> coin, Vector3 direction, Vector3 destination, std::shared_ptr<Batch> batch);

    std::vector<std::shared_ptr<Batch>> batches_;
    int flying_ = 0;
};
