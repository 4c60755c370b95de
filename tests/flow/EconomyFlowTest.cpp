// The economy in the whole game, headless, driven by clicks on object paths as an input script
// would: packs bought with rewarded placements (the local sponsored card, the null provider),
// skins bought with gems, the gem skip of a lost level, bonus-level gems, and a roulette run
// until its page is all collected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ads/RewardedVideo.h"
#include "platform/analytics/memory/MemoryAnalytics.h"
#include "platform/storage/sqlite/SqliteStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "progress/LevelChunkSettings.h"
#include "screens/GameScreen.h"
#include "screens/LoseScreen.h"
#include "screens/SponsoredCardScreen.h"
#include "screens/WinScreen.h"
#include "shop/EconomySettings.h"
#include "shop/ShopManager.h"
#include "shop/preview/UiCannon.h"
#include "shop/ui/ShopPopup.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenGroup.h"
#include "shop/ui/ShopScreenPage.h"
#include "shop/ui/ShopScreenTab.h"
#include "shop/ui/ShopScreenTabButton.h"
#include "support/GameHarness.h"
#include "tween/MTweenAnimation.h"
#include "ui/UICollectEffect.h"
#include "ui/UIValueCounter.h"
#include "ui/UIAnimatedButtonWrapper.h"

namespace {

// Plays the shop, the rewarded card and the win and lose popups through clicks on scene objects,
// then compares balances in Stats with the counters on screen, the save file and the analytics
// reports. SetUp leaves each test with a level on screen, input enabled and no fade running. The
// helpers look screens up afresh on each call, since popups come and go while the engine runs. The
// shop must be open before OpenTab, CellOf or ShopCounter is used, as they dereference it without
// a check. A usual test opens the shop, picks a tab, clicks a cell and lets engine time pass
// before checking the result.
class EconomyFlow : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        StartGame(23);
        // A failed ASSERT inside StartGame returns only from StartGame, so the failure is tested
        // here before the engine is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Run([&] { return CurrentLevel() && InputEnabled() && !Fading(); }, 10));
    }

    ShopPopup* Shop() { return Screen<ShopPopup>(UiScreenType::ShopPopup); }
    SponsoredCardScreen* Card() { return Screen<SponsoredCardScreen>(UiScreenType::SponsoredCard); }

    // ASSERT macros need a void function, so failures here are recorded with EXPECT and the caller
    // asserts that the result is not null.
    ShopPopup* OpenShop() {
        GameScreen* game = Screen<GameScreen>(UiScreenType::GameScreen);
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        EXPECT_EQ(Click(game->shopButton->GetGameObject()), "clicked");
        EXPECT_TRUE(Run([&] { return Shop() && InputEnabled(); }, 3));
        // The popup can exist before it has settled, so half a second more passes before callers
        // click inside it.
        engine->RunSeconds(0.5);
        return Shop();
    }
    // Clicks the button of the given type, lets the switch run, then finds the tab by the type it
    // now reports. Null means that no tab shows the type.
    ShopScreenTab* OpenTab(ItemType type) {
        ShopPopup* shop = Shop();
        for (ShopScreenTabButton* b : shop->tabButtons) {
            if (b->itemType == type) {
                EXPECT_EQ(Click(b->GetGameObject()), "clicked");
            }
        }
        engine->RunSeconds(0.5);
        for (ShopScreenTab* tab : shop->tabs)
            if (tab->CurrentItemType() == type) return tab;
        return nullptr;
    }
    // Searches all tabs, not just the open one, and skips cells that hold no item. An unknown key
    // gives null, which callers dereference, so the key must be in the shop's content.
    ShopScreenCell* CellOf(const std::string& key) {
        ShopScreenCell* found = nullptr;
        for (ShopScreenTab* tab : Shop()->tabs)
            tab->ForEachCell([&](ShopScreenCell* c) {
                if (c->ShopItem && c->ShopItem->contentKey == key) found = c;
            });
        return found;
    }
    // Counts only what went to the "facebook" provider, so an event sent to another one does not
    // raise the number.
    int Reports(const std::string& event) { return analytics->Count("facebook", event); }
    // An active object is not enough, because the button is animated by its scale: one at 0.5 is
    // still on its way in or out and counts as not shown.
    static bool Shown(UIAnimatedButtonWrapper* w) {
        return w && w->GetGameObject()->ActiveInHierarchy() && w->GetTransform()->LocalScale().x > 0.99f;
    }
    UIValueCounter* ShopCounter(const std::string& name) {
        std::vector<UIValueCounter*> counters;
        Shop()->GetGameObject()->GetComponentsInChildren<UIValueCounter>(counters, true);
        for (UIValueCounter* c : counters)
            if (c->GetGameObject()->Name() == name) return c;
        return nullptr;
    }
    // The coin balance in the save file as another reader finds it now.
    int StoredCoins() {
        // A second store is opened on the save while the game runs, so it sees what was committed
        // and not the balance held in memory.
        auto reader = SqliteStore::Open(save.string());
        // The same -1 stands for a store that does not open and for a missing key; no real balance
        // can match it.
        return reader ? reader->GetInt("coins_count", -1) : -1;
    }
    // A tab has several button groups, each with its own caption. The first group whose root is
    // active supplies the text, and the result is empty when no such group has a caption.
    static std::string CaptionOf(ShopScreenTab* tab) {
        for (const ShopScreenTab::ButtonGroupInfo& info : tab->buttonGroupInfos)
            if (info.groupRoot->ActiveSelf() && info.caption) return info.caption->GetText();
        return {};
    }
};

TEST_F(EconomyFlow, ACoinPackBoughtWithACompletedPlacementCreditsOnceWithTheFlight) {
    ASSERT_NE(OpenShop(), nullptr);
    ShopScreenTab* coins = OpenTab(ItemType::Coins);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(CaptionOf(coins), "Tap a pack and watch a short video for it!");
    // The balance is read rather than assumed, so the checks below hold for any starting amount.
    int before = Stats()->CoinsCount().Value();

    EXPECT_EQ(Click(CellOf("2001")->GetGameObject()), "clicked");
    ASSERT_TRUE(Run([&] { return Card() && InputEnabled(); }, 2));
    EXPECT_EQ(Reports("rewarded_video_shown"), 1);
    // A second tap meanwhile does not start a second placement (the card covers the shop).
    CellOf("2002")->OnClick();
    // The handler was called directly instead of through Click, so the count staying at 1 shows
    // that the shop itself refuses, not merely that the card is in the way.
    EXPECT_EQ(Reports("rewarded_video_shown"), 1);

    // Just long enough for the countdown to run out, as the label checked below confirms.
    engine->RunSeconds(5.1);
    SponsoredCardScreen* card = Card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->countdownLabel->GetText(), "Reward ready!");
    EXPECT_EQ(Click(card->claimButton->GetGameObject()), "clicked");
    EXPECT_EQ(Reports("rewarded_video_completed"), 1);
    // The pack is stored at once; the counters show it as its coins land, once.
    EXPECT_EQ(Stats()->CoinsCount().Value(), before + 250);
    // The save file must agree with memory while the coins are still flying; a balance written
    // only on landing would fail here.
    EXPECT_EQ(StoredCoins(), before + 250);
    UIValueCounter* shown = ShopCounter("Coins");
    ASSERT_NE(shown, nullptr);
    // The counter still shows the old value although the balance has moved: starting from 0, Stats
    // holds 250 while the counter reads 0.
    EXPECT_EQ(shown->prevValue, before);
    ASSERT_TRUE(Run([&] { return shown->prevValue != before; }, 5));
    // The first change seen must already be the full amount, so a counter that crept up coin by
    // coin would fail.
    EXPECT_EQ(shown->prevValue, before + 250);
    // Time for late coins to land: a second credit would show as before + 500.
    engine->RunSeconds(3);
    EXPECT_EQ(Stats()->CoinsCount().Value(), before + 250);
    EXPECT_EQ(shown->prevValue, before + 250);
    // The game screen has a counter of its own, apart from the shop's, and it must have caught up
    // too.
    EXPECT_EQ(Screen<GameScreen>(UiScreenType::GameScreen)->CoinsCounter()->prevValue, before + 250);
    EXPECT_EQ(Card(), nullptr);
    // A pack is never owned: not open, not selected, and it can be bought again.
    EXPECT_FALSE(CellOf("2001")->ShopItem->IsOpen());
    EXPECT_FALSE(CellOf("2001")->isSelected);
    EXPECT_TRUE(CellOf("2001")->selectButton->Interactable());
    EXPECT_EQ(Reports("rewarded_video_skipped"), 0);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

// The kill is imitated by copying the save in mid-flight and starting again from the copy, so
// nothing written by the orderly stop can help the result.
TEST_F(EconomyFlow, APackIsKeptOnceWhenTheGameIsKilledWhileItsCoinsFly) {
    ASSERT_NE(OpenShop(), nullptr);
    ASSERT_NE(OpenTab(ItemType::Coins), nullptr);
    int before = Stats()->CoinsCount().Value();
    EXPECT_EQ(Click(CellOf("2002")->GetGameObject()), "clicked");
    ASSERT_TRUE(Run([&] { return Card() && InputEnabled(); }, 2));
    engine->RunSeconds(5.1);
    EXPECT_EQ(Click(Card()->claimButton->GetGameObject()), "clicked");
    // Short enough that the coins have left but not landed; the FlyingCount check below guards
    // this timing.
    engine->RunSeconds(0.1);
    GameScreen* game = Screen<GameScreen>(UiScreenType::GameScreen);
    ASSERT_NE(game->coinsCollectEffect.Get(), nullptr);
    ASSERT_GT(game->coinsCollectEffect->FlyingCount(), 0);  // the coins are on their way
    // What a kill -9 leaves now: the save folder's files as they are (every commit is in them).
    std::filesystem::path killed = save.string() + "-killed";
    // A folder left by an earlier run must go first, because copy with default options throws when
    // a target file already exists.
    std::filesystem::remove_all(killed);
    std::filesystem::copy(save, killed);
    // The copy has to be taken before this stop, and the folders are swapped only after it, when
    // the game no longer runs on them.
    StopGame();
    // The old folder is removed first, since a rename onto a directory with files in it fails.
    std::filesystem::remove_all(save);
    std::filesystem::rename(killed, save);

    StartGame(23);
    ASSERT_TRUE(Run([&] { return CurrentLevel() && InputEnabled() && !Fading(); }, 10));
    // The balance was stored when the card was claimed, so the new run starts with all 1000 coins
    // although the flight never ended.
    EXPECT_EQ(Stats()->CoinsCount().Value(), before + 1000);
    EXPECT_EQ(Screen<GameScreen>(UiScreenType::GameScreen)->CoinsCounter()->prevValue, before + 1000);
    engine->RunSeconds(3);
    EXPECT_EQ(Stats()->CoinsCount().Value(), before + 1000);  // paid once
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(EconomyFlow, APlacementClosedBeforeItsCountdownEndsPaysNothing) {
    ASSERT_NE(OpenShop(), nullptr);
    OpenTab(ItemType::Gems);
    int gems = Stats()->GemsCount().Value();
    EXPECT_EQ(Click(CellOf("2102")->GetGameObject()), "clicked");
    ASSERT_TRUE(Run([&] { return Card() && InputEnabled(); }, 2));
    // Two seconds fall inside the countdown, so closing the card now counts as skipped.
    engine->RunSeconds(2);
    EXPECT_EQ(Click(Card()->closeButton->GetGameObject()), "clicked");
    ASSERT_TRUE(Run([&] { return Card() == nullptr; }, 2));
    // The balance is compared only after a further wait, so that a delayed payment would be caught
    // as well.
    engine->RunSeconds(3);
    EXPECT_EQ(Stats()->GemsCount().Value(), gems);
    EXPECT_EQ(Reports("rewarded_video_skipped"), 1);
    EXPECT_EQ(Reports("rewarded_video_completed"), 0);
    // The shop answers again: the next tap opens a new card.
    EXPECT_EQ(Click(CellOf("2101")->GetGameObject()), "clicked");
    EXPECT_TRUE(Run([&] { return Card() != nullptr; }, 2));
}

TEST_F(EconomyFlow, WithoutPlacementsThePackButtonsSaySoAndDoNothing) {
    // The provider is replaced before the shop opens, so the cells and badges are set up with no
    // placement to offer.
    RewardedVideo::UseNull();
    ASSERT_NE(OpenShop(), nullptr);
    // Nothing to buy on the pack tabs: no badge on their buttons.
    for (ShopScreenTabButton* b : Shop()->tabButtons) {
        // Skins are paid for with coins or gems, not placements, so their badge may rightly be
        // showing.
        if (b->itemType == ItemType::PlayerSkin) continue;
        EXPECT_EQ(b->badgeShowAnimation->CurrentState(), MTweenState::BeginState) << ToString(b->itemType);
    }
    ShopScreenTab* coins = OpenTab(ItemType::Coins);
    EXPECT_EQ(CaptionOf(coins), ShopScreenTab::VideosUnavailableText);
    int before = Stats()->CoinsCount().Value();
    for (const char* key : {"2001", "2003", "2002"}) {
        ShopScreenCell* cell = CellOf(key);
        EXPECT_TRUE(cell->videoUnavailable);
        EXPECT_FALSE(cell->selectButton->Interactable());
        // The strip under the pack says why.
        std::vector<Text*> texts;
        cell->GetGameObject()->GetComponentsInChildren<Text>(texts, true);
        bool says = false;
        for (Text* t : texts) says = says || t->GetText() == "NOT AVAILABLE";
        EXPECT_TRUE(says) << key;
        // The result of the click is ignored on purpose: what counts is that no card, no coins and
        // no report follow.
        Click(cell->GetGameObject());
    }
    engine->RunSeconds(1);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(Stats()->CoinsCount().Value(), before);
    EXPECT_EQ(Reports("rewarded_video_shown"), 0);
}

TEST_F(EconomyFlow, APremiumSkinIsWonWithGemsAndEquipped) {
    Stats()->GemsCount() = 100;
    ASSERT_NE(OpenShop(), nullptr);
    ShopScreenTab* skins = OpenTab(ItemType::PlayerSkin);
    // Two steps forward from the first page, index 0, lead to index 2, the page searched for the
    // won skin below.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Click(skins->nextPageButton->GetGameObject()), "clicked");
        engine->RunSeconds(0.8);
    }
    ASSERT_EQ(skins->groupNameLabel->GetText(), "Premium");
    EXPECT_EQ(CaptionOf(skins), "Spin with gems for a premium skin!");
    ASSERT_TRUE(Shown(skins->activeRouletteButton));
    int coins = Stats()->CoinsCount().Value();
    EXPECT_EQ(Click(skins->activeRouletteButton->GetGameObject()), "clicked");
    // Input stays blocked while the roulette runs, so its return marks the end of the spin.
    ASSERT_TRUE(Run([&] { return InputEnabled(); }, 10));
    // The first premium spin costs 30: 100 - 30 = 70. Coins must stay as they were.
    EXPECT_EQ(Stats()->GemsCount().Value(), 70);
    EXPECT_EQ(Stats()->CoinsCount().Value(), coins);
    int owned = 0;
    std::string won;
    for (ShopScreenCell* cell : skins->FindPage(2)->Cells)
        if (cell->ShopItem->IsOpen()) {
            ++owned;
            won = cell->ShopItem->contentKey;
        }
    // Exactly one open cell also proves that the page had none open before the spin.
    EXPECT_EQ(owned, 1);
    std::string equipped;
    Stats()->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, equipped);
    EXPECT_EQ(equipped, won);
    engine->RunSeconds(0.5);
    EXPECT_EQ(skins->rouletteCostLabels[0]->GetText(), "40");  // the next premium spin costs more
}

TEST_F(EconomyFlow, EveryRouletteOfAFullPageSpinsUntilItIsAllCollected) {
    // Enough for all eight spins, so that a lack of coins can't hide the button partway.
    Stats()->CoinsCount() = 100000;
    ASSERT_NE(OpenShop(), nullptr);
    ShopScreenTab* skins = OpenTab(ItemType::PlayerSkin);
    ShopScreenPage* page = skins->FindPage(0);
    std::vector<ShopScreenCell*> steps;
    // The page calls this at each highlight of the roulette, so the size of steps is the length of
    // a run. It is cleared before each spin.
    page->onRouletteStep = [&](ShopScreenCell* c) { steps.push_back(c); };
    // The page has nine cells and one is open at the start; locked is the number still closed
    // before the spin.
    for (int locked = 8; locked >= 1; --locked) {
        SCOPED_TRACE(locked);
        steps.clear();
        engine->RunSeconds(0.5);
        ASSERT_TRUE(Shown(skins->activeRouletteButton));
        EXPECT_EQ(Click(skins->activeRouletteButton->GetGameObject()), "clicked");
        ASSERT_TRUE(Run([&] { return InputEnabled(); }, 10));
        // Two or more candidates: the whole slowing run; the last one: a short highlight.
        const RouletteDesc& desc = page->rouletteDesc;
        // The run length depends on the closed cells left: 8 to 3 use selectedCount, 2 use
        // twoObjectsSelectedCount, and the last one gets 2 steps.
        size_t expected = locked > 2 ? desc.selectedCount : locked == 2 ? desc.twoObjectsSelectedCount : 2;
        EXPECT_EQ(steps.size(), expected);
        // A floor that doesn't depend on the settings, so a roulette configured with hardly any
        // steps fails even though it matches its own description.
        EXPECT_GE(steps.size(), locked >= 2 ? 10u : 2u);
        int open = 0;
        for (ShopScreenCell* cell : page->Cells) open += cell->ShopItem->IsOpen() ? 1 : 0;
        // Each spin opens one new cell and never repeats an owned one: with 8 locked, 9 - 8 + 1 =
        // 2 are open afterwards, and with 1 locked all 9 are.
        EXPECT_EQ(open, 9 - locked + 1);
    }
    engine->RunSeconds(0.5);
    EXPECT_FALSE(page->ContainsClosedItems());
    EXPECT_EQ(CaptionOf(skins), ShopScreenTab::AllCollectedText);
    // Both forms of the button must be gone, as a greyed one would still suggest that there is
    // something to win.
    EXPECT_FALSE(skins->activeRouletteButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(skins->inactiveRouletteButton->GetGameObject()->ActiveSelf());
    // The next page still has skins to win and says so.
    EXPECT_EQ(Click(skins->nextPageButton->GetGameObject()), "clicked");
    engine->RunSeconds(0.8);
    EXPECT_EQ(CaptionOf(skins), "Spin for a skin of this shelf!");
    EXPECT_TRUE(Shown(skins->activeRouletteButton));
}

TEST_F(EconomyFlow, TheGemSkipClearsALostLevelForGemsAndIsGreyWithoutThem) {
    int cost = EconomySettings::Instance()->gemSkipCost;
    // One gem short, then three to spare. The poor round comes first and ends in a replay, so the
    // second round loses the same level again.
    for (int gems : {cost - 1, cost + 3}) {
        SCOPED_TRACE(gems);
        Stats()->GemsCount() = gems;
        int level = Stats()->CurrentLevelNumber().Value();
        CurrentLevel()->Lose();
        ASSERT_TRUE(Run([&] { return Screen<LoseScreen>(UiScreenType::LosePopup) && InputEnabled(); }, 10));
        LoseScreen* lose = Screen<LoseScreen>(UiScreenType::LosePopup);
        EXPECT_EQ(lose->gemSkipCostLabel->GetText(), std::to_string(cost));
        if (gems < cost) {
            EXPECT_FALSE(lose->gemSkipButton->Interactable());
            Click(lose->gemSkipButton->GetGameObject());
            engine->RunSeconds(0.5);
            EXPECT_EQ(Stats()->GemsCount().Value(), gems);
            EXPECT_EQ(Stats()->CurrentLevelNumber().Value(), level);
            // Replaying closes the popup and gives the next round a running level to lose.
            EXPECT_EQ(Click(lose->replayButton->GetGameObject()), "clicked");
        } else {
            EXPECT_TRUE(lose->gemSkipButton->Interactable());
            EXPECT_EQ(Click(lose->gemSkipButton->GetGameObject()), "clicked");
            EXPECT_EQ(Stats()->GemsCount().Value(), gems - cost);
            EXPECT_EQ(Stats()->CurrentLevelNumber().Value(), level + 1);
            // Cleared, not skipped: the chunk map shows it done.
            EXPECT_TRUE(Stats()->SkippedLevels().Value().empty());
            // Only the round that could pay reports a skip, so the count is 1 after both.
            EXPECT_EQ(Reports("gem_skip"), 1);
        }
        ASSERT_TRUE(Run(
            [&] {
                // The popup must be gone too, or the next round could find the old one and read
                // its stale button state.
                return CurrentLevel() && InputEnabled() && !Fading() && !Screen<LoseScreen>(UiScreenType::LosePopup);
            },
            10));
    }
}

TEST_F(EconomyFlow, ABonusLevelPaysItsGemsWithItsCoins) {
    LevelsManager* levels = LevelsManager::Instance();
    int bonus = 0;
    for (const LevelChunkSettings& chunk : levels->levelsChunkSettings)
        if (!chunk.BonusLevels().empty()) {
            bonus = chunk.BonusLevels().front();
            break;
        }
    // Level numbers here start at 1 while the stored number starts at 0, so bonus level 5 would be
    // stored as 4. Being above 1 also keeps it apart from level 1, the plain level checked below.
    ASSERT_GT(bonus, 1);
    EXPECT_EQ(levels->RewardedGemsOnLevel(bonus), EconomySettings::Instance()->bonusLevelGems);
    EXPECT_EQ(levels->RewardedGemsOnLevel(1), 0);
    // Play the bonus level: its number stored, the level made again from it, then won.
    Stats()->CurrentLevelNumber() = bonus - 1;
    levels->ReplayLevel();
    ASSERT_TRUE(Run([&] { return CurrentLevel() && InputEnabled() && !Fading(); }, 10));
    // Making the level again must not move the stored number on, or another level would be won
    // below.
    ASSERT_EQ(Stats()->CurrentLevelNumber().Value(), bonus - 1);
    int gems = Stats()->GemsCount().Value();
    CurrentLevel()->Win();
    ASSERT_TRUE(Run([&] { return Screen<WinScreen>(UiScreenType::WinPopup) != nullptr; }, 10));
    WinScreen* win = Screen<WinScreen>(UiScreenType::WinPopup);
    EXPECT_TRUE(win->gemsReward->ActiveSelf());
    EXPECT_EQ(win->gemsValueLabel->GetText(), "+" + std::to_string(EconomySettings::Instance()->bonusLevelGems));
    // The button grows into place, so the click waits until it has practically reached full size.
    ASSERT_TRUE(Run([&] { return win->nextButton->GetTransform()->LocalScale().x > 0.99f; }, 8));
    EXPECT_EQ(Click(win->nextButton->GetGameObject()), "clicked");
    EXPECT_EQ(Stats()->GemsCount().Value(), gems + EconomySettings::Instance()->bonusLevelGems);
}

TEST_F(EconomyFlow, WithEverySkinOwnedTheShopAndTheWinPopupReadAllCollected) {
    ShopManager::ItemList skins;
    ASSERT_TRUE(ShopManager::Instance()->TryGetAll(ItemType::PlayerSkin, skins));
    // The skins are opened directly, before the shop is, so its pages find nothing left to win.
    for (ShopItemBase* skin : skins) skin->Open(OpenItemMethodType::Free, nullptr);
    ASSERT_NE(OpenShop(), nullptr);
    ShopScreenTab* tab = OpenTab(ItemType::PlayerSkin);
    for (int page = 0; page < tab->PagesCount(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(CaptionOf(tab), ShopScreenTab::AllCollectedText);
        EXPECT_FALSE(tab->activeRouletteButton->GetGameObject()->ActiveSelf());
        EXPECT_FALSE(tab->inactiveRouletteButton->GetGameObject()->ActiveSelf());
        // The last page has no next one, so the step forward is left out there.
        if (page + 1 < tab->PagesCount()) {
            EXPECT_EQ(Click(tab->nextPageButton->GetGameObject()), "clicked");
            engine->RunSeconds(0.8);
        }
    }
    EXPECT_EQ(Click(Shop()->backButton->GetGameObject()), "clicked");
    // The shop must have closed and input returned before the level is won, so that the win popup
    // comes up over play.
    ASSERT_TRUE(Run([&] { return Shop() == nullptr && InputEnabled(); }, 3));
    CurrentLevel()->Win();
    ASSERT_TRUE(Run([&] { return Screen<WinScreen>(UiScreenType::WinPopup) != nullptr; }, 10));
    WinScreen* win = Screen<WinScreen>(UiScreenType::WinPopup);
    // With no skin left to work towards, the cannon preview and its progress give way to the label
    // alone.
    EXPECT_FALSE(win->uiCannon->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(win->progressText->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(win->cannonNameLabel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(win->cannonNameLabel->GetText(), WinScreen::AllCollectedText);
}

}  // namespace
