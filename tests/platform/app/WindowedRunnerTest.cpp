// The windowed runner offscreen: its first frame reports how long the start took, step by step,
// and its end the resident memory; frames drawn straight into the window do not pile up in the
// driver.
#include <gtest/gtest.h>

#include <string>

#include "platform/app/WindowedRunner.h"
#include "platform/assets/Json.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/render/Draw2D.h"
#include "platform/time/Time.h"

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

    int firstFrames = 0, runEnds = 0;
    for (const std::string& line : trace.lines) {
        Json j;
        if (ParseJson(line, j) && j.is_object() && j.value("ev", "") == "run_end") {
            // The driver's libraries are a part of the resident memory, never all of it.
            ++runEnds;
            ASSERT_TRUE(j["rss_kb"].is_number() && j["rss_driver_code_kb"].is_number()) << line;
            EXPECT_GT(j["rss_kb"].get<long>(), 0) << line;
            EXPECT_GE(j["rss_driver_code_kb"].get<long>(), 0) << line;
            EXPECT_LT(j["rss_driver_code_kb"].get<long>(), j["rss_kb"].get<long>()) << line;
        }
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
    EXPECT_EQ(runEnds, 1);
}

// A full screen of small shapes, new geometry every frame; notes the resident memory at two
// frames.
class ManyShapes : public Draw2DSource {
public:
    long early = -1, late = -1;
    void CollectDraw2D(DrawList2D& out) override {
        const int64_t frame = Time::FrameCount();
        if (frame == 60) early = ResidentKilobytes();
        if (frame == 359) late = ResidentKilobytes();
        for (int i = 0; i < 600; ++i) {
            Draw2DCommand c;
            c.shape = Draw2DShape::RoundedRect;
            c.origin = {float((i * 37 + frame) % 700), float((i * 53) % 1260)};
            c.axisX = {20, 0};
            c.axisY = {0, 20};
            c.cornerRadius = 6;
            c.color = Color(0.2f + (i % 5) * 0.15f, 0.5f, 0.8f, 0.9f);
            out.commands.push_back(c);
        }
    }
};

TEST(WindowedRunnerTest, FramesDrawnIntoTheWindowDoNotPileUp) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's quarantine keeps freed memory resident";
#endif
    Engine engine;
    MemoryLogSink log;
    AppOptions options;
    options.frames = 360;
    WindowedRunner runner(engine);
    if (!runner.Open(options)) GTEST_SKIP() << "no GL ES 3.0 context here";
    ManyShapes shapes;
    Draw2D::AddSource(&shapes);
    EXPECT_EQ(runner.Run(options), 0);
    Draw2D::RemoveSource(&shapes);
    ASSERT_GT(shapes.early, 0);
    ASSERT_GT(shapes.late, 0);
    // Each frame's vertices are about 200 kB: 300 frames kept would be some 60 MB.
    EXPECT_LT(shapes.late - shapes.early, 16 * 1024) << shapes.early << " kB then " << shapes.late << " kB";
}
