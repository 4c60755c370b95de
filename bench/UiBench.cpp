// The UI's cost per frame for a full screen of kit widgets (the widget gallery): canvas
// placement and layout, the 2D draw list the renderer reads, and one pointer raycast; with the
// heap allocations a warmed-up frame makes (goal: none). Allocations are counted by replacing
// the global operator new of this program.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "content/ScreenTemplates.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/Draw2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiSystem.h"
#include "ui/BaseScreen.h"

namespace {
// One frame of the engine with the gallery on screen, plus the renderer's draw-list request.
void BM_UiGalleryFrame(benchmark::State& state) {
    Log::SetConsole(false);
    Screen::SetSize(720, 1280);
    Engine engine;
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    RegisterUiTemplates();
    GameObject* root = Instantiate(TemplateRef("WidgetGallery"));
    if (root)
        if (auto* s = root->GetComponent<BaseScreen>()) s->ShowImmediately();
    DrawList2D list;
    for (int i = 0; i < 120; ++i) {  // warm up: buffers reach their size
        engine.Step();
        Draw2D::Collect(list);
        UiSystem::Get().Raycast({200, 800});
    }
    long long before = AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        engine.Step();
        Draw2D::Collect(list);
        benchmark::DoNotOptimize(UiSystem::Get().Raycast({200, 800}));
        ++frames;
    }
    long long allocated = AllocationCount() - before;
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocated) / frames : 0;
}
BENCHMARK(BM_UiGalleryFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
