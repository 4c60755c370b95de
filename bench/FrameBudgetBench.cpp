// The main thread's CPU per frame in the GL build, as a player meets it: the whole game played
// by the bot (`--autoplay --levels N --seed 7`) in this process, with the window and the GL ES
// renderer under SDL_VIDEODRIVER=offscreen and the fixed clock (`--seconds`), as
// `ricochet --autoplay` runs it. Each frame's thread CPU time is taken from the start of its
// events to the end of the engine's step (input, physics and debris, gameplay, tweens, UI,
// frame building, end-of-frame destruction), less the time the renderer's backend spends in
// its GL calls (RenderModule::timeBackend) and without the buffer swap: the software
// rasteriser's own cost stays out. Per level (from its creation to the next level) it prints
// the frames, the mean, p99 and maximum in milliseconds, the frame of the maximum and the
// result's max_draw_calls (the most draw calls of one frame in play, counted by the GL backend).
// Then each frame above 2 ms with the trace's events of that frame (level_created, result...).
// Counters (goal: no frame above 2 ms):
//   max_ms          the most CPU of one frame over the run
//   worst_p99_ms    the highest per-level p99
//   frames_over_2ms frames above 2 ms
//   max_draw_calls  the most draw calls of one frame in play (goal: <= 40)
// Arguments after the benchmark's own: --levels N (default 30), --size WxH (default 720x1280).
// The run takes about a quarter of an hour at 720x1280 on a software renderer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "app/GameOptions.h"
#include "content/Visuals.h"
#include "platform/app/CommandLine.h"
#include "platform/app/WindowedRunner.h"
#include "platform/assets/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/time/Time.h"

namespace {
std::string levelsArg = "30", sizeArg = "720x1280";

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Marks the end of each frame's step: registered last, it runs after every other module.
class FrameEnd : public EngineModule {
public:
    explicit FrameEnd(Engine& engine) : engine_(engine) { engine_.AddModule(this); }
    ~FrameEnd() override { engine_.RemoveModule(this); }
    void OnEndOfFrame() override {
        endMs = ThreadCpuMs();
        ended = true;
    }
    double endMs = 0;
    bool ended = false;

private:
    Engine& engine_;
};

struct FrameCost {
    int64_t frame;
    float ms;
};

double Percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

void BM_GlFrameBudget(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string dir = "/tmp/ricochet_frame_budget_" + std::to_string(getpid());
    const std::string trace = dir + ".trace";
    std::vector<FrameCost> costs;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        const std::string content = Content::DefaultRoot();
        const char* argv[] = {"ricochet",  "--autoplay", "--levels",    levelsArg.c_str(), "--seed",        "7",
                              "--seconds", "100000",     "--mute",      "--size",          sizeArg.c_str(), "--save",
                              dir.c_str(), "--trace",    trace.c_str(), "--content",       content.c_str()};
        AppOptions options;
        GameOptions game;
        const CommandLineOptions gameOptions = GameCommandLine(game);
        std::string error;
        if (!ParseCommandLine(int(sizeof argv / sizeof *argv), argv, options, error, nullptr, &gameOptions)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Log::SetConsole(false);
        RegisterVisuals();  // as the game's main does: the looks of walls, blocks and effects
        Application app(options, game);
        if (!app.Start()) {
            state.SkipWithError("the game did not start");
            return;
        }
        WindowedRunner window(app.GetEngine());
        if (!window.Open(app.Options())) {
            state.SkipWithError("no offscreen GL window");
            return;
        }
        window.Render()->timeBackend = true;
        FrameEnd end(app.GetEngine());
        double startMs = 0, backendStart = 0;
        int64_t frame = -1;
        costs.reserve(80000);
        window.beforeEvents = [&] {
            if (end.ended && frame >= 0) {
                const double backendMs = (window.Render()->BackendCpuSeconds() - backendStart) * 1000.0;
                costs.push_back({frame, static_cast<float>(end.endMs - startMs - backendMs)});
            }
            end.ended = false;
            frame = Time::FrameCount() + 1;  // the number the trace gives the frame about to run
            backendStart = window.Render()->BackendCpuSeconds();
            startMs = ThreadCpuMs();
        };
        window.Run(app.Options());
    }

    // Frames by level: each level from its `level_created` event to the next one.
    struct Level {
        std::string name;
        int64_t firstFrame;
        int maxDrawCalls = -1;  // the result's, from the GL backend
    };
    std::vector<Level> levels;
    // The frames above 2 ms with the names of the trace's events on them (what happened then).
    std::map<int64_t, std::string> slow;
    for (const FrameCost& c : costs)
        if (c.ms > 2.0f) slow[c.frame] = "";
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        auto at = slow.find(j.value("frame", int64_t(-1)));
        if (at != slow.end() && at->second.find(j.value("ev", "")) == std::string::npos)
            at->second += " " + j.value("ev", "");
        if (j.value("ev", "") == "level_created") levels.push_back({j.value("name", ""), j.value("frame", int64_t(0))});
        if (j.value("ev", "") == "result" && !levels.empty())
            levels.back().maxDrawCalls = std::max(levels.back().maxDrawCalls, j.value("max_draw_calls", -1));
    }
    std::filesystem::remove(trace);
    std::filesystem::remove_all(dir);
    double maxMs = 0, worstP99 = 0;
    int over = 0;
    int maxDrawCalls = 0;
    std::printf("%-28s %7s %8s %8s %8s %9s %10s\n", "level", "frames", "mean_ms", "p99_ms", "max_ms", "max_frame",
                "draw_calls");
    for (size_t l = 0; l < levels.size(); ++l) {
        const int64_t from = levels[l].firstFrame;
        const int64_t to = l + 1 < levels.size() ? levels[l + 1].firstFrame : INT64_MAX;
        std::vector<float> ms;
        double sum = 0, levelMax = 0;
        int64_t maxFrame = -1;
        for (const FrameCost& c : costs) {
            if (c.frame < from || c.frame >= to) continue;
            ms.push_back(c.ms);
            sum += c.ms;
            if (c.ms > levelMax) levelMax = c.ms, maxFrame = c.frame;
            over += c.ms > 2.0f;
        }
        const double p99 = Percentile(ms, 0.99);
        std::printf("%-28s %7zu %8.3f %8.3f %8.3f %9lld %10d\n", levels[l].name.c_str(), ms.size(),
                    ms.empty() ? 0.0 : sum / double(ms.size()), p99, levelMax, static_cast<long long>(maxFrame),
                    levels[l].maxDrawCalls);
        maxDrawCalls = std::max(maxDrawCalls, levels[l].maxDrawCalls);
        maxMs = std::max(maxMs, levelMax);
        worstP99 = std::max(worstP99, p99);
    }
    for (const FrameCost& c : costs)
        if (slow.count(c.frame))
            std::printf("frame %lld: %.3f ms; events:%s\n", static_cast<long long>(c.frame), c.ms,
                        slow[c.frame].c_str());
    state.counters["levels"] = double(levels.size());
    state.counters["frames"] = double(costs.size());
    state.counters["max_ms"] = maxMs;
    state.counters["worst_p99_ms"] = worstP99;
    state.counters["frames_over_2ms"] = over;
    state.counters["max_draw_calls"] = maxDrawCalls;  // in play, from the levels' results
}
BENCHMARK(BM_GlFrameBudget)->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--levels") levelsArg = argv[i + 1];
        if (std::string(argv[i]) == "--size") sizeArg = argv[i + 1];
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
