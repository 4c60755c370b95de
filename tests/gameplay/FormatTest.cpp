// The authored inputs: level files and pointer scripts are refused with the file and the field.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "content/LevelData.h"
#include "core/GameSettings.h"
#include "gameplay/CannonBallSettings.h"
#include "devtools/PointerReplay.h"
#include "platform/assets/Content.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {
// A valid level from which the tests below make each variant, by swapping one piece of text.
// Replace looks for exact text, so a change of spacing or of a number here also has to be made in
// the rows that quote it.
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

// Works on its own copy, so kLevel stays whole for the next case. Only the first match is swapped.
// When the text is absent the test is marked failed with that text, and the position is tested
// again because replacing at npos would throw.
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
    // The sizes are asserted, not just expected, before an element is read: an empty list then
    // ends the test instead of being indexed past its end.
    ASSERT_EQ(d.walls.size(), 1u);
    EXPECT_FLOAT_EQ(d.walls[0].angle, 30);
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].type, CubeType::Large);
    EXPECT_EQ(d.blocks[0].health, 3);
    EXPECT_EQ(d.turtles.size(), 1u);
    EXPECT_EQ(d.ammo.size(), 1u);
    EXPECT_TRUE(d.coins.empty());
    // Triples are in x, y, z order, so 22 is the third number of the arena's size.
    EXPECT_FLOAT_EQ(d.arena.size.z, 22);
}

TEST(LevelFile, FaultsAreReportedWithTheFileAndTheField) {
    struct Case {
        const char* from;
        const char* to;
        const char* field;
    };
    // Each row holds the text to find, its replacement and a piece of the message expected. The
    // large numbers pick different checks: 1e39 fits a double but not a float (about 3.4e38 at
    // most), so 'speed' is refused as a number, while 1e30 fits a float and is refused only by the
    // range of 'angle'. In the same way 3e38 gets as far as the limit of 1000 on positions.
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
        // Numbers past a float's range, and numbers outside their field's range.
        {R"("angle": 30)", R"("angle": 1e300)", "'walls[0].angle' must be a number"},
        {R"("angle": 30)", R"("angle": 1e30)", "'walls[0].angle' must be between -360 and 360"},
        {R"("speed": 1)", R"("speed": 1e39)", "'speed' must be a number"},
        {R"("speed": 1)", R"("speed": 101)", "'speed' must be between 0 and 100"},
        {R"("cameraFOV": 50)", R"("cameraFOV": 0.5)", "'cameraFOV' must be between 1 and 179"},
        {R"("position": [0, 0, 8])", R"("position": [0, 0, 3e38])", "'blocks[0].position' must lie within 1000"},
        {R"("size": [0.5, 2, 21])", R"("size": [0.5, 2, 1e39])", "'walls[0].size' must be a list of three"},
    };
    for (const Case& c : cases) {
        // A sink for each case, so the counts below start from zero.
        MemoryLogSink log;
        LevelData d;
        // A marker that a refused parse must leave in place: the caller's data is not half
        // overwritten.
        d.name = "untouched";
        EXPECT_FALSE(ParseLevelData("levels/bad.json", Replace(kLevel, c.from, c.to), d)) << c.field;
        EXPECT_EQ(d.name, "untouched");
        // One error in total, one with the path and one with the field: together they prove that a
        // single message carries both.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.field;
        EXPECT_EQ(log.Count(LogLevel::Error, "levels/bad.json"), 1) << c.field;
        EXPECT_EQ(log.Count(LogLevel::Error, c.field), 1) << c.field;
    }
    // The text stops after a key, so it fails as JSON before any field is looked at, and the
    // message names only the file.
    MemoryLogSink log;
    LevelData d;
    EXPECT_FALSE(ParseLevelData("levels/broken.json", "{\"name\": ", d));
    EXPECT_EQ(log.Count(LogLevel::Error, "levels/broken.json: not valid JSON"), 1);
}

// Settings numbers: a value that overflows a float or leaves its range is an error naming the
// file and the field, and the setting keeps its default (these soft-locked the game silently).
TEST(SettingsFile, NumbersOutsideTheirRangeAreRefusedAndTheDefaultKept) {
    struct Case {
        const char* text;
        const char* field;
    };
    // 1e308 is a valid double, so the JSON itself parses and the refusal comes when the value is
    // narrowed to a float. A velocity of 0 does fit, and fails on the range instead.
    const Case ball[] = {
        {R"({"velocity": 0})", "'velocity' must be between 1 and 500"},
        {R"({"velocity": 1e308})", "'velocity' is too large for a float"},
        {R"({"damage": 0})", "'damage' must be between 1 and 1000000"},
    };
    for (const Case& c : ball) {
        MemoryLogSink log;
        Json json;
        ASSERT_TRUE(ParseJson(c.text, json));
        // The JSON comes from the row's text; this path is only the name that the messages carry.
        JsonReader reader("settings/CannonBallSettings.json");
        CannonBallSettings settings;
        settings.Deserialize(json, reader);
        // Both defaults are checked in every row: the refused field keeps its own, and a fault in
        // one field does not disturb the other.
        EXPECT_EQ(settings.velocity, 20) << c.field;
        EXPECT_EQ(settings.damage, 1) << c.field;
        EXPECT_EQ(log.Count(LogLevel::Error, "settings/CannonBallSettings.json: field "), 1) << c.field;
        EXPECT_EQ(log.Count(LogLevel::Error, c.field), 1) << c.field;
    }
    // In the last row the fault lies inside a list element, and the message quotes the inner key
    // alone, 'time', without the path that level files give, such as 'blocks[0].type'.
    const Case game[] = {
        {R"({"timeBetweenShot": 1e30})", "'timeBetweenShot' must be between 0 and 5"},
        {R"({"scrollTime": -1})", "'scrollTime' must be between 0 and 5"},
        {R"({"cannonShotsCount": 0})", "'cannonShotsCount' must be between 1 and 100"},
        {R"({"alphaCurve": [{"time": 1e300, "value": 1}]})", "'time' is too large for a float"},
    };
    for (const Case& c : game) {
        MemoryLogSink log;
        Json json;
        ASSERT_TRUE(ParseJson(c.text, json));
        JsonReader reader("settings/GameSettings.json");
        GameSettings settings;
        settings.Deserialize(json, reader);
        EXPECT_FLOAT_EQ(settings.timeBetweenShot, 0.3f) << c.field;
        EXPECT_FLOAT_EQ(settings.scrollTime, 0.5f) << c.field;
        EXPECT_EQ(settings.cannonShotsCount, 5) << c.field;
        EXPECT_EQ(log.Count(LogLevel::Error, c.field), 1) << c.field;
    }
}

// Only regular files of a bounded size are read: a FIFO would block, /dev/zero never ends.
TEST(LevelFile, OnlyARegularFileOfBoundedSizeIsRead) {
    TempDir dir;
    std::string fifo = dir.Path() + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string big = dir.Path() + "/big.json";
    {
        // The inner scope closes the stream, so all the bytes are in the file before its size is
        // checked.
        std::ofstream out(big);
        // One byte over the limit, the smallest size that has to be refused.
        out << std::string(static_cast<size_t>(kMaxReadBytes) + 1, ' ');
    }
    struct Case {
        std::string path;
        const char* reason;
    };
    // The last reason is the start of the system's own text for a missing file.
    const Case cases[] = {{fifo, "is not a regular file"},
                          {"/dev/zero", "is not a regular file"},
                          {dir.Path(), "is not a regular file"},
                          {big, "is larger than 16 MiB"},
                          {dir.Path() + "/missing.json", "No such file"}};
    for (const Case& c : cases) {
        MemoryLogSink log;
        LevelData d;
        EXPECT_FALSE(LoadLevelFile(c.path, d)) << c.path;
        EXPECT_EQ(log.Count(LogLevel::Error, c.reason), 1) << c.path;
        std::vector<PointerEvent> events;
        EXPECT_FALSE(LoadPointerScript(c.path, events)) << c.path;
        // The same sink has already counted the level loader's refusal, so two means that the
        // script loader added exactly one of its own.
        EXPECT_EQ(log.Count(LogLevel::Error, c.reason), 2) << c.path;
    }
}

TEST(PointerScript, ReadsPressMoveReleaseInTimeOrder) {
    std::vector<PointerEvent> events;
    // Listed at 0.5, 0.1 and 0.9 seconds, the events must come out as 0.1, 0.5 and 0.9: press,
    // move, release.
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
    // Three faults, one per script: a point with a single coordinate, a negative time, and two
    // actions in one entry.
    EXPECT_FALSE(ParsePointerScript("in.json", R"([{"t": 1, "press": [1]}])", events));
    EXPECT_FALSE(ParsePointerScript("in.json", R"([{"t": -1, "press": [1, 2]}])", events));
    EXPECT_FALSE(ParsePointerScript("in.json", R"([{"t": 1, "press": [1, 2], "move": [1, 2]}])", events));
    // All three faults are in entry 0, so the shared start of the field's name matches each
    // message.
    EXPECT_EQ(log.Count(LogLevel::Error, "in.json: field '[0"), 3);
    EXPECT_EQ(events.size(), 3u);  // a refused script leaves the list as it was
}

// The contents step toward the death line while the walls stay: a block, turtle or pickup whose
// way crosses a wall would creep through it. The loader warns and plays the level anyway.
TEST(LevelFile, ContentsWhoseWayCrossesAWallAreWarnedAbout) {
    // The added wall becomes walls[1]. Turned by 45 degrees, it reaches (1.2 + 0.4) / 2 * 0.707,
    // about 0.57, from its centre along both x and z.
    std::string text = Replace(kLevel, R"("angle": 30}])",
                               R"("angle": 30}, {"center": [0, 0, 3], "size": [1.2, 2, 0.4], "angle": 45}])");
    // The turtle and the ammo move to x = 3 and x = -3, well outside that reach, so that the block
    // at x = 0 is the only one to warn about.
    text = Replace(text, R"("position": [1, 0, 9])", R"("position": [3, 0, 9])");
    text = Replace(text, R"("position": [0, 0, 2])", R"("position": [-3, 0, 2])");
    MemoryLogSink log;
    LevelData d;
    ASSERT_TRUE(ParseLevelData("levels/sample.json", text, d));
    EXPECT_TRUE(log.Contains("levels/sample.json: blocks[0] (Large) at [0, 0, 8] would move through walls[1]"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "only the block behind the wall";
    // The search also runs directly on the parsed data, so the block can be moved below without
    // parsing again.
    EXPECT_EQ(FindPathsThroughWalls(d).size(), 1u);
    // Beside the wall's lane, or already past it, nothing is said.
    d.blocks[0].position = Vector3(1.5f, 0, 8);
    // At x = 1.5 the centre is about 0.93 from the wall's edge, more than half the block's width.
    EXPECT_TRUE(FindPathsThroughWalls(d).empty());
    // The way leads toward smaller z and the wall's near edge is at about 2.43, so from z = 1.5
    // the block only moves away from it.
    d.blocks[0].position = Vector3(0, 0, 1.5f);
    EXPECT_TRUE(FindPathsThroughWalls(d).empty());
}
