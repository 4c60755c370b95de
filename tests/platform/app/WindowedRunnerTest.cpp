// The windowed runner offscreen: its first frame reports how long the start took, step by step.
#include <gtest/gtest.h>

#include <string>

#include "platform/app/WindowedRunner.h"
#include "platform/assets/Json.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

TEST(WindowedRunnerTest, FirstFrameListsTheStartUpStepsInOrder) {
    Engine engine;
    MemoryLogSink log;
    MemoryTraceSink trace;
    AppOptions options;
    options.width = 90;
    options.height = 160;
    options.frames = 2;
    WindowedRunner runner(engine);
    if (!runner.Open(options)) GTEST_SKIP() << "no GL ES 3.0 context here";
    EXPECT_EQ(runner.Run(options), 0);

    int firstFrames = 0;
    for (const std::string& line : trace.lines) {
        Json j;
        if (!ParseJson(line, j) || !j.is_object() || j.value("ev", "") != "first_frame") continue;
        ++firstFrames;
        ASSERT_TRUE(j.contains("ms_since_start") && j["ms_since_start"].is_number()) << line;
        ASSERT_TRUE(j.contains("steps") && j["steps"].is_object()) << line;
        const Json& steps = j["steps"];
        double previous = 0;
        for (const char* step : {"window", "renderer", "first_step"}) {
            ASSERT_TRUE(steps.contains(step) && steps[step].is_number()) << step << " in " << line;
            double ms = steps[step].get<double>();
            EXPECT_GE(ms, previous) << step;
            previous = ms;
        }
        EXPECT_LE(previous, j["ms_since_start"].get<double>());
    }
    EXPECT_EQ(firstFrames, 1);
}
