// The checker's pieces that the fixture-folder run does not pin down: what a run's trace counts
// and when the framing is at fault.
#include <gtest/gtest.h>

#include <fstream>

#include "content/LevelChecker.h"
#include "content/LevelLint.h"
#include "support/TempDir.h"

// Feeds a handwritten trace through ReadRunTrace. Each drag_begin opens a burst and each shot
// counts as a ball, so the reused ball 1 counts twice, and whether a ball has hit must be tracked
// per flight, not per ball number.
TEST(CheckerTest, RunTraceCountsBurstsBallsMissesAndWhatTheLossLeft) {
    TempDir dir;
    std::string path = dir.Path() + "/trace.jsonl";
    // Ball 1 is fired twice (pooled): first it hits a block, then it comes back without a hit.
    std::ofstream(path) << R"({"t":0,"ev":"level_created","arena_px":[10,20,700,1000],"hud_bottom_px":1100}
{"t":1,"ev":"drag_begin","x":1,"y":2}
{"t":1.1,"ev":"shot","ball":1}
{"t":1.2,"ev":"shot","ball":2}
{"t":1.5,"ev":"contact","ball":1,"kind":"wall"}
{"t":1.6,"ev":"contact","ball":1,"kind":"block"}
{"t":2,"ev":"ball_return","ball":1,"cause":"health"}
{"t":2.1,"ev":"contact","ball":2,"kind":"wall"}
{"t":2.2,"ev":"ball_return","ball":2,"cause":"trigger"}
{"t":3,"ev":"drag_begin","x":1,"y":2}
{"t":3.1,"ev":"shot","ball":1}
{"t":3.5,"ev":"pickup","ball":1,"kind":"coin"}
{"t":4,"ev":"ball_return","ball":1,"cause":"trigger"}
{"t":5,"ev":"death_line"}
{"t":5.1,"ev":"lose_hit","kind":"block"}
{"t":5.2,"ev":"lose_hit","kind":"turtle"}
{"t":6,"ev":"result","win":false}
{"t":7,"ev":"result","win":true}
)";
    LevelRunStats s;
    ASSERT_TRUE(ReadRunTrace(path, s));
    EXPECT_TRUE(s.hasResult);
    EXPECT_FALSE(s.won) << "the first result counts";
    // The time belongs to the first result at 6, not to the later one at 7.
    EXPECT_DOUBLE_EQ(s.time, 6);
    EXPECT_EQ(s.bursts, 2);
    EXPECT_EQ(s.balls, 3);
    EXPECT_EQ(s.returned, 3);
    // Ball 2 met only a wall and the second flight of ball 1 only a coin. The block that ball 1
    // struck on its first flight must not carry over to the second.
    EXPECT_EQ(s.returnedNoHit, 2) << "a wall or a pickup is no hit";
    // Both lose_hit events count, the turtle as well as the block.
    EXPECT_EQ(s.blocksLeft, 2);
    EXPECT_TRUE(s.framing.known);
    EXPECT_FLOAT_EQ(s.framing.arena[3], 1000);
    EXPECT_FLOAT_EQ(s.framing.hudBottom, 1100);
    EXPECT_FALSE(ReadRunTrace(dir.Path() + "/none.jsonl", s));
}

TEST(CheckerTest, FramingFaultsOnlyWhenTheArenaLeavesTheScreenOrReachesTheBar) {
    struct Case {
        float arena[4];
        float hud;
        const char* expected;  // "" for none
    } cases[] = {
        {{10, 20, 710, 1000}, 1100, ""},
        {{0, 0, 720, 1100}, 1100, ""},  // touching the edges and the bar is fine
        {{-30, 20, 710, 1000}, 1100, "outside the screen"},
        {{10, 20, 760, 1000}, 1100, "outside the screen"},
        {{10, 20, 710, 1300}, 0, "outside the screen"},
        {{10, 20, 710, 1150}, 1100, "under the top bar"},
        {{10, 20, 710, 1150}, 0, ""},  // no bar: only the screen counts
    };
    // The arena is given as left, bottom, right, top in pixels, with y growing upward. On this
    // 720x1280 screen a right edge of 760 or a top of 1300 is outside, while a top of 1150 is
    // inside the screen but above a bar whose lower edge is at 1100.
    for (const Case& c : cases) {
        LevelFraming f;
        f.known = true;
        f.screenWidth = 720;
        f.screenHeight = 1280;
        for (int k = 0; k < 4; ++k) f.arena[k] = c.arena[k];
        f.hudBottom = c.hud;
        std::vector<LintFinding> found = LintFraming(f);
        if (std::string(c.expected).empty()) {
            // The message after << is evaluated only when the expectation fails, so found[0] is
            // not read from an empty list.
            EXPECT_TRUE(found.empty()) << found[0].text;
        } else {
            // One fault must give exactly one finding, whose text also names the screen size.
            ASSERT_EQ(found.size(), 1u) << c.expected;
            EXPECT_EQ(found[0].field, "arena");
            EXPECT_NE(found[0].text.find(c.expected), std::string::npos) << found[0].text;
            EXPECT_NE(found[0].text.find("720x1280"), std::string::npos) << found[0].text;
        }
    }
}
