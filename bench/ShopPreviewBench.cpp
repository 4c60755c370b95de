// The shop's live preview: a frame with the skin stage on show (its camera drawing into the
// offscreen target, the swinging pedestal, the raw image in the canvas), with the heap
// allocations a warmed-up frame makes (goal: none), through the null backend and, where a GL ES
// context can be made, the GL one; and the cost of one rebuild (a type change or an equip of
// another type: a fresh scene and target, the old ones released).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <memory>
#include <string>

#include "content/GameplayTemplates.h"
#include "content/UiKit.h"
#include "content/Visuals.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderModule.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/render/null/NullRenderBackend.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "content/ShopPreviewContent.h"
#include "shop/preview/UIShopPreview.h"

namespace {

struct PreviewScene {
    Engine engine;
    ParticleModule particles{engine};
    GlWindow window;
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<RenderModule> render;
    UIShopPreview* preview = nullptr;
    bool ok = false;

    explicit PreviewScene(bool gl) {
        Log::SetConsole(false);
        Screen::SetSize(720, 1280);
        if (gl) {
            GlWindowConfig config;
            config.visible = false;
            config.resizable = false;
            std::string error;
            if (!window.Create(config, error)) return;
            auto glBackend = std::make_unique<GlRenderBackend>(720, 1280, false);
            // As the game does: a CPU rasteriser draws one sample per pixel, offscreen too.
            if (glBackend->SoftwareRasterizer()) glBackend->LimitSamples(1);
            backend = std::move(glBackend);
        } else {
            backend = std::make_unique<NullRenderBackend>(720, 1280);
        }
        render = std::make_unique<RenderModule>(engine, *backend);
        RegisterGameplayTemplates();
        RegisterVisuals();
        Camera* screen = GameObject::Create("ScreenCamera")->AddComponent<Camera>();
        screen->isMain = true;
        screen->cullingMask = 0;
        // The shop popup's preview: 608 x 228 canvas units, so a 1216 x 456 target.
        Templates::Register("BenchPreview", [](GameObject& root) {
            root.SetLayer("UI");
            UiKit::CanvasRoot(&root);
            GameObject* host = UiKit::Node("Preview", root.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                           {0, 300}, {608, 228});
            AddShopPreview(host);
        });
        GameObject* canvas = Instantiate("BenchPreview");
        preview = canvas ? canvas->GetComponentInChildren<UIShopPreview>() : nullptr;
        if (!preview) return;
        preview->ShowPreview(ItemType::PlayerSkin);
        for (int i = 0; i < 120; ++i) engine.Step();  // warm up: buffers reach their size
        ok = preview->GetShopScreenScene() != nullptr;
    }
};

void Frame(benchmark::State& state, bool gl) {
    PreviewScene scene(gl);
    if (!scene.ok) {
        state.SkipWithError(gl ? "no GL ES 3.0 context" : "the preview was not built");
        return;
    }
    long long before = AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        scene.engine.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(AllocationCount() - before) / frames : 0;
    state.counters["draw_calls"] = scene.render->LastStats().drawCalls;
}

void BM_ShopPreviewFrameNull(benchmark::State& state) { Frame(state, false); }
BENCHMARK(BM_ShopPreviewFrameNull)->Unit(benchmark::kMicrosecond);

void BM_ShopPreviewFrameGl(benchmark::State& state) { Frame(state, true); }
BENCHMARK(BM_ShopPreviewFrameGl)->Unit(benchmark::kMillisecond);

// One request and the frame that carries it out, through the null backend.
void BM_ShopPreviewRebuild(benchmark::State& state) {
    PreviewScene scene(false);
    if (!scene.ok) {
        state.SkipWithError("the preview was not built");
        return;
    }
    for (auto _ : state) {
        scene.preview->ShowPreview(ItemType::PlayerSkin);
        scene.engine.Step();
    }
}
BENCHMARK(BM_ShopPreviewRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
