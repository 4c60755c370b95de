// The live preview inside the whole game, headless: the shop popup opened by the game screen's
// shop button and driven by clicks on object paths, with the shipped catalogue and content.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/GameHarness.h"
#include "content/MainScene.h"
#include "content/ManagerTemplates.h"
#include "gameplay/Level.h"
#include "platform/analytics/AnalyticsServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "screens/GameScreen.h"
#include "screens/WinScreen.h"
#include "shop/PlayerSkinManager.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopItemBase.h"
#include "shop/preview/ShopScreenScene.h"
#include "shop/preview/UiCannon.h"
#include "shop/preview/UiCannonSettings.h"
#include "shop/preview/UIShopPreview.h"
#include "shop/ui/ShopPopup.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenTab.h"
#include "shop/ui/ShopScreenTabButton.h"
#include "ui/FadeTransition.h"
#include "ui/UIProgressBar.h"
#include "ui/UIAnimatedButtonWrapper.h"
#include "ui/UiManager.h"

namespace {

// Fixture for the preview in the running game. SetUp starts the game and hands over to a test only
// when a level exists, input is accepted and no fade is running. The tests then click GameObjects
// as a player would and judge the outcome from the preview scenes at the root, the trace lines and
// the log. The helpers look everything up afresh on each call, so they can be polled while popups
// open and close.
class ShopPreviewFlow : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        StartGame(5);
        // A fatal assertion inside StartGame leaves only that function, so it has to be checked
        // here. Otherwise the wait below would run on a game that did not start.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine->RunUntil([&] { return Level() && Input() && !Fading(); }, 10));
    }

    ::Level* Level() { return CurrentLevel(); }
    static bool Input() { return InputEnabled(); }
    // Gives null when there is no UiManager, when the popup is not active, or when the screen has
    // another type. That lets the same call serve as the condition for waiting until the shop is
    // open and until it is closed.
    ShopPopup* Shop() {
        BaseScreen* s = nullptr;
        UiManager* ui = UiManager::InstanceIfExist();
        if (!ui || !ui->TryGetActiveScreen(UiScreenType::ShopPopup, s)) return nullptr;
        return dynamic_cast<ShopPopup*>(s);
    }
    // Needs the game screen to be active and returns null if it is not. The checks in here are
    // EXPECTs, which do not stop the caller, so tests assert the returned pointer before using it.
    ShopPopup* OpenShop() {
        BaseScreen* s = nullptr;
        if (!UiManager::Instance()->TryGetActiveScreen(UiScreenType::GameScreen, s)) return nullptr;
        GameScreen* game = dynamic_cast<GameScreen*>(s);
        EXPECT_EQ(Click(game->shopButton->GetGameObject()), "clicked");
        EXPECT_TRUE(engine->RunUntil([&] { return Shop() && Input(); }, 3));
        // The preview scene is built in a frame after it is asked for, so the popup being active
        // is not enough. The extra half second lets that build finish before a test looks at the
        // stage.
        engine->RunSeconds(0.5);
        return Shop();
    }
    // Counts trace lines, not occurrences. The closing quote is part of the key, so asking for
    // shop_preview does not also count shop_preview_open_effect. The count covers all the lines in
    // the trace, so a test that wants a difference must note the earlier value.
    int Count(const char* event) const {
        int n = 0;
        std::string key = std::string("\"ev\":\"") + event + "\"";
        for (const std::string& line : trace->lines) n += line.find(key) != std::string::npos ? 1 : 0;
        return n;
    }
    // Only root objects are searched, because the preview scene is not a child of the popup.
    // Objects already being destroyed are left out, so a stage that was just replaced does not
    // count beside its successor.
    static std::vector<ShopScreenScene*> LiveScenes() {
        std::vector<GameObject*> roots;
        Scene::Current()->Roots(roots);
        std::vector<ShopScreenScene*> live;
        for (GameObject* root : roots)
            if (!root->IsDestroying())
                if (ShopScreenScene* s = root->GetComponent<ShopScreenScene>()) live.push_back(s);
        return live;
    }
    // A missing scene and a scene without a model both give an empty string, so the result can be
    // compared with a template name without null checks.
    static std::string ModelOf(ShopScreenScene* scene) {
        GameObject* model = scene && scene->currentObject ? scene->currentObject.Get() : nullptr;
        return model ? model->Name() : std::string();
    }
    // Works only while the shop is open, as it goes through the popup's tabs. The search does not
    // stop at a match: with the same key in two cells the later one would be returned, and with no
    // match the result is null.
    ShopScreenCell* CellOf(const std::string& key) {
        ShopScreenCell* found = nullptr;
        for (ShopScreenTab* tab : Shop()->tabs)
            tab->ForEachCell([&](ShopScreenCell* c) {
                if (c->ShopItem && c->ShopItem->contentKey == key) found = c;
            });
        return found;
    }
};

TEST_F(ShopPreviewFlow, TheShopShowsTheEquippedSkinLiveAndLeavesNothingWhenClosed) {
    // The starting point for the later count of one: a stage already present before the shop opens
    // would make that count meaningless.
    EXPECT_TRUE(LiveScenes().empty());
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    UIShopPreview* preview = shop->shopPreview;
    ASSERT_NE(preview, nullptr);
    // Opening asks for the first tab's preview several times in two frames: one scene is built.
    EXPECT_EQ(Count("shop_preview"), 1);
    std::vector<ShopScreenScene*> scenes = LiveScenes();
    ASSERT_EQ(scenes.size(), 1u);
    ShopScreenScene* scene = scenes[0];
    EXPECT_EQ(scene, preview->GetShopScreenScene());
    EXPECT_EQ(scene->ItemType(), ItemType::PlayerSkin);
    EXPECT_EQ(ModelOf(scene), "Cannon");  // the default skin's model
    // Far from the level, seen only by its own camera, drawn at twice the image's size.
    EXPECT_GT(glm::length(scene->GetTransform()->Position() - Level()->GetTransform()->Position()), 1000.0f);
    Camera* cam = scene->CurrentCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->isMain);
    EXPECT_NE(Camera::Main(), cam);
    Vector2 rect = preview->rectTransform->Size();
    ASSERT_TRUE(preview->CurrentRenderTexture());
    // The width is cut to a whole number before it is doubled, the same order the preview uses. A
    // width of 300.7 gives 600 this way, while doubling first would give 601.
    EXPECT_EQ(preview->CurrentRenderTexture()->Width(), 2 * static_cast<int>(rect.x));
    EXPECT_EQ(preview->CurrentRenderTexture()->Height(), 2 * static_cast<int>(rect.y));
    EXPECT_EQ(cam->targetTexture, preview->CurrentRenderTexture().get());
    EXPECT_EQ(preview->rawImage->renderTarget, cam->targetTexture);
    EXPECT_TRUE(preview->rawImage->GetGameObject()->ActiveInHierarchy());
    // The stage turns.
    Quaternion before = scene->objectTransform->Rotation();
    engine->RunSeconds(0.5);
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // its sign is dropped because q and -q are the same rotation. Below 0.9999 means the stage
    // turned by more than about 1.6 degrees.
    EXPECT_LT(std::abs(glm::dot(before, scene->objectTransform->Rotation())), 0.9999f);

    // Held weakly so that the test does not keep the target alive itself; with a shared pointer
    // the expired check after closing could not succeed.
    std::weak_ptr<RenderTexture> target = preview->CurrentRenderTexture();
    EXPECT_EQ(Click(shop->backButton->GetGameObject()), "clicked");
    ASSERT_TRUE(engine->RunUntil([&] { return !Shop() && Input(); }, 3));
    // One more frame after the popup is gone, so that what the closing set in motion can finish
    // before leftovers are looked for.
    engine->Step();
    EXPECT_TRUE(LiveScenes().empty());
    EXPECT_TRUE(target.expired());
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

// Two signs together tell a swap from a rebuild: the address of the scene and the number of
// shop_preview trace lines. A swap leaves both as they were, a rebuild changes the address and
// adds one line.
TEST_F(ShopPreviewFlow, TabsAndEquippingRebuildOrSwapAndAPurchasePlaysTheOpenEffect) {
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    UIShopPreview* preview = shop->shopPreview;
    ShopScreenScene* first = preview->GetShopScreenScene();
    ASSERT_NE(first, nullptr);
    int built = Count("shop_preview");

    // The coins tab has no stage of its own: the skin stays on show.
    ASSERT_GE(shop->tabButtons.size(), 2u);
    EXPECT_EQ(Click(shop->tabButtons[1]->GetGameObject()), "clicked");
    engine->RunSeconds(0.3);
    EXPECT_EQ(preview->GetShopScreenScene(), first);
    EXPECT_EQ(Count("shop_preview"), built);
    // Back on the skins tab: the stage is built anew for it.
    EXPECT_EQ(Click(shop->tabButtons[0]->GetGameObject()), "clicked");
    engine->RunSeconds(0.3);
    ShopScreenScene* second = preview->GetShopScreenScene();
    ASSERT_NE(second, nullptr);
    // The first scene may be gone by now, so its pointer is only compared here and must not be
    // followed.
    EXPECT_NE(second, first);
    EXPECT_EQ(Count("shop_preview"), built + 1);
    EXPECT_EQ(LiveScenes().size(), 1u);

    // A roulette win: the skin won is equipped, stands on the same stage, and the sparks fly.
    ShopScreenTab* skins = shop->tabs[0];
    ParticleSystem* sparks = second->openPenEffect.Get();
    ASSERT_NE(sparks, nullptr);
    EXPECT_FALSE(sparks->IsPlaying());
    // The balance is set high so that the roulette can be paid for, and frames are run before the
    // click so the shop can take up the new amount.
    StatisticsManager::Instance()->CoinsCount() = 100000;
    engine->RunSeconds(0.2);
    EXPECT_EQ(Click(skins->activeRouletteButton->GetGameObject()), "clicked");
    // Input being accepted again is taken as the end of the roulette; the step after it gives the
    // effect a frame to emit particles.
    ASSERT_TRUE(engine->RunUntil([&] { return Input(); }, 10));
    engine->Step();
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_GT(sparks->ParticleCount(), 0);
    EXPECT_EQ(Count("shop_preview_open_effect"), 1);
    std::string key;
    StatisticsManager::Instance()->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key);
    EXPECT_NE(key, "1001");
    EXPECT_EQ(preview->GetShopScreenScene(), second);
    ShopItemBase* won = CellOf(key)->ShopItem;
    // Which skin the roulette gives is not fixed in the test, so the expected model name is read
    // from the item that was won.
    EXPECT_EQ(ModelOf(second), won->PreviewTemplate().name);

    // Tapping the default skin's cell swaps the model back, still on the same stage.
    EXPECT_EQ(Click(CellOf("1001")->GetGameObject()), "clicked");
    EXPECT_EQ(ModelOf(preview->GetShopScreenScene()), "Cannon");
    EXPECT_EQ(preview->GetShopScreenScene(), second);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(ShopPreviewFlow, TheWinPopupDrawsTheSkinInProgressFillingUp) {
    // Taken before the win, so the expected pictures belong to the skin that was in progress while
    // the level was played.
    PlayerSkinShopItem* skin = PlayerSkinManager::Instance()->GetPlayerSkinShopItem();
    ASSERT_NE(skin, nullptr);
    const UiCannonSettings* pictures = UiCannonSettings::Get(skin->UiCannonSettingsName());
    ASSERT_NE(pictures, nullptr);
    Level()->Win();
    WinScreen* win = nullptr;
    // The condition also stores the screen it finds in win, so once this assertion holds the
    // pointer can be used without another check.
    ASSERT_TRUE(engine->RunUntil(
        [&] {
            BaseScreen* s = nullptr;
            if (UiManager::Instance()->TryGetActiveScreen(UiScreenType::WinPopup, s)) win = dynamic_cast<WinScreen*>(s);
            return win != nullptr;
        },
        5));
    UiCannon* cannon = win->uiCannon.Get();
    ASSERT_NE(cannon, nullptr);
    EXPECT_TRUE(cannon->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(cannon->cannonBase->sprite, pictures->CannonBase());
    EXPECT_EQ(cannon->cannonShape->sprite, pictures->CannonShape());
    EXPECT_EQ(cannon->cannonBackShape->sprite, pictures->CannonBackShape());
    // The shape fills from the bottom as the bar runs up to the chunk's share of the skin.
    ASSERT_NE(cannon->ProgressBar(), nullptr);
    Image* shape = cannon->cannonShape.Get();
    EXPECT_EQ(cannon->ProgressBar()->ProgressBarImage(), shape);
    EXPECT_EQ(shape->type, Image::Type::Filled);
    EXPECT_EQ(shape->fillMethod, Image::FillMethod::Vertical);
    // Read as soon as the popup is found. Running more frames before this check would let the bar
    // start and the amount leave zero.
    EXPECT_FLOAT_EQ(shape->FillAmount(), 0.0f);
    ASSERT_TRUE(engine->RunUntil([&] { return win->progressText->GetText() == "20%"; }, 5));  // 1 of 5
    // One chunk of five is 1 / 5 = 0.2. The text shows whole percents and the fill is a fraction,
    // so the two need not meet exactly in the same frame, hence the tolerance.
    EXPECT_NEAR(shape->FillAmount(), 0.2f, 0.02f);
    EXPECT_EQ(log->Count(LogLevel::Warning, "UiCannonSettings"), 0);
}

}  // namespace
