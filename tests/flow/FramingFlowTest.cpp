// The whole game headless on several screen shapes: the camera frames the arena below the top
// bar, the aim follows the finger symmetrically, and a tap alone fires nothing.
#include <cmath>
#include <string>
#include <vector>

#include "gameplay/Cannon.h"
#include "platform/assets/Json.h"
#include "screens/GameScreen.h"
#include "support/GameHarness.h"

namespace {
class FramingFlow : public GameHarness {
protected:
    void StartToLevel(int width, int height) {
        StartGame(7, width, height);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Run([&] { return CurrentLevel() && Screen<GameScreen>(UiScreenType::GameScreen); }, 10));
        ASSERT_TRUE(Run([&] { return InputEnabled() && !Fading(); }, 5));
    }
    // The last trace event of that name, parsed.
    Json Last(const std::string& ev) {
        for (size_t i = trace->lines.size(); i-- > 0;)
            if (trace->lines[i].find("\"ev\":\"" + ev + "\"") != std::string::npos) {
                Json json;
                if (ParseJson(trace->lines[i], json)) return json;
            }
        return Json();
    }
    int CountOf(const std::string& ev) {
        int n = 0;
        for (const std::string& line : trace->lines) n += line.find("\"ev\":\"" + ev + "\"") != std::string::npos;
        return n;
    }
    // Degrees from straight ahead (+z), positive to the right.
    static float Heading(const Vector3& d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }
};

TEST_F(FramingFlow, TheArenaFitsBelowTheTopBarOnEveryScreenShape) {
    struct Shape {
        int width, height;
        Rect safe;  // width 0: the whole screen
    };
    const Shape shapes[] = {
        {720, 1280, {}},
        {1080, 2340, {0, 90, 1080, 2340 - 90 - 130}},  // a notch at the top, a gesture bar below
        {1080, 2340, {}},
        {1536, 2048, {}},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + (s.safe.width > 0 ? " notched" : ""));
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
        if (s.safe.width > 0) Screen::SetSafeArea(s.safe);
        StartToLevel(s.width, s.height);
        if (HasFatalFailure()) return;
        Json created = Last("level_created");
        ASSERT_TRUE(created.contains("arena_px")) << created.dump();
        float x0 = created["arena_px"][0], y0 = created["arena_px"][1];
        float x1 = created["arena_px"][2], y1 = created["arena_px"][3];
        float hud = created["hud_bottom_px"];
        float cx = created["cannon_px"][0], cy = created["cannon_px"][1];
        Rect safe = s.safe.width > 0 ? s.safe : Rect(0, 0, float(s.width), float(s.height));
        EXPECT_GE(x0, safe.x);
        EXPECT_GE(y0, safe.y);
        EXPECT_LE(x1, safe.x + safe.width);
        EXPECT_LT(y1, hud);
        // The top bar is 250 reference units under the safe area's top edge.
        float scale = std::min(s.width / 720.0f, s.height / 1280.0f);
        EXPECT_NEAR(hud, safe.y + safe.height - 250 * scale, 1.0f);
        // The live screen's layout and the sizes a level played alone frames by agree.
        EXPECT_NEAR(GameScreen::PlayArea().hudBottom, hud, 0.5f);
        // Framed, not just inside: the arena fills the free width or the free height.
        float freeWidth = safe.width, freeHeight = hud - safe.y;
        EXPECT_TRUE((x1 - x0) > 0.85f * freeWidth || (y1 - y0) > 0.85f * freeHeight)
            << x0 << " " << y0 << " " << x1 << " " << y1;
        // The cannon stands in the middle, inside the arena.
        EXPECT_NEAR(cx, safe.x + safe.width / 2, 2.0f);
        EXPECT_GT(cy, y0);
        EXPECT_LT(cy, y1);
        StopGame();
        Screen::ClearSafeArea();
    }
}

TEST_F(FramingFlow, TheAimFollowsTheFingerAndATapAloneFiresNothing) {
    StartToLevel(720, 1280);
    if (HasFatalFailure()) return;
    Cannon* cannon = CurrentLevel()->cannon.Get();
    ASSERT_NE(cannon, nullptr);
    Json created = Last("level_created");
    const Vector2 at(created["cannon_px"][0], created["cannon_px"][1]);

    // Finger offsets from the cannon's screen point -> heading of the line of fire. The reach is
    // 75 degrees to each side, scaled by the finger's sideways share seen from 200 pixels below
    // the cannon.
    struct Row {
        float dx, dy, heading;
    };
    const Row rows[] = {
        {0, 400, 0},
        {0, 900, 0},
        {300, 400, 75 * 300 / std::sqrt(300.0f * 300 + 600 * 600)},
        {-300, 400, -75 * 300 / std::sqrt(300.0f * 300 + 600 * 600)},
        {340, -150, 75 * 340 / std::sqrt(340.0f * 340 + 50 * 50)},
        {-340, -150, -75 * 340 / std::sqrt(340.0f * 340 + 50 * 50)},
    };
    PointerInput::Press(Vector2(at.x, at.y + 300));
    engine->Step();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
        PointerInput::Move(Vector2(at.x + row.dx, at.y + row.dy));
        engine->Step();
        EXPECT_NEAR(Heading(-cannon->RootTransform()->Right()), row.heading, 0.1f);
        // The preview starts along the same line.
        ASSERT_GE(cannon->trajectoryObjects.size(), 2u);
        Vector3 first = cannon->trajectoryObjects[0]->Position(), second = cannon->trajectoryObjects[1]->Position();
        EXPECT_NEAR(Heading(second - first), row.heading, 0.5f);
    }
    // Released to the left: the burst flies where the cannon pointed.
    PointerInput::Move(Vector2(at.x - 300, at.y + 400));
    engine->Step();
    PointerInput::Release(Vector2(at.x - 300, at.y + 400));
    engine->Step();
    ASSERT_TRUE(Run([&] { return CountOf("shot") > 0; }, 2));
    Json shot = Last("shot");
    Vector3 direction(shot["direction"][0], shot["direction"][1], shot["direction"][2]);
    EXPECT_NEAR(Heading(direction), rows[3].heading, 0.1f);

    // Once the burst and the step are over, a tap fires nothing.
    ASSERT_TRUE(Run([&] { return !CurrentLevel()->IsBusy() && InputEnabled(); }, 30));
    int shots = CountOf("shot");
    PointerInput::Press(Vector2(at.x, at.y + 400));
    engine->Step();
    PointerInput::Release(Vector2(at.x, at.y + 400));
    Run([] { return false; }, 1);
    EXPECT_EQ(CountOf("shot"), shots);
    EXPECT_EQ(CountOf("tap_ignored"), 1);
    EXPECT_FALSE(CurrentLevel()->IsBusy());
}
}  // namespace
