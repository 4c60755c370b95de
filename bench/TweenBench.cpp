// Tween library cost per frame with 10,000 running tweens, and the heap allocations a frame
// makes once everything is warmed up (goal: none). Allocations are counted by replacing the
// global operator new of this program.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "tween/MTween.h"
#include "tween/MTweenAnimation.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60;

// Library tweens: moves, scales, rotations and small sequences, all looping forever so that
// they keep running; updated by the manual per-frame step as the application core does.
void BM_LibraryTweens10k(benchmark::State& state) {
    Log::SetConsole(false);
    Engine engine;
    Tweens::SetUpdateMode(TweenUpdateMode::Manual);
    std::vector<Transform*> targets;
    targets.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) targets.push_back(GameObject::Create("T")->GetTransform());
    int made = 0;
    for (int i = 0; made < kTweens; ++i) {
        Transform* t = targets[i % kTweens];
        switch (i % 4) {
            case 0:
                Tweens::Move(t, Vector3(1, 2, 3), 0.7f).SetLoops(-1, TweenLoopType::Yoyo);
                break;
            case 1:
                Tweens::Scale(t, 2.0f, 0.5f).SetEase(Ease::OutBack).SetLoops(-1, TweenLoopType::Yoyo);
                break;
            case 2:
                Tweens::Rotate(t, Vector3(0, 90, 0), 1.1f).SetLoops(-1);
                break;
            default: {
                Sequence s = Tweens::CreateSequence();
                s.Append(Tweens::MoveY(t, 1, 0.2f))
                    .Join(Tweens::ScaleX(t, 1.5f, 0.3f))
                    .AppendInterval(0.1f)
                    .AppendCallback([] {})
                    .SetLoops(-1, TweenLoopType::Restart);
                break;
            }
        }
        ++made;
    }
    for (int i = 0; i < 120; ++i) Tweens::ManualUpdate(kFrame, kFrame);  // warm up

    long long before = AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        Tweens::ManualUpdate(kFrame, kFrame);
        ++frames;
    }
    long long allocated = AllocationCount() - before;
    state.counters["tweens"] = static_cast<double>(Tweens::PlayingCount());
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocated) / frames : 0;
    Tweens::KillAll();
}
BENCHMARK(BM_LibraryTweens10k)->Unit(benchmark::kMillisecond);

// Designer tweens: 10,000 MTweens in 1,000 sequences, ticked by the per-frame stream inside
// whole engine frames (the scene's own per-frame work is included).
class NullTween : public MTween {
public:
    float last = 0;

protected:
    void UpdateInternal(float t) override { last = t; }
};

void BM_DesignerTweens10k(benchmark::State& state) {
    Log::SetConsole(false);
    Engine engine;
    for (int s = 0; s < kTweens / 10; ++s) {
        GameObject* go = GameObject::Create("Seq");
        MTweenAnimation* seq = go->AddComponent<MTweenAnimation>();
        for (int i = 0; i < 10; ++i) {
            NullTween* t = go->AddComponent<NullTween>();
            t->duration = 0.5f;
            t->loopType = LoopType::PingPong;
            t->easingMethod = EasingMethod::EaseInOut;
            t->easingType = EasingType::Cubic;
            seq->AddTween(t, i * 0.05f);
        }
        seq->UpdateDuration();
        seq->useInfinityTime = true;
        seq->PlayForward();
    }
    engine.RunFrames(120);  // warm up

    long long before = AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        engine.Step(kFrame);
        ++frames;
    }
    long long allocated = AllocationCount() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocated) / frames : 0;
}
BENCHMARK(BM_DesignerTweens10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
