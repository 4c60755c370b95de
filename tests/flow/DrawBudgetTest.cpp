// The draw-call budget of play: the shipped levels with the most on screen at once (turtle
// herds, walls of blocks breaking into halves and fragments, sparks), played headless by the bot
// from the first shot to the result, stay within 40 draw calls in every frame.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/Application.h"
#include "platform/assets/Json.h"
#include "platform/render/RenderModule.h"
#include "platform/render/null/NullRenderBackend.h"
#include "support/TempDir.h"

namespace {
// The `result` events of one bot run of a level file.
std::vector<Json> PlayLevel(const std::string& file, const std::string& dir) {
    AppOptions o;
    o.headless = true;
    o.seed = 7;
    o.seedSet = true;
    GameOptions g;
    g.autoplay = true;
    g.untilResult = true;
    g.level = std::string(RICOCHET_SOURCE_DIR) + "/content/levels/" + file;
    o.save = dir + "/save";
    o.trace = dir + "/trace.jsonl";
    {
        Application app(o, g);
        if (!app.Start()) return {};
        NullRenderBackend backend(o.width, o.height);
        RenderModule render(app.GetEngine(), backend);
        app.RunHeadless();
    }
    std::vector<Json> results;
    std::ifstream in(o.trace);
    for (std::string line; std::getline(in, line);) {
        Json j;
        if (ParseJson(line, j) && j.is_object() && j.value("ev", "") == "result") results.push_back(j);
    }
    return results;
}
}  // namespace

TEST(DrawBudget, TheBusiestShippedLevelsStayWithinFortyDrawCallsInPlay) {
    // The peaks of a whole-game bot run: herds, rings of turtles, the walls and the finale.
    const char* levels[] = {"20.json", "22.json", "27.json", "28.json", "42.json", "48.json", "58.json", "60.json"};
    for (const char* file : levels) {
        SCOPED_TRACE(file);
        TempDir dir;
        std::vector<Json> results = PlayLevel(file, dir.Path());
        ASSERT_EQ(results.size(), 1u);
        const int peak = results[0].value("max_draw_calls", -1);
        EXPECT_GT(peak, 10);  // the frames of play were built and counted
        EXPECT_LE(peak, 40);
    }
}
