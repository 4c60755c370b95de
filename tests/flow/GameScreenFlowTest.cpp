// What the player sees on the game screen and its popups, headless at two screen shapes: the
// hint and the combo panel keep clear of the cannon and of the rows being hit, block numbers
// read on every face, the progress bar starts empty, texts fit their boxes, popups draw above
// the game screen, and a non-stop level says what it does.
#include <cmath>
#include <string>
#include <vector>

#include "content/GameplayLooks.h"
#include "content/LevelData.h"
#include "core/GameManager.h"
#include "gameplay/Cannon.h"
#include "gameplay/CubeObject.h"
#include "platform/assets/Json.h"
#include "platform/core/Screen.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "screens/GameScreen.h"
#include "screens/PauseScreen.h"
#include "support/GameHarness.h"
#include "ui/UIProgressBar.h"

// The 3D labels' header clashes with the UI's text header; these read them elsewhere.
float BlockLabelOutline(CubeObject* cube);
std::string BallLabel(Cannon* cannon);

namespace {
// WCAG relative luminance and contrast ratio.
float Luminance(const Color& c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(const Color& a, const Color& b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// A rectangle in screen pixels.
struct Box {
    float x0, y0, x1, y1;
};

class GameScreenFlow : public GameHarness {
protected:
    void StartToLevel(int width, int height) {
        StartGame(3, width, height);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Run([&] { return CurrentLevel() && Game() && InputEnabled() && !Fading(); }, 10));
    }
    GameScreen* Game() { return Screen<GameScreen>(UiScreenType::GameScreen); }
    static Box PixelsOf(RectTransform* rt) {
        Vector3 c[4];
        rt->GetWorldCorners(c);
        Canvas* canvas = Canvas::Of(rt);
        Vector2 a = canvas->WorldToScreen(c[0]), b = canvas->WorldToScreen(c[2]);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    static RectTransform* RectAt(BaseScreen* screen, const std::string& path) {
        Transform* t = screen->GetTransform()->Find(path);
        return t ? t->GetGameObject()->GetComponent<RectTransform>() : nullptr;
    }
    // The label's text, drawn at its resolved size, fits its rectangle, and the rectangle lies
    // inside its parent's with `margin` canvas units all round.
    void ExpectFits(BaseScreen* screen, const std::string& path, float margin) {
        SCOPED_TRACE(path);
        RectTransform* rt = RectAt(screen, path);
        ASSERT_NE(rt, nullptr);
        Text* text = rt->GetGameObject()->GetComponent<Text>();
        ASSERT_NE(text, nullptr);
        Vector2 size = text->Measure(text->ResolvedFontSize());
        EXPECT_LE(size.x, rt->Size().x + 0.5f) << text->GetText();
        EXPECT_LE(size.y, rt->Size().y + 0.5f) << text->GetText();
        RectTransform* parent = rt->ParentRectTransform();
        ASSERT_NE(parent, nullptr);
        // In the parent's own units, whatever the popup's show animation scales.
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        Vector3 a = parent->GetTransform()->InverseTransformPoint(corners[0]);
        Vector3 b = parent->GetTransform()->InverseTransformPoint(corners[2]);
        ::Rect outer = parent->Rect();
        EXPECT_GE(std::min(a.x, b.x) - outer.x, margin - 0.5f);
        EXPECT_GE(outer.x + outer.width - std::max(a.x, b.x), margin - 0.5f);
    }
};

TEST_F(GameScreenFlow, HintComboAndNumbersKeepClearAndReadOnEveryShape) {
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
        StartToLevel(w, h);
        if (HasFatalFailure()) return;
        GameScreen* game = Game();
        Level* level = CurrentLevel();
        Camera* camera = GameManager::Instance()->GameCamera();
        ASSERT_NE(camera, nullptr);
        Vector3 cannon = camera->WorldToScreenPoint(level->cannon->RootTransform()->Position());

        // The hint stands above the cannon and its ball label.
        Box hint = PixelsOf(RectAt(game, "SafeArea/Hint/Text"));
        EXPECT_GT(hint.y0, cannon.y + 40) << hint.y0 << " over a cannon at " << cannon.y;
        EXPECT_EQ(game->minihelpText->GetText(), GameScreen::AimHint);

        // The combo panel lies below the death line on the screen, where nothing is hit.
        Transform* deathLine = level->GetTransform()->Find("DeathLine");
        ASSERT_NE(deathLine, nullptr);
        float deathY = camera->WorldToScreenPoint(deathLine->Position()).y;
        Box combo = PixelsOf(RectAt(game, "SafeArea/Score"));
        EXPECT_LT(combo.y1, deathY);
        EXPECT_GE(combo.y0, 0);
        // And clear of the cannon.
        EXPECT_TRUE(combo.x1 < cannon.x - 60 || combo.x0 > cannon.x + 60);

        // The level's progress bar starts empty.
        EXPECT_FLOAT_EQ(game->uiProgressBar->progressBar->FillAmount(), 0);

        // Every block's number reads on its face: contrast 4.5 or a dark ring around it.
        GameplayLooks* looks = GameplayLooks::Instance();
        for (CubeType type : {CubeType::Small, CubeType::Medium, CubeType::Large, CubeType::Extra}) {
            float plain = Contrast(looks->labelColor, looks->Block(type).color);
            float ringed = Contrast(looks->labelColor, looks->labelOutlineColor);
            EXPECT_TRUE(plain >= 4.5f || (looks->labelOutlineWidth > 0 && ringed >= 4.5f)) << ToString(type);
        }
        for (const Ref<CubeObject>& cube : level->cubeObjects) EXPECT_GT(BlockLabelOutline(cube.Get()), 0);
        StopGame();
    }
}

TEST_F(GameScreenFlow, PopupTextsFitTheirBoxesAndPopupsDrawAboveTheGameScreen) {
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
        StartToLevel(w, h);
        if (HasFatalFailure()) return;
        Transform* screens = UiManager::Instance()->screenTransform.Get();
        for (const char* name : {"WinPopup", "LosePopup", "CompleteGamePopup", "PausePopup"}) {
            SCOPED_TRACE(name);
            GameObject* popup = Instantiate(TemplateRef(name), screens);
            ASSERT_NE(popup, nullptr);
            BaseScreen* screen = popup->GetComponent<BaseScreen>();
            ExpectFits(screen, "Window/Ribbon/Title", 16);
            if (std::string(name) == "WinPopup") {
                screen->GetTransform()
                    ->Find("Window/Reward/Value")
                    ->GetGameObject()
                    ->GetComponent<Text>()
                    ->SetText("+12500");
                ExpectFits(screen, "Window/Reward/Value", 16);
                // The amount starts right of its coin.
                Box coin = PixelsOf(RectAt(screen, "Window/Reward/Coin"));
                Box value = PixelsOf(RectAt(screen, "Window/Reward/Value"));
                EXPECT_GT(value.x0, coin.x1);
            }
            if (std::string(name) == "LosePopup") {
                ExpectFits(screen, "Window/Text", 16);
                Box text = PixelsOf(RectAt(screen, "Window/Text"));
                Box replay = PixelsOf(RectAt(screen, "Window/Replay"));
                float scale = Canvas::Of(RectAt(screen, "Window/Text"))->ScaleFactor();
                EXPECT_GE(text.y0 - replay.y1, 24 * scale) << "the message sits on its button";
            }
            if (std::string(name) == "CompleteGamePopup") ExpectFits(screen, "Window/Text", 16);
            Destroy(popup);
            engine->Step();
        }

        // After a replay (a second game screen), a popup still draws above the game screen.
        Level* first = CurrentLevel();
        LevelsManager::Instance()->ReplayLevel();
        ASSERT_TRUE(Run([&] { return CurrentLevel() && CurrentLevel() != first && InputEnabled() && !Fading(); }, 10));
        engine->RunSeconds(0.5);
        EXPECT_EQ(Click(Game()->pauseButton->GetGameObject()), "clicked");
        ASSERT_TRUE(Run([&] { return Screen<PauseScreen>(UiScreenType::PausePopup) != nullptr; }, 2));
        EXPECT_GT(Screen<PauseScreen>(UiScreenType::PausePopup)->GetComponent<Canvas>()->sortingOrder,
                  Game()->GetComponent<Canvas>()->sortingOrder);
        StopGame();
    }
}

TEST_F(GameScreenFlow, ANonStopLevelSaysHoldToFireAndItsCannonFiresWithoutEnd) {
    StartToLevel(720, 1280);
    if (HasFatalFailure()) return;
    // The first non-stop level of the list.
    std::vector<std::string> files = ContentLevelFiles();
    int nonStop = -1;
    for (size_t i = 0; i < files.size() && nonStop < 0; ++i) {
        LevelData data;
        if (LoadContentLevel(files[i], data) && data.isNonStop) nonStop = static_cast<int>(i);
    }
    ASSERT_GE(nonStop, 0);
    Stats()->CurrentLevelNumber() = nonStop;
    Level* first = CurrentLevel();
    LevelsManager::Instance()->ReplayLevel();
    ASSERT_TRUE(Run([&] { return CurrentLevel() && CurrentLevel() != first && InputEnabled() && !Fading(); }, 10));
    ASSERT_TRUE(CurrentLevel()->IsNonStop());
    EXPECT_EQ(Game()->minihelpText->GetText(), GameScreen::NonStopHint);
    EXPECT_EQ(BallLabel(CurrentLevel()->cannon.Get()), Level::EndlessBallLabel);
}
}  // namespace

namespace {
// The screen turns from a 9:16 phone to a 19.5:9 one, then to a 3:4 tablet in the middle of a
// level: the camera is framed anew, the arena stays on the screen below the top bar and the aim
// reads the finger from the cannon's new place.
TEST_F(GameScreenFlow, AScreenThatChangesShapeMidLevelIsFramedAnew) {
    StartToLevel(720, 1280);
    if (HasFatalFailure()) return;
    struct Shape {
        int width, height;
    };
    for (Shape shape : {Shape{1080, 2340}, Shape{1536, 2048}}) {
        SCOPED_TRACE(shape.width);
        trace->lines.clear();
        ::Screen::SetSize(shape.width, shape.height);
        engine->RunSeconds(0.2);
        Json framed;
        for (const std::string& line : trace->lines) {
            if (line.find("\"level_reframed\"") != std::string::npos) {
                ASSERT_TRUE(ParseJson(line, framed));
            }
        }
        ASSERT_TRUE(framed.contains("arena_px")) << "no level_reframed event";
        const Json& a = framed["arena_px"];
        EXPECT_GE(a[0].get<float>(), 0);
        EXPECT_GE(a[1].get<float>(), 0);
        EXPECT_LE(a[2].get<float>(), float(shape.width));
        EXPECT_LE(a[3].get<float>(), framed["hud_bottom_px"].get<float>());
        const Json& c = framed["cannon_px"];
        Cannon* cannon = CurrentLevel()->cannon.Get();
        ASSERT_NE(cannon, nullptr);
        // Straight up from the cannon's new place is straight ahead.
        Vector3 ahead = cannon->ScreenPointForAngle((cannon->MINAngle() + cannon->MAXAngle()) / 2, 300);
        EXPECT_NEAR(ahead.x, c[0].get<float>(), 1.0f);
    }
}
}  // namespace
