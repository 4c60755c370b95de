/*
 * Turns a collected amount into a burst of flying objects that pay it into a counter. Launch
 * records the burst as a shared Batch and sets one timer per object; each timer calls Spawn, which
 * starts a Flight routine, and each flight ends in Arrive, where the counter grows. The batch is
 * shared by its timers and flights, and its done flag keeps the finish callback from running
 * twice. Guaranteed batches are also settled by FinishPending when the component is disabled or
 * destroyed.
 */
#include "ui/UICollectEffect.h"

#include <cmath>

#include "platform/core/Random.h"
#include "platform/reactive/Observable.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "ui/UIValueCounter.h"

void UICollectEffect::Play() { Collect(count, resultValue, GetTransform()->Position(), nullptr); }

void UICollectEffect::Collect(int n, int value, Vector3 position, std::function<void()> onFinisCallback) {
    Launch(n, value, position, std::move(onFinisCallback), false);
}

void UICollectEffect::CollectGuaranteed(int n, int value, Vector3 position, std::function<void()> onFinish) {
    // Spawn does nothing on an inactive effect, so no object would ever land; the callback has to
    // run here instead.
    if (!IsActiveAndEnabled()) {
        if (onFinish) onFinish();
        return;
    }
    Launch(n, value, position, std::move(onFinish), true);
}

void UICollectEffect::Launch(int n, int value, Vector3 position, std::function<void()> onFinish, bool guaranteed) {
    // With nothing to fly the callback runs at once; this also keeps the division by n below away
    // from zero.
    if (n <= 0) {
        if (onFinish) onFinish();
        return;
    }
    if (n > maxCount) n = maxCount;
    position.z = GetTransform()->Position().z;
    auto batch = std::make_shared<Batch>();
    batch->count = n;
    // The share keeps its fraction and Arrive rounds it down. For 25 over 10 objects the share is
    // 2.5: nine landings add 2 each, and the last adds 2 plus the 5 left over, which makes 25.
    batch->share = float(value) / float(n);
    batch->remaining = value;
    batch->onFinish = std::move(onFinish);
    batch->guaranteed = guaranteed;
    // Drop finished batches before adding the new one.
    for (size_t i = 0; i < batches_.size();)
        if (batches_[i]->done)
            batches_.erase(batches_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    batches_.push_back(batch);
    float at = 0;
    Ref<UICollectEffect> self(this);
    for (int i = 0; i < n; ++i) {
        // Delays add up, so the objects leave one after another; the first leaves with no delay.
        if (i > 0) at += createNewGemDelay.Random();
        // One-shot timers bound to the effect: they die with it.
        Observable::Timer(
            at,
            [self, batch, position] {
                if (UICollectEffect* e = self.Get()) e->Spawn(batch, position);
            },
            this);
    }
}

void UICollectEffect::Spawn(const std::shared_ptr<Batch>& batch, Vector3 position) {
    if (batch->done || !IsActiveAndEnabled()) return;
    GameObject* coin = Instantiate(objectsTemplate, GetTransform());
    Vector3 d = Vec::Normalized(Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), 0));
    Vector3 destination = position;
    // Without a counter picture the objects fly back to the point they burst from.
    if (UIValueCounter* c = counter.Get())
        if (Image* img = c->ValueImage()) destination = img->GetTransform()->Position();
    if (coin) {
        coin->GetTransform()->SetLocalScale(1.0f);
        coin->GetTransform()->SetPosition(position + d * 0.1f);
    }
    // Counted even when no object could be made: its flight then ends at the first check and still
    // reaches Arrive, so the batch can complete.
    ++flying_;
    StartRoutine(Flight(Ref<GameObject>(coin), d, destination, batch));
}

Routine UICollectEffect::Flight(Ref<GameObject> coin, Vector3 d, Vector3 destination, std::shared_ptr<Batch> batch) {
    co_await WaitForSeconds(collectDelay.Random());
    float duration = collectDuration.Random();
    float v = velocity.Random();
    float k = velocityDamping.Random();
    destination.z = GetTransform()->Position().z;
    float timer = 0;
    while (true) {
        GameObject* c = coin.Get();
        if (!c) break;  // the coin went away: it counts as landed
        float dt = Time::DeltaTime();
        timer += dt;
        // The flight is cut at 65% of its duration: with a duration of 1 second it lands after
        // 0.65, and the curve is not read beyond that point.
        if (timer >= 0.65f * duration) break;
        // Moves the speed towards zero by the fraction dt * k: at speed 10 with dt * k = 0.1 it
        // becomes 9. The cap at 1 keeps a long frame from turning the speed negative.
        v = v + (0 - v) * std::min(1.0f, dt * k);
        Transform* t = c->GetTransform();
        t->SetPosition(t->Position() + d * v * dt);
        float f = duration > 0 ? Mathf::Clamp01(collectVelocityCurve.Evaluate(timer / duration)) : 1;
        // The pull starts from the current position, not from the launch point, so it compounds
        // from frame to frame.
        t->SetPosition(Vec::LerpUnclamped(t->Position(), destination, f));
        if (Vec::Distance(t->Position(), destination) < 0.05f) break;
        co_await NextFrame();
    }
    if (GameObject* c = coin.Get()) c->SetActive(false);
    Arrive(batch, coin.Get());
}

void UICollectEffect::Arrive(const std::shared_ptr<Batch>& batch, GameObject* coin) {
    // Lowered before the done check, so objects landing after their batch was settled are still
    // taken off the count.
    --flying_;
    if (coin) Destroy(coin);
    if (batch->done) return;
    batch->arrived += 1;
    int portion = static_cast<int>(std::floor(batch->share));
    batch->remaining -= portion;
    bool last = batch->arrived == batch->count;
    if (last) portion += batch->remaining;
    UIValueCounter* c = counter.Get();
    if (c) c->AddValue(portion);
    if (!last) return;
    batch->done = true;
    if (c) c->PlayCollectAnimation();
    if (batch->onFinish) {
        // Moved out before the call, with done already set, so a callback that leads back into
        // this effect cannot run it again.
        auto f = std::move(batch->onFinish);
        f();
    }
}

void UICollectEffect::FinishPending() {
    for (auto& b : batches_) {
        if (b->done || !b->guaranteed) continue;
        b->done = true;
        if (b->onFinish) {
            auto f = std::move(b->onFinish);
            f();
        }
    }
}

void UICollectEffect::OnDisable() {
    // The flights stop with the component; what must be credited is credited now.
    FinishPending();
    // The stopped flights will not reach Arrive to lower the count themselves.
    flying_ = 0;
}

// Batches already settled by OnDisable are marked done and are skipped here.
void UICollectEffect::OnDestroy() { FinishPending(); }
