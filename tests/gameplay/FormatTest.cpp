// The authored inputs: level files and pointer scripts are refused with the file and the field.
#include <gtest/gtest.h>

#include "content/LevelData.h"
#include "gameplay/PointerReplay.h"
#include "platform/core/Log.h"

namespace {
const char* kLevel = R"({
  "name": "Sample", "isNonStop": false, "speed": 1, "overrideCameraFOV": true, "cameraFOV": 50,
  "cannonSpawn": [0, 0, -5.5],
  "walls": [{"center": [-4.75, 0, 3.5], "size": [0.5, 2, 21], "angle": 30}],
  "blocks": [{"type": "Large", "health": 3, "position": [0, 0, 8]}],
  "turtles": [{"health": 2, "position": [1, 0, 9]}],
  "ammo": [{"position": [0, 0, 2]}], "coins": [],
  "deathLine": {"center": [0, 0, -4.25], "size": [9, 2, 0.5]},
  "preDeathZone": {"center": [0, 0, -2.5], "size": [9, 2, 3]},
  "arena": {"center": [0, 0, 3.5], "size": [10, 4, 22]}
})";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
}  // namespace

TEST(LevelFile, ReadsEveryField) {
    LevelData d;
    ASSERT_TRUE(ParseLevelData("levels/sample.json", kLevel, d));
    EXPECT_EQ(d.name, "Sample");
    EXPECT_TRUE(d.overrideCameraFOV);
    EXPECT_FLOAT_EQ(d.cameraFOV, 50);
    ASSERT_EQ(d.walls.size(), 1u);
    EXPECT_FLOAT_EQ(d.walls[0].angle, 30);
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].type, CubeType::Large);
    EXPECT_EQ(d.blocks[0].health, 3);
    EXPECT_EQ(d.turtles.size(), 1u);
    EXPECT_EQ(d.ammo.size(), 1u);
    EXPECT_TRUE(d.coins.empty());
    EXPECT_FLOAT_EQ(d.arena.size.z, 22);
}

TEST(LevelFile, FaultsAreReportedWithTheFileAndTheField) {
    struct Case {
        const char* from;
        const char* to;
        const char* field;
    };
    const Case cases[] = {
        {R"("name": "Sample", )", "", "'name' is missing"},
        {R"("speed": 1)", R"("speed": "fast")", "'speed' must be a number"},
        {R"("type": "Large")", R"("type": "Huge")", "'blocks[0].type'"},
        {R"("health": 3)", R"("health": 0)", "'blocks[0].health' must be at least 1"},
        {R"("health": 2)", R"("health": 1.5)", "'turtles[0].health' must be a whole number"},
        {R"("size": [0.5, 2, 21])", R"("size": [0.5, -2, 21])", "'walls[0].size' must be positive"},
        {R"("cannonSpawn": [0, 0, -5.5])", R"("cannonSpawn": [0, 0])", "'cannonSpawn' must be a list of three"},
        {R"("coins": [])", R"("coins": {})", "'coins' must be a list"},
        {R"("arena": {"center": [0, 0, 3.5], "size": [10, 4, 22]})", R"("arena": 3)", "'arena' must be an object"},
    };
    for (const Case& c : cases) {
        MemoryLogSink log;
        LevelData d;
        d.name = "untouched";
        EXPECT_FALSE(ParseLevelData("levels/bad.json", Replace(kLevel, c.from, c.to), d)) << c.field;
        EXPECT_EQ(d.name, "untouched");
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.field;
        EXPECT_EQ(log.Count(LogLevel::Error, "levels/bad.json"), 1) << c.field;
        EXPECT_EQ(log.Count(LogLevel::Error, c.field), 1) << c.field;
    }
    MemoryLogSink log;
    LevelData d;
    EXPECT_FALSE(ParseLevelData("levels/broken.json", "{\"name\": ", d));
    EXPECT_EQ(log.Count(LogLevel::Error, "levels/broken.json: not valid JSON"), 1);
}

TEST(PointerScript, ReadsPressMoveReleaseInTimeOrder) {
    std::vector<PointerEvent> events;
    ASSERT_TRUE(ParsePointerScript("in.json",
                                   R"([{"t": 0.5, "move": [10, 20]}, {"t": 0.1, "press": [1, 2]},
                                       {"t": 0.9, "release": [3, 4]}])",
                                   events));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, PointerEvent::Kind::Press);
    EXPECT_EQ(events[1].kind, PointerEvent::Kind::Move);
    EXPECT_FLOAT_EQ(events[1].position.y, 20);
    EXPECT_EQ(events[2].kind, PointerEvent::Kind::Release);
    MemoryLogSink log;
    EXPECT_FALSE(ParsePointerScript("in.json", R"([{"t": 1, "press": [1]}])", events));
    EXPECT_FALSE(ParsePointerScript("in.json", R"([{"t": -1, "press": [1, 2]}])", events));
    EXPECT_FALSE(ParsePointerScript("in.json", R"([{"t": 1, "press": [1, 2], "move": [1, 2]}])", events));
    EXPECT_EQ(log.Count(LogLevel::Error, "in.json: field '[0"), 3);
    EXPECT_EQ(events.size(), 3u);  // a refused script leaves the list as it was
}

// The contents step toward the death line while the walls stay: a block, turtle or pickup whose
// way crosses a wall would creep through it. The loader warns and plays the level anyway.
TEST(LevelFile, ContentsWhoseWayCrossesAWallAreWarnedAbout) {
    std::string text = Replace(kLevel, R"("angle": 30}])",
                               R"("angle": 30}, {"center": [0, 0, 3], "size": [1.2, 2, 0.4], "angle": 45}])");
    text = Replace(text, R"("position": [1, 0, 9])", R"("position": [3, 0, 9])");
    text = Replace(text, R"("position": [0, 0, 2])", R"("position": [-3, 0, 2])");
    MemoryLogSink log;
    LevelData d;
    ASSERT_TRUE(ParseLevelData("levels/sample.json", text, d));
    EXPECT_TRUE(log.Contains("levels/sample.json: blocks[0] (Large) at [0, 0, 8] would move through walls[1]"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "only the block behind the wall";
    EXPECT_EQ(FindPathsThroughWalls(d).size(), 1u);
    // Beside the wall's lane, or already past it, nothing is said.
    d.blocks[0].position = Vector3(1.5f, 0, 8);
    EXPECT_TRUE(FindPathsThroughWalls(d).empty());
    d.blocks[0].position = Vector3(0, 0, 1.5f);
    EXPECT_TRUE(FindPathsThroughWalls(d).empty());
}
