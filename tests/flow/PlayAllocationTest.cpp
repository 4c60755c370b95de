// The real game played headless by the bot: once the first level has warmed the pools, a level
// allocates nothing on the heap from its first shot to its result, destructions included (the
// `result` event's allocs_in_play, counted by the game's own allocation counter).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Application.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;

std::vector<Json> ReadTrace(const std::string& path) {
    std::vector<Json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        Json e = Json::parse(line, nullptr, false);
        if (!e.is_discarded()) events.push_back(std::move(e));
    }
    return events;
}

TEST(PlayAllocations, LevelsAfterTheFirstAllocateNothingInPlay) {
    TempDir dir;
    AppOptions o;
    o.headless = true;
    GameOptions g;
    g.autoplay = true;
    g.levels = 8;
    o.seedSet = true;
    o.seed = 7;
    o.content = std::string(RICOCHET_SOURCE_DIR) + "/content";
    o.save = dir.Path() + "/save";
    o.trace = dir.Path() + "/trace.jsonl";
    {
        Application app(o, g);
        ASSERT_TRUE(app.Start());
        ASSERT_EQ(app.RunHeadless(), 0);
    }

    // Per level: what play allocated, and how many blocks and turtles broke meanwhile.
    struct Level {
        long long allocations = -1;
        int destroyed = 0;
    };
    std::vector<Level> levels(1);
    for (const Json& e : ReadTrace(o.trace)) {
        const std::string ev = e.value("ev", "");
        if (ev == "block_destroyed" || ev == "turtle_destroyed") ++levels.back().destroyed;
        if (ev == "result") {
            levels.back().allocations = e["allocs_in_play"].get<long long>();
            levels.emplace_back();
        }
    }
    levels.pop_back();
    ASSERT_EQ(levels.size(), 8u);
    for (size_t i = 1; i < levels.size(); ++i) {
        SCOPED_TRACE("level attempt " + std::to_string(i + 1));
        EXPECT_GT(levels[i].destroyed, 0);  // play that broke things, not an empty level
        EXPECT_EQ(levels[i].allocations, 0);
    }
}

}  // namespace
