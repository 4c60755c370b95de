// How fast the headless game plays a shipped level: `ricochet --headless --autoplay
// --until-result --level content/levels/NN.json`, run as its own process, from the level's
// creation to its result (the summary line the game prints). Counters per level:
//   sim_per_wall   simulated seconds per wall second (goal: >= 300)
//   result_s       when the level was decided, in simulated seconds
//   won            1 for a win, 0 for a loss
// The wall time of a whole run (start-up included) is the benchmark's own time.
// On a shared machine run with --benchmark_repetitions=N and read the "max" rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
