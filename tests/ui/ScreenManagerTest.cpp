// The screen manager: the loader at creation, fades, show types, input blocking, callbacks.
#include "platform/core/StaticState.h"
#include "platform/time/Time.h"
#include "ui/FadeTransition.h"
#include "UiTestSupport.h"

namespace {
using T = UiScreenType;
using S = SceneShowType;
}  // namespace

// The test loader has no tweens, so its show and shown events are both traced while the manager is
// being created, and input is already on before any frame runs.
TEST_F(ScreenFixture, LoaderOpensAtOnceWhenTheManagerIsCreated) {
    EXPECT_EQ(LiveTypes(), std::vector<T>({T::LoaderScreen}));
    EXPECT_TRUE(manager->IsEnableInput());
    EXPECT_EQ(SortingOrder(T::LoaderScreen), 1);
    auto screens = TraceOf(trace, "screen");
    ASSERT_GE(screens.size(), 2u);
    EXPECT_NE(screens[0].find("\"type\":\"LoaderScreen\",\"phase\":\"show\""), std::string::npos);
    EXPECT_NE(screens[1].find("\"phase\":\"shown\""), std::string::npos);
    EXPECT_FALSE(PointerInput::MultiTouchEnabled());
}

TEST_F(ScreenFixture, FadeBlackOpensTheScreenWhenTheScreenIsBlack) {
    FadeTransition* fade = manager->fadeTransition.Get();
    // With one second per half, the screen should open at about 1.0 s and the fade should end at
    // about 2.0 s. The checks below are timed around those two points.
    fade->duration = 1;  // each half of the fade, whatever the content chose
    Show(T::GameScreen, S::Single, UiTransitionType::FadeBlack);
    EXPECT_TRUE(fade->canvas->Enabled());
    engine.RunSeconds(0.5);
    EXPECT_EQ(LiveTypes(), std::vector<T>({T::LoaderScreen}));  // still fading to black
    EXPECT_GT(fade->image->color.a, 0.2f);
    // Half a second has already run, so the screen is due about 0.5 s into this wait; the 1.0 s
    // limit only bounds a failure.
    ASSERT_TRUE(engine.RunUntil([&] { return Live(T::GameScreen) != nullptr; }, 1.0));
    double openedAt = Time::UnscaledTime();
    EXPECT_NEAR(openedAt, 1.0, 0.05);
    EXPECT_EQ(LiveTypes(), std::vector<T>({T::GameScreen}));
    EXPECT_EQ(SortingOrder(T::GameScreen), 1);
    EXPECT_FALSE(manager->IsEnableInput());  // the new screen animates in
    EXPECT_GT(fade->canvas->sortingOrder, SortingOrder(T::GameScreen));
    // This covers the second half of the fade (1 s) as well as the new screen's 0.3 s show, so
    // both the overlay and the input block must be gone.
    engine.RunSeconds(1.1);
    EXPECT_FALSE(fade->canvas->Enabled());
    EXPECT_FLOAT_EQ(fade->image->color.a, 0);
    EXPECT_TRUE(manager->IsEnableInput());
}

TEST_F(ScreenFixture, ShowTypesCloseTheGroupsAboveThem) {
    struct Case {
        T open;
        S show;
        std::vector<T> after;
        int newOrder;
    };
    // Single leaves just the new screen. SinglePopup keeps the game screen but closes the popup
    // and the additive screen. Additive keeps the popup and closes only the earlier additive
    // screen. The new screen's sorting order equals its position in the remaining list, counted
    // from 1.
    const Case cases[] = {
        {T::GameScreen, S::Single, {T::GameScreen}, 1},
        {T::ShopPopup, S::SinglePopup, {T::GameScreen, T::ShopPopup}, 2},
        {T::LosePopup, S::Additive, {T::GameScreen, T::WinPopup, T::LosePopup}, 3},
    };
    for (const Case& c : cases) {
        // The game screen, a popup over it and the cheat screen on top.
        Show(T::GameScreen, S::Single);
        Show(T::WinPopup, S::SinglePopup);
        Show(T::CheatScreen, S::Additive);
        engine.RunSeconds(0.5);
        ASSERT_EQ(LiveTypes(), std::vector<T>({T::GameScreen, T::WinPopup, T::CheatScreen}));
        // The result is checked before another frame runs: a closed screen must drop out of the
        // live list within the call, even though its object may still exist until the frame ends.
        Show(c.open, c.show);
        EXPECT_EQ(LiveTypes(), c.after) << ToString(c.open);
        EXPECT_EQ(SortingOrder(c.open), c.newOrder) << ToString(c.open);
        engine.RunSeconds(0.5);
    }
    // The closed screens are gone from the scene at the end of their frame.
    engine.Step();
    std::vector<GameObject*> found;
    EXPECT_EQ(GameObject::Find("CheatScreen"), nullptr);
}

// CheatScreen is registered with zero show and hide times, so it has no tween to wait for, and
// both callbacks have run by the time Show returns.
TEST_F(ScreenFixture, ScreenWithoutAnimationsRunsItsCallbacksInsideTheCall) {
    std::vector<std::string> order;
    UiManager::OnScreenStartShow.Subscribe([&](UiScreenType) { order.push_back("start"); });
    UiControlCallbacksInfo callbacks;
    callbacks.beforeShowCallback.Add(
        [&](UiControl*) { order.push_back(manager->IsEnableInput() ? "before(input on)" : "before(input off)"); });
    callbacks.afterShowCallback.Add(
        [&](UiControl*) { order.push_back(manager->IsEnableInput() ? "after(input on)" : "after(input off)"); });
    Show(T::CheatScreen, S::Additive, UiTransitionType::None, callbacks);
    // The caller's callables run before the manager's: input is blocked after "before" and
    // unblocked after "after".
    EXPECT_EQ(order, std::vector<std::string>({"start", "before(input on)", "after(input off)"}));
    EXPECT_TRUE(manager->IsEnableInput());
}

// Input is blocked per sender: the event system comes back only when the last blocking sender has
// released it. Here the screen's own block ends after 0.3 s, while the level's lasts until
// SetInput(true, level).
TEST_F(ScreenFixture, InputStaysOffWhileAnySenderBlocks) {
    EventSystem* es = manager->eventSystem.Get();
    Show(T::GameScreen, S::Single);  // 0.3 s show
    EXPECT_FALSE(es->Enabled());
    GameObject* level = GameObject::Create("Level");
    manager->SetInput(false, level);  // gameplay blocks during a burst
    engine.RunSeconds(0.6);
    EXPECT_FALSE(manager->IsEnableInput());  // the screen finished, the level still blocks
    manager->SetInput(true, level);
    EXPECT_TRUE(es->Enabled());
    manager->SetInput(true, level);  // a sender that does not block changes nothing
    EXPECT_TRUE(manager->IsEnableInput());

    auto inputs = TraceOf(trace, "input");
    ASSERT_FALSE(inputs.empty());
    EXPECT_NE(inputs.back().find("\"enabled\":true"), std::string::npos);
}

// A destroyed sender can't release its own block, so the manager has to drop it. Otherwise input
// would stay off for good. The final count of 0 shows that no entry is left behind, which the
// enabled flag alone would not tell.
TEST_F(ScreenFixture, DestroyedSendersStopBlocking) {
    // A sender destroyed while it blocks (a level closed mid-burst).
    GameObject* level = GameObject::Create("Level");
    manager->SetInput(false, level);
    Destroy(level);
    engine.RunFrames(2);
    EXPECT_TRUE(manager->IsEnableInput());

    // A screen destroyed in the middle of its show animation.
    Show(T::GameScreen, S::Single);
    EXPECT_FALSE(manager->IsEnableInput());
    Destroy(Live(T::GameScreen)->GetGameObject());
    engine.RunFrames(2);
    EXPECT_TRUE(manager->IsEnableInput());
    EXPECT_EQ(manager->InputSenderCount(), 0);
}

TEST_F(ScreenFixture, PopupCloseButtonHidesAndDestroysIt) {
    Show(T::GameScreen, S::Single);
    Show(T::WinPopup, S::SinglePopup);
    engine.RunSeconds(0.5);
    ASSERT_NE(Live(T::WinPopup), nullptr);
    // The click goes through the object path, so it depends on the manager's hierarchy and on the
    // node name "Close" given by RegisterTestScreen. The popup hides for 0.2 s, so input is still
    // off one frame later and back on after the 0.4 s run.
    PointerInput::Click("UiManager/Screens/WinPopup/Close");
    engine.Step();
    EXPECT_FALSE(manager->IsEnableInput());  // hiding
    engine.RunSeconds(0.4);
    EXPECT_EQ(LiveTypes(), std::vector<T>({T::GameScreen}));
    EXPECT_TRUE(manager->IsEnableInput());
    auto screens = TraceOf(trace, "screen");
    // The size check must stop the test here, because size() is unsigned and size() - 3 would wrap
    // around on a shorter list. The last three events are then hide, hidden and destroyed, in that
    // order.
    ASSERT_GE(screens.size(), 3u);
    EXPECT_NE(screens[screens.size() - 3].find("\"type\":\"WinPopup\",\"phase\":\"hide\""), std::string::npos);
    EXPECT_NE(screens[screens.size() - 2].find("\"phase\":\"hidden\""), std::string::npos);
    EXPECT_NE(screens.back().find("\"phase\":\"destroyed\""), std::string::npos);
}

TEST_F(ScreenFixture, UnknownScreensStillCloseAndEndTheTransition) {
    // The pointer starts as a non-null dummy that is never dereferenced, so reading null
    // afterwards proves that a failed lookup clears the output.
    BaseScreen* found = reinterpret_cast<BaseScreen*>(1);
    EXPECT_FALSE(manager->TryGetActiveScreen(T::MainMenu, found));
    EXPECT_EQ(found, nullptr);
    // The loader is closed although nothing can take its place, so the live list ends up empty.
    Show(T::MainMenu, S::Single);  // listed, but no template is registered
    EXPECT_TRUE(LiveTypes().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "no template 'MainMenu'"), 1);
    Show(T::MainMenu, S::Single);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no template 'MainMenu'"), 1);  // said once
}

TEST_F(ScreenFixture, ConversionsUseTheUiCamera) {
    Camera* cam = manager->UiCamera();
    ASSERT_NE(cam, nullptr);
    // The point goes to world space and back at depth 5 and must return to the same pixel. On the
    // fixture's 720x1280 screen, viewport y 0.25 is 0.25 × 1280 = 320 pixels.
    Vector3 world = UiManager::ScreenToWorldPoint({360, 640, 5});
    Vector3 back = UiManager::WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 360, 1e-2f);
    EXPECT_NEAR(back.y, 640, 1e-2f);
    Vector3 vp = UiManager::ScreenToViewportPoint({720, 1280, 0});
    EXPECT_NEAR(vp.x, 1, 1e-5f);
    EXPECT_NEAR(UiManager::ViewportToScreenPoint({0.5f, 0.25f, 0}).y, 320, 1e-3f);
}
