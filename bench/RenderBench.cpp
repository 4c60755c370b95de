// The renderer's figures: draw calls, frame time and frame-building time of a shipped level
// mid-destruction (a burst fired into its blocks: split halves, fragments, sparks) with its HUD,
// drawn offscreen by the GL backend at 720x1280; the time from process start to the first
// rendered frame; the resident memory after a minute of play. The last two run the game binary
// (SDL_VIDEODRIVER=offscreen) and read its trace.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "GameBinary.h"
#include "content/GameplayTemplates.h"
#include "content/LevelTemplates.h"
#include "content/Visuals.h"
#include "gameplay/Cannon.h"
#include "gameplay/Level.h"
#include "gameplay/LevelPlayer.h"
#include "gameplay/PointerDragInput.h"
#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Draw2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"

namespace {
// A HUD like the game screen's: a top bar with the level and progress, coin counter, buttons.
class Hud : public Draw2DSource {
public:
    // Appends the same eight commands at every call: five shapes and three texts. A backing plate
    // goes in before whatever lies on it, so keep that order when adding elements.
    void CollectDraw2D(DrawList2D& out) override {
        // Appends a box spanned by two edge vectors from its origin and returns a copy of the
        // command. Changing the returned copy does not alter the list.
        auto rect = [&](Vector2 o, Vector2 s, Color c, float r, Draw2DShape shape = Draw2DShape::RoundedRect) {
            Draw2DCommand cmd;
            cmd.shape = shape;
            cmd.origin = o;
            cmd.axisX = {s.x, 0};
            cmd.axisY = {0, s.y};
            cmd.cornerRadius = r;
            cmd.color = c;
            out.commands.push_back(cmd);
            return cmd;
        };
        // Borrows rect to fill in the common fields, then takes the pushed box off again. SetText
        // has to come before the final push, since the list stores a copy of the command as it
        // stands then.
        auto text = [&](Vector2 o, Vector2 s, const char* t, float size) {
            Draw2DCommand cmd = rect(o, s, Color(1, 1, 1, 1), 0);
            out.commands.pop_back();
            cmd.shape = Draw2DShape::Text;
            cmd.fontSize = size;
            cmd.bold = true;
            out.SetText(cmd, t);
            out.commands.push_back(cmd);
        };
        rect({160, 1160}, {400, 44}, Color(0, 0, 0, 0.35f), 22);
        // Inset by 4 units on each side of the plate: 400 x 44 becomes 392 x 36, and the radius
        // drops from 22 to 18.
        Draw2DCommand bar = rect({164, 1164}, {392, 36}, Color(0.4f, 0.9f, 0.5f, 1), 18);
        // Edits the command in the list itself, as the returned one is a copy. A fill of 0.4
        // covers about 157 of the 392 units.
        out.commands.back().fill = Draw2DFill::Horizontal;
        out.commands.back().fillAmount = 0.4f;
        (void)bar;
        text({160, 1210}, {400, 50}, "Level 1", 40);
        rect({520, 1230}, {180, 40}, Color(0, 0, 0, 0.35f), 20);
        rect({528, 1234}, {32, 32}, Color(1, 0.8f, 0.2f, 1), 16, Draw2DShape::Circle);
        text({560, 1230}, {130, 40}, "125", 30);
        rect({20, 20}, {110, 110}, Color(0.3f, 0.5f, 1, 1), 30);
        text({20, 20}, {110, 110}, "Shop", 30);
    }
};

struct LevelScene {
    Engine engine;
    GlWindow window;
    std::unique_ptr<GlRenderBackend> backend;
    std::unique_ptr<RenderModule> render;
    PhysicsWorld physics{engine};
    ParticleModule particles{engine};
    Hud hud;
    Level* level = nullptr;
    bool ok = false;

    LevelScene() {
        Log::SetConsole(false);
        Screen::SetSize(720, 1280);
        GlWindowConfig config;
        config.visible = false;
        config.resizable = false;
        std::string error;
        if (!window.Create(config, error)) return;
        backend = std::make_unique<GlRenderBackend>(720, 1280, false);
        render = std::make_unique<RenderModule>(engine, *backend);
        Content::SetRoot(Content::DefaultRoot());
        Random::Seed(7);
        Physics::LoadSettings();
        RegisterGameplayTemplates();
        RegisterVisuals();
        std::vector<std::string> levels = RegisterContentLevels();
        if (levels.size() < kLevel + 1) return;
        GameObject* cam = GameObject::Create("Main Camera");
        Camera* camera = cam->AddComponent<Camera>();
        camera->isMain = true;
        cam->GetTransform()->SetPositionAndRotation(Vector3(0, 16, -9), Quat::Euler(62, 0, 0));
        auto* player = GameObject::Create("LevelsManager")->AddComponent<LevelPlayer>();
        level = player->CreateLevel(TemplateRef(levels[kLevel]));
        ok = level != nullptr;
        Draw2D::AddSource(&hud);
    }
    ~LevelScene() { Draw2D::RemoveSource(&hud); }

    // Fires a burst into the blocks and plays on until pieces of broken blocks are on screen.
    bool BreakBlocks() {
        engine.RunFrames(30);
        Cannon* cannon = level->cannon.Get();
        if (!cannon) return false;
        PointerDragInput finger;
        Vector3 a = cannon->ScreenPointForAngle(95, 360), b = cannon->ScreenPointForAngle(95, 420);
        finger.Press(Vector2(a.x, a.y));
        engine.Step();
        finger.Move(Vector2(b.x, b.y));
        engine.Step();
        finger.Release(Vector2(b.x, b.y));
        // On until the pieces of broken blocks are many: the burst's peak.
        return engine.RunUntil([this] { return PieceTriangles(render->LastFrame()) >= kPieceTriangles; }, 20);
    }
    static int PieceTriangles(const RenderFrame& frame) {
        int pieces = 0;
        for (const MeshBatch& b : frame.meshBatches)
            if (b.mesh && b.mesh->name == "world batch") pieces += b.trianglesPerInstance;
        return pieces;
    }
    static constexpr size_t kLevel = 2;  // level 3, "Splits": blocks that split in halves, then break
    static constexpr int kPieceTriangles = 3000;
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Joins seconds and nanoseconds into milliseconds: 1 s and 500,000,000 ns give 1500.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void BM_LevelFrame(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    LevelScene scene;
    if (!scene.ok) {
        state.SkipWithError("no offscreen GL context or no level");
        return;
    }
    RenderSettings::Current().msaaSamples = static_cast<int>(state.range(0));
    if (!scene.BreakBlocks()) {
        state.SkipWithError("no burst broke the level's blocks");
        return;
    }
    glFinish();
    // The frame as the GL backend gets it, built again on the side: the main thread's
    // frame-building time (world-batched vertices included) apart from the GL calls.
    FrameBuilder builder;
    RenderFrame frame;
    DrawList2D ui;
    double buildMs = 0, buildMaxMs = 0;
    int maxDrawCalls = 0, maxPieceTriangles = 0;
    // The process's CPU time over all threads (the renderer's too) stays meaningful on a busy
    // machine, where the wall time of a many-threaded software rasteriser does not.
    double cpuStart = ProcessCpuMs(), built = 0;
    for (auto _ : state) {
        scene.engine.Step();
        glFinish();
        state.PauseTiming();
        const double t0 = ThreadCpuMs();
        Draw2D::Collect(ui);
        builder.Build(frame, Screen::Width(), Screen::Height(), &ui);
        const double ms = ThreadCpuMs() - t0;
        built += ms;
        buildMs += ms;
        buildMaxMs = std::max(buildMaxMs, ms);
        maxDrawCalls = std::max(maxDrawCalls, scene.render->LastStats().drawCalls);
        maxPieceTriangles = std::max(maxPieceTriangles, LevelScene::PieceTriangles(frame));
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["process_cpu_ms"] = (ProcessCpuMs() - cpuStart - built) / n;
    state.counters["build_ms"] = buildMs / n;
    state.counters["build_max_ms"] = buildMaxMs;
    const FrameStats& s = scene.render->LastStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["max_draw_calls"] = maxDrawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["instances"] = s.instances;
    state.counters["piece_triangles"] = maxPieceTriangles;  // fragments and halves, world-batched
}
BENCHMARK(BM_LevelFrame)->ArgName("msaa")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(60);

// Runs the game offscreen; returns the trace's events named `ev`.
std::vector<Json> RunGame(const std::string& arguments, const char* ev) {
    // The process id keeps benchmarks running side by side from sharing a trace. Runs within one
    // process reuse the name one after another.
    std::string trace = "/tmp/ricochet_render_bench_" + std::to_string(getpid()) + ".trace";
    // Paths are quoted for the shell, but the arguments are not, so that they split into separate
    // options.
    std::string cmd = "SDL_VIDEODRIVER=offscreen '" + GameBinary() + "' --content '" + Content::DefaultRoot() +
                      "' --trace '" + trace + "' " + arguments + " > /dev/null 2>&1";
    std::vector<Json> out;
    // A failed run yields an empty list, which both callers report as an error.
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        Json j;
        // The order of the tests matters: the field is looked up only once the line has parsed as
        // an object. Other lines are skipped.
        if (ParseJson(line, j) && j.is_object() && j.value("ev", "") == ev) out.push_back(j);
    }
    std::remove(trace.c_str());
    return out;
}

// Averages the time the game itself reports. The benchmark's own time is longer, as it spans the
// whole process and the reading of its trace.
void BM_StartToFirstFrame(benchmark::State& state) {
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        std::vector<Json> e = RunGame("--frames 1", "first_frame");
        // Checks that the event, the field and its type are there before the value is read below.
        if (e.empty() || !e[0].contains("ms_since_start") || !e[0]["ms_since_start"].is_number()) {
            state.SkipWithError("the game did not report its first frame");
            return;
        }
        total += e[0]["ms_since_start"].get<double>();
        ++runs;
    }
    state.counters["first_frame_ms"] = runs ? total / runs : 0;
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ResidentAfterAMinute(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Json> e = RunGame("--autoplay --seconds 60", "run_end");
        if (e.empty() || !e[0].contains("rss_kb") || !e[0]["rss_kb"].is_number()) {
            state.SkipWithError("the game did not report its memory");
            return;
        }
        state.counters["rss_mb"] = e[0]["rss_kb"].get<double>() / 1024.0;
        // The GL driver's own libraries (LLVM alone is over 40 MB resident once loaded, before
        // any drawing), and what is left for the game and what the driver allocates.
        const double driver = e[0].value("rss_driver_code_kb", 0.0) / 1024.0;
        // An event without the driver field gives 0 here, so rest_mb then equals rss_mb. With
        // 204,800 KB resident and 51,200 KB of driver code the three counters read 200, 50 and
        // 150.
        state.counters["driver_code_mb"] = driver;
        state.counters["rest_mb"] = e[0]["rss_kb"].get<double>() / 1024.0 - driver;
    }
}
BENCHMARK(BM_ResidentAfterAMinute)->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
