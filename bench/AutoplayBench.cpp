// How fast the headless game plays a shipped level: `ricochet --headless --autoplay
// --until-result --level content/levels/NN.json`, run as its own process, from the level's
// creation to its result (the summary line the game prints). Counters per level:
//   sim_per_wall   simulated seconds per wall second (goal: >= 300)
//   result_s       when the level was decided, in simulated seconds
//   won            1 for a win, 0 for a loss
// The wall time of a whole run (start-up included) is the benchmark's own time.
// On a shared machine run with --benchmark_repetitions=N and read the "max" rows.
//
// BM_WholeGame plays the whole game as a player meets it: `ricochet --headless --autoplay
// --levels 30` in one process, pinned to two cores (`taskset -c 0,1`, as a phone's big cores)
// where taskset exists, twice: once as the headless game runs, timed as a whole, and once with
// `--trace /dev/stdout`, whose lines it timestamps as they arrive to print, per level,
// simulated seconds per wall second, the peak draw calls of one frame and the heap allocations
// in play (the `result` event's `max_draw_calls` and `allocs_in_play`). Both runs play the same
// game (same seed, same events). Counters:
//   sim_per_wall        simulated seconds per wall second of the run without trace (goal: >= 800)
//   cpu_per_wall        its CPU time over its wall time (goal: <= 1.1)
//   traced_sim_per_wall, traced_cpu_per_wall  the same of the traced run, which also builds
//                       every frame of play (for the draw calls) as a device would
//   max_allocs_in_play  the most allocations in play of one level after the first (goal: 0)
//   max_draw_calls      the most draw calls of one frame in play (goal: <= 40)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameBinary.h"
#include "platform/assets/Content.h"

namespace {

struct Summary {
    bool ok = false;
    bool won = false;
    double at = 0, simulated = 0, wall = 0;
};

// Runs one level and reads the line `level "NAME": win|loss at T s; S simulated s in W wall s`.
Summary Play(int level) {
    char file[32];
    std::snprintf(file, sizeof file, "levels/%02d.json", level);
    const std::string cmd = "'" + GameBinary() + "' --content '" + Content::DefaultRoot() +
                            "' --headless --autoplay --until-result --level '" + Content::DefaultRoot() + "/" + file +
                            "' 2>/dev/null";
    Summary s;
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) return s;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        const char* p = std::strstr(line, "\": ");
        if (std::strncmp(line, "level \"", 7) != 0 || !p) continue;
        char result[16] = {0};
        if (std::sscanf(p + 3, "%15s at %lf s; %lf simulated s in %lf wall s", result, &s.at, &s.simulated, &s.wall) ==
            4) {
            s.ok = true;
            s.won = std::string(result) == "win";
        }
    }
    pclose(out);
    return s;
}

void BM_AutoplayLevel(benchmark::State& state) {
    Summary last;
    for (auto _ : state) {
        last = Play(int(state.range(0)));
        if (!last.ok) {
            state.SkipWithError("the run printed no result");
            return;
        }
    }
    state.counters["sim_per_wall"] = last.wall > 0 ? last.simulated / last.wall : 0;
    state.counters["result_s"] = last.at;
    state.counters["won"] = last.won ? 1 : 0;
}

// Every shipped level, 01.json on.
void Levels(benchmark::internal::Benchmark* b) {
    for (int level = 1; level < 100; ++level) {
        char file[32];
        std::snprintf(file, sizeof file, "/levels/%02d.json", level);
        if (access((Content::DefaultRoot() + file).c_str(), R_OK) != 0) break;
        b->Arg(level);
    }
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
BENCHMARK(BM_AutoplayLevel)->ArgName("level")->Apply(Levels)->Iterations(1)->Unit(benchmark::kMillisecond);

struct LevelFigures {
    std::string name;
    double simulated = 0, wall = 0;
    long long allocations = 0;
    int drawCalls = 0;
    bool won = false;
};

double CpuSeconds(const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + 1e-6 * double(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
}

void BM_WholeGame(benchmark::State& state) {
    constexpr int kLevels = 30;
    const bool pin = access("/usr/bin/taskset", X_OK) == 0;
    const std::string save = "/tmp/ricochet-bench-whole-game-" + std::to_string(getpid());
    std::vector<LevelFigures> levels;
    double wall = 0, simulated = 0, cpu = 0, plainWall = 0, plainCpu = 0;
    for (auto _ : state) {
        levels.clear();
        const std::string game = std::string(pin ? "taskset -c 0,1 " : "") + "'" + GameBinary() + "' --content '" +
                                 Content::DefaultRoot() + "' --headless --autoplay --levels " +
                                 std::to_string(kLevels) + " --seed 7 --save '" + save + "'";
        // As the headless game runs: no trace, no frames built.
        std::system(("rm -rf '" + save + "'").c_str());
        {
            rusage before{}, after{};
            getrusage(RUSAGE_CHILDREN, &before);
            const auto start = std::chrono::steady_clock::now();
            if (std::system((game + " >/dev/null 2>&1").c_str()) != 0) {
                state.SkipWithError("the game failed");
                return;
            }
            plainWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            getrusage(RUSAGE_CHILDREN, &after);
            plainCpu = CpuSeconds(after) - CpuSeconds(before);
        }
        std::system(("rm -rf '" + save + "'").c_str());
        const std::string cmd = game + " --trace /dev/stdout 2>/dev/null";
        rusage before{};
        getrusage(RUSAGE_CHILDREN, &before);
        const auto start = std::chrono::steady_clock::now();
        auto seconds = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        FILE* out = popen(cmd.c_str(), "r");
        if (!out) {
            state.SkipWithError("the game did not start");
            return;
        }
        std::string line;
        char chunk[4096];
        double createdAt = 0, createdWall = 0, lastT = 0;
        std::string name;
        while (std::fgets(chunk, sizeof chunk, out)) {
            line += chunk;
            if (line.empty() || line.back() != '\n') continue;
            const double now = seconds();
            nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            line.clear();
            if (!e.is_object() || !e.contains("ev")) continue;
            lastT = e.value("t", lastT);
            const std::string ev = e["ev"].get<std::string>();
            if (ev == "level_created") {
                createdAt = lastT;
                createdWall = now;
                name = e.value("name", std::string());
            } else if (ev == "result") {
                LevelFigures f;
                f.name = name;
                f.simulated = lastT - createdAt;
                f.wall = now - createdWall;
                f.allocations = e.value("allocs_in_play", 0LL);
                f.drawCalls = e.value("max_draw_calls", 0);
                f.won = e.value("win", false);
                levels.push_back(f);
            }
        }
        pclose(out);
        wall = seconds();
        simulated = lastT;
        rusage after{};
        getrusage(RUSAGE_CHILDREN, &after);
        cpu = CpuSeconds(after) - CpuSeconds(before);
    }
    std::system(("rm -rf '" + save + "'").c_str());
    long long maxAllocations = 0;
    int maxDrawCalls = 0;
    std::printf("%-4s %-28s %-5s %10s %14s %14s\n", "#", "level", "won", "sim/wall", "allocs_in_play",
                "max_draw_calls");
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelFigures& f = levels[i];
        std::printf("%-4zu %-28s %-5s %10.0f %14lld %14d\n", i + 1, f.name.c_str(), f.won ? "yes" : "no",
                    f.wall > 0 ? f.simulated / f.wall : 0, f.allocations, f.drawCalls);
        if (i > 0) maxAllocations = std::max(maxAllocations, f.allocations);
        maxDrawCalls = std::max(maxDrawCalls, f.drawCalls);
    }
    state.counters["levels"] = double(levels.size());
    state.counters["pinned_2_cores"] = pin ? 1 : 0;
    state.counters["sim_per_wall"] = plainWall > 0 ? simulated / plainWall : 0;
    state.counters["cpu_per_wall"] = plainWall > 0 ? plainCpu / plainWall : 0;
    state.counters["traced_sim_per_wall"] = wall > 0 ? simulated / wall : 0;
    state.counters["traced_cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
    state.counters["max_allocs_in_play"] = double(maxAllocations);
    state.counters["max_draw_calls"] = maxDrawCalls;
}
BENCHMARK(BM_WholeGame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
