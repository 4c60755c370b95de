// The shop popup built from the catalogue: tabs, tab buttons, selection and equipping.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/Selectable.h"
#include "progress/StatisticsManager.h"
#include "shop/CoinsShopItem.h"
#include "shop/Costs.h"
#include "ui/UiManager.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopPopup.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenGroup.h"
#include "shop/ui/ShopScreenPage.h"
#include "shop/ui/ShopScreenTab.h"
#include "shop/ui/ShopScreenTabButton.h"
#include "platform/ui/RectTransform.h"
#include "tween/MTweenAnimation.h"
#include "tween/MTweenTransforms.h"
#include "ui/UIAnimatedButtonWrapper.h"
#include "ui/UiControlCallbacksInfo.h"

namespace {

// The wrapper and its Button sit on one new child object, so the tests can read a button's
// visibility from the wrapper's own GameObject. No showTween is set here, unlike the wrappers
// built in ShopWrapperTest.
UIAnimatedButtonWrapper* Wrapper(const char* name, GameObject& parent) {
    GameObject* go = GameObject::Create(name, parent.GetTransform());
    UIAnimatedButtonWrapper* w = go->AddComponent<UIAnimatedButtonWrapper>();
    w->button = Ref<Button>(go->AddComponent<Button>());
    return w;
}

// The fixture supplies what the popup is built from: templates that name each other in a chain
// (root, tab, group, page, cell), a shop of twelve skins and one coin pack, and the statistics
// that hold coins and equipped items. A test first sets the catalogue and any saved state, then
// calls Open, because the popup builds its tabs during Initialize.
class ShopPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Templates refer to each other by these strings, so a renamed template must also be
        // renamed in the field that points to it.
        Templates::Register("PopupCell", [](GameObject& root) {
            ShopScreenCell* cell = root.AddComponent<ShopScreenCell>();
            cell->selectButton = root.AddComponent<Button>();
        });
        Templates::Register("PopupPage",
                            [](GameObject& root) { root.AddComponent<ShopScreenPage>()->cellTemplate = "PopupCell"; });
        Templates::Register("PopupGroup",
                            [](GameObject& root) { root.AddComponent<ShopScreenGroup>()->pageTemplate = "PopupPage"; });
        Templates::Register("PopupTab", [](GameObject& root) {
            ShopScreenTab* tab = root.AddComponent<ShopScreenTab>();
            tab->groupTemplate = "PopupGroup";
            tab->pagingScrollView = root.AddComponent<PagingScrollView>();
            tab->activeRouletteButton = Wrapper("Roulette", root);
            tab->inactiveRouletteButton = Wrapper("RouletteOff", root);
            tab->rouletteCostLabels = {GameObject::Create("Cost", root.GetTransform())->AddComponent<Text>()};
        });
        // The label starts as "template" so that a test can tell whether the popup replaced it.
        // buttonInfos lists only PlayerSkin, which makes the Coins button the case with no entry.
        Templates::Register("PopupTabButton", [](GameObject& root) {
            ShopScreenTabButton* b = root.AddComponent<ShopScreenTabButton>();
            b->button = root.AddComponent<Button>();
            b->label = GameObject::Create("Label", root.GetTransform())->AddComponent<Text>();
            b->label->SetText("template");
            b->activeRoot = GameObject::Create("Active", root.GetTransform());
            b->badgeShowAnimation = root.AddComponent<MTweenAnimation>();
            b->buttonInfos = {{ItemType::PlayerSkin, "Skins"}};
        });
        Templates::Register("PopupRoot", [](GameObject& root) {
            ShopPopup* p = root.AddComponent<ShopPopup>();
            p->tabTemplate = "PopupTab";
            p->tabButtonTemplate = "PopupTabButton";
        });
        // The raw pointer is taken before the unique_ptr is moved into SetInstanceForTests. Moving
        // the owner does not move the object, so shop stays valid.
        auto manager = std::make_unique<ShopManager>();
        shop = manager.get();
        // Skin i gets the key 100 + i, so skins[10] is "110", and only skin 0 is a default. Twelve
        // skins need two pages, and the paging test relies on skin 10 being on page 1 and skin 0
        // on page 0.
        for (int i = 0; i < 12; ++i) {
            auto skin = std::make_unique<PlayerSkinShopItem>();
            skin->contentKey = std::to_string(100 + i);
            skin->isDefault = i == 0;
            skins.push_back(shop->AddItem(std::move(skin)));
        }
        auto pack = std::make_unique<CoinsShopItem>();
        pack->contentKey = "pack";
        pack->consumable = true;
        pack->isDefault = true;
        coinPack = shop->AddItem(std::move(pack));
        StatisticsManager::Instance();
        ShopManager::SetInstanceForTests(std::move(manager));
        // Called by hand once the items are added and the manager is installed, so it runs with
        // the complete item list.
        shop->OnInstanceCreated();
        stats = StatisticsManager::Instance();
    }

    // Replaces the whole catalogue. The empty braces before the items are the group's costs, the
    // slot that ShopRoulette::OpenWith fills with a price.
    void UseCatalogue(bool withPacks) {
        ShopInfo& info = shop->MutableShopInfo();
        info.data.clear();
        info.data.push_back({ItemType::PlayerSkin, {{"Skins", ButtonsGroupType::Coins, {}, skins}}});
        if (withPacks) info.data.push_back({ItemType::Coins, {{"Coins", ButtonsGroupType::Coins, {}, {coinPack}}}});
    }

    ShopPopup* Open() {
        GameObject* object = Instantiate("PopupRoot");
        ShopPopup* popup = object->GetComponent<ShopPopup>();
        popup->Initialize(nullptr, UiControlCallbacksInfo{});
        engine.RunFrames(2);  // the shown page's buttons follow on the next frame
        return popup;
    }

    // Returns null when the item has no cell in this tab. The tests use the result unchecked, so
    // they must ask only for items in the catalogue they opened.
    ShopScreenCell* CellOf(ShopScreenTab* tab, ShopItemBase* item) {
        ShopScreenCell* found = nullptr;
        tab->ForEachCell([&](ShopScreenCell* c) {
            if (c->ShopItem == item) found = c;
        });
        return found;
    }

    Engine engine;
    MemoryLogSink log;
    ShopManager* shop = nullptr;
    StatisticsManager* stats = nullptr;
    // Borrowed pointers: AddItem takes the item over and hands back its address. The index here is
    // the number the tests use to name a skin.
    std::vector<ShopItemBase*> skins;
    ShopItemBase* coinPack = nullptr;
};

TEST_F(ShopPopupTest, TabsFollowTheCatalogueAndTheEquippedItemIsSelected) {
    UseCatalogue(true);
    // Opened and equipped before the popup exists, so the selection checked below must come from
    // the stored state and not from a tap.
    skins[10]->Open(OpenItemMethodType::Free, nullptr);
    stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, skins[10]->contentKey);
    ShopPopup* popup = Open();
    ASSERT_EQ(popup->tabs.size(), 2u);
    ASSERT_EQ(popup->tabButtons.size(), 2u);
    EXPECT_EQ(popup->tabs[0]->CurrentItemType(), ItemType::PlayerSkin);
    EXPECT_EQ(popup->tabs[1]->CurrentItemType(), ItemType::Coins);
    EXPECT_EQ(popup->tabs[0]->PagesCount(), 2);
    EXPECT_TRUE(popup->tabs[0]->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(popup->tabs[1]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(popup->tabButtons[0]->activeRoot->ActiveSelf());
    EXPECT_FALSE(popup->tabButtons[1]->activeRoot->ActiveSelf());
    EXPECT_EQ(popup->tabButtons[0]->label->text, "Skins");
    // The coins button has no label entry: an error, and the template's label stays.
    EXPECT_EQ(popup->tabButtons[1]->label->text, "template");
    EXPECT_EQ(log.Count(LogLevel::Error, "No ButtonInfo with type \"Coins\""), 1);
    EXPECT_TRUE(CellOf(popup->tabs[0], skins[10])->isSelected);
    // Skin 0 is the default, but a stored equipped key takes precedence over it.
    EXPECT_FALSE(CellOf(popup->tabs[0], skins[0])->isSelected);

    // Switching tabs, then back, shows the equipped item again.
    popup->tabButtons[1]->button->OnClick().Invoke();
    EXPECT_EQ(*popup->_currentItemType, ItemType::Coins);
    EXPECT_FALSE(popup->tabs[0]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(popup->tabs[1]->GetGameObject()->ActiveSelf());
    // No coins item was ever equipped, so the selected cell is the pack marked isDefault.
    EXPECT_TRUE(CellOf(popup->tabs[1], coinPack)->isSelected);
    popup->tabButtons[0]->button->OnClick().Invoke();
    EXPECT_TRUE(popup->tabs[0]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(CellOf(popup->tabs[0], skins[10])->isSelected);
}

TEST_F(ShopPopupTest, TappingAnOpenCellEquipsItAndUnselectsTheOthers) {
    UseCatalogue(false);
    // Skin 3 is opened and skin 5 stays locked, which gives the test one cell that may be equipped
    // and one that may not.
    skins[3]->Open(OpenItemMethodType::Free, nullptr);
    ShopPopup* popup = Open();
    ShopScreenTab* tab = popup->tabs[0];
    EXPECT_TRUE(CellOf(tab, skins[0])->isSelected);  // nothing equipped: the default

    CellOf(tab, skins[5])->selectButton->OnClick().Invoke();  // locked: nothing
    std::string key;
    // Passes both when nothing is equipped and when another key is, so the test does not depend on
    // whether opening the popup stores the default. The key is compared only after a successful
    // lookup.
    EXPECT_FALSE(stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key) &&
                 key == skins[5]->contentKey);
    EXPECT_FALSE(CellOf(tab, skins[5])->isSelected);

    CellOf(tab, skins[3])->selectButton->OnClick().Invoke();
    ASSERT_TRUE(stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key));
    EXPECT_EQ(key, skins[3]->contentKey);
    int selected = 0;
    // Counts over every cell of the tab, so a second cell left selected anywhere would show, not
    // just the former default.
    tab->ForEachCell([&](ShopScreenCell* c) { selected += c->isSelected ? 1 : 0; });
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(CellOf(tab, skins[3])->isSelected);

    // Equipping from elsewhere unselects the cell shown as equipped.
    stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, skins[0]->contentKey);
    EXPECT_FALSE(CellOf(tab, skins[3])->isSelected);

    // Re-selecting the shown type changes nothing.
    popup->ShowTab(ItemType::PlayerSkin);
    // Equipping skin 0 directly cleared skin 3's cell but did not mark skin 0's. ShowTab on the
    // type already shown does not refresh the cells, so skin 0 stays unmarked, whereas leaving the
    // tab and coming back does reselect the equipped item.
    EXPECT_FALSE(CellOf(tab, skins[0])->isSelected);
}

TEST_F(ShopPopupTest, CellsAreDisabledWhilePagesMove) {
    UseCatalogue(false);
    ShopScreenTab* tab = Open()->tabs[0];
    ShopScreenCell* cell = CellOf(tab, skins[10]);
    // The scroll events are raised by hand in place of a drag. The end event carries the index of
    // the page arrived at, and only that page's cells are enabled again: with 1, skin 10 can be
    // tapped and skin 0 cannot.
    tab->pagingScrollView->OnPageChangeStarted.Invoke();
    EXPECT_FALSE(cell->selectButton->Interactable());
    tab->pagingScrollView->OnPageChangeEnded.Invoke(1);
    EXPECT_TRUE(cell->selectButton->Interactable());
    EXPECT_FALSE(CellOf(tab, skins[0])->selectButton->Interactable());  // page 0 stays disabled
}

TEST_F(ShopPopupTest, AnEmptyCatalogueOpensWithoutTabs) {
    shop->MutableShopInfo().data.clear();
    ShopPopup* popup = Open();
    EXPECT_TRUE(popup->tabs.empty());
    EXPECT_TRUE(popup->tabButtons.empty());
    // The optional stays empty because there is no first tab to show.
    EXPECT_FALSE(popup->_currentItemType.has_value());
    // Further frames check that the popup's updates also cope with having no current tab, as the
    // error count below covers them too.
    engine.RunFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ShopPopupTest, ADestroyedPopupNoLongerEquips) {
    UseCatalogue(false);
    // The skin must be open: a locked one is not equipped by a selection anyway, so the test would
    // pass even with a handler left behind.
    skins[3]->Open(OpenItemMethodType::Free, nullptr);
    ShopPopup* popup = Open();
    ShopScreenCell* cell = CellOf(popup->tabs[0], skins[3]);
    // OnSelected is reached through the class and not through a popup, so a subscription that was
    // not removed would outlive this one. The frame that follows lets the destruction take effect.
    Destroy(popup->GetGameObject());
    engine.RunFrames(1);
    ShopScreenCell::OnSelected().Raise(cell);  // a stale cell: no handler left
    std::string key;
    EXPECT_FALSE(stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key) &&
                 key == skins[3]->contentKey);
}

// Adds a priced group to the popup fixture so that the roulette can run, and records the cells it
// visits. The usual order is to set the coins, call OpenWith, hook the page with Steps, tap the
// button and let time pass.
class ShopRoulette : public ShopPopupTest {
protected:
    // A skins catalogue of the default and `locked` locked skins with one cost.
    ShopPopup* OpenWith(int locked, CostValue* cost) {
        // The extra one is skin 0, the default: locked = 2 takes skins 0, 1 and 2. With twelve
        // skins, locked may be at most 11.
        std::vector<ShopItemBase*> items(skins.begin(), skins.begin() + 1 + locked);
        shop->MutableShopInfo().data = {{ItemType::PlayerSkin, {{"Skins", ButtonsGroupType::Coins, {cost}, items}}}};
        return Open();
    }
    // The shop takes ownership of the cost and the caller gets a borrowed pointer. The downcast
    // holds because the object was created as a CoinsCostValue a few lines above. Coins(100) has
    // the key "c100".
    CoinsCostValue* Coins(int value) {
        auto cost = std::make_unique<CoinsCostValue>();
        cost->costKey = "c" + std::to_string(value);
        cost->coinsValue = value;
        CostValue* added = shop->AddCost(std::move(cost));
        added->Initialize();
        return static_cast<CoinsCostValue*>(added);
    }
    // Visited cells are appended to the steps member, which is where the tests read them, while
    // the returned list is empty. Hook the page before tapping, or the first visits are missed.
    std::vector<ShopScreenCell*> Steps(ShopScreenPage* page) {
        page->onRouletteStep = [this](ShopScreenCell* c) { steps.push_back(c); };
        return {};
    }
    std::vector<ShopScreenCell*> steps;
};

TEST_F(ShopRoulette, OneLockedCellGetsAShortHighlightThenIsBoughtAndEquipped) {
    stats->CoinsCount() = 500;
    ShopPopup* popup = OpenWith(1, Coins(100));
    ShopScreenTab* tab = popup->tabs[0];
    EXPECT_TRUE(tab->activeRouletteButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(tab->inactiveRouletteButton->GetGameObject()->ActiveSelf());
    EXPECT_EQ(tab->rouletteCostLabels[0]->text, "100");
    int purchased = 0;
    // The event is shared by all pages and the handler writes to a local variable, so the
    // subscription is tied to this fixture and removed at the end of the test.
    ShopScreenPage::OnItemPurchased().Subscribe([&] { ++purchased; }, this);
    Steps(tab->FindPage(0));
    tab->activeRouletteButton->OnClick()->Invoke();
    // The highlight blinks on the one candidate before the purchase.
    EXPECT_TRUE(tab->IsRouletteRunning());
    // Starting the roulette costs nothing yet. The price is taken together with the opening of the
    // skin, after the highlight.
    EXPECT_EQ(stats->CoinsCount().Value(), 500);
    // The purchase falls between the two checks: the skin is still locked 0.4 s after the tap and
    // open by 1.9 s.
    engine.RunSeconds(0.4);
    EXPECT_FALSE(skins[1]->IsOpen());
    engine.RunSeconds(1.5);
    // Both steps fall on the same cell, since there is only one candidate.
    EXPECT_EQ(steps.size(), 2u);
    // 500 coins less the price of 100.
    EXPECT_EQ(stats->CoinsCount().Value(), 400);
    EXPECT_TRUE(skins[1]->IsOpen());
    EXPECT_EQ(purchased, 1);
    ShopScreenCell* cell = CellOf(tab, skins[1]);
    EXPECT_TRUE(cell->isSelected);
    EXPECT_TRUE(cell->selectButton->Interactable());
    std::string key;
    ASSERT_TRUE(stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key));
    EXPECT_EQ(key, skins[1]->contentKey);
    EXPECT_FALSE(tab->IsRouletteRunning());
    // Nothing locked is left: both roulette buttons go.
    EXPECT_FALSE(tab->activeRouletteButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(tab->inactiveRouletteButton->GetGameObject()->ActiveSelf());
    ShopScreenPage::OnItemPurchased().Unsubscribe(this);
}

TEST_F(ShopRoulette, TwoLockedCellsAlternateAndTheLastVisitedIsBought) {
    // Several seeds are tried so that the rule is not met by the luck of one random order.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        Random::Seed(seed);
        // The previous seed's purchase is stored under the content key plus "_is_open", for
        // example "101_is_open". Deleting both entries locks the two skins again for this round.
        for (int i = 1; i <= 2; ++i) Storage::Current().DeleteKey(skins[i]->contentKey + "_is_open");
        stats->CoinsCount() = 500;
        steps.clear();
        ShopPopup* popup = OpenWith(2, Coins(100));
        ShopScreenTab* tab = popup->tabs[0];
        Steps(tab->FindPage(0));
        tab->activeRouletteButton->OnClick()->Invoke();
        EXPECT_TRUE(tab->IsRouletteRunning());
        // Cell 0 is the default skin, which is already open: the roulette blocks taps on owned
        // cells too, not just on its candidates.
        EXPECT_FALSE(tab->FindPage(0)->Cells[0]->selectButton->Interactable());
        engine.RunSeconds(3);
        // Two candidates give three visits in the order A, B, A. The highlight therefore stops on
        // A, which is the one bought, while B stays locked.
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_NE(steps[0], steps[1]);
        EXPECT_EQ(steps[0], steps[2]);
        EXPECT_TRUE(steps[2]->ShopItem->IsOpen());
        EXPECT_FALSE(steps[1]->ShopItem->IsOpen());
        EXPECT_EQ(stats->CoinsCount().Value(), 400);
        EXPECT_FALSE(tab->IsRouletteRunning());
        EXPECT_TRUE(tab->FindPage(0)->Cells[0]->selectButton->Interactable());
        // The popup is removed before the next seed so that two popups never answer the same
        // events.
        Destroy(popup->GetGameObject());
        engine.RunFrames(1);
    }
}

TEST_F(ShopRoulette, SelectionListNeverRepeatsAndUsesEveryCellBeforeAgain) {
    stats->CoinsCount() = 0;
    ShopPopup* popup = OpenWith(4, Coins(100));
    ShopScreenPage* page = popup->tabs[0]->FindPage(0);
    // Cell 0 holds the open default, so the four cells after it are the candidates.
    std::vector<ShopScreenCell*> locked(page->Cells.begin() + 1, page->Cells.end());
    for (int round = 0; round < 20; ++round) {
        std::vector<ShopScreenCell*> list = page->BuildSelectionList(locked);
        // Four candidates give ten entries: two full rounds of four and two entries of a third.
        // The list is random, hence the twenty repetitions.
        ASSERT_EQ(list.size(), 10u);
        // This also covers the seam between rounds, where entry 4 must differ from entry 3
        // although a new round may start with any other cell.
        for (size_t i = 1; i < list.size(); ++i) EXPECT_NE(list[i], list[i - 1]);
        // start takes the values 0 and 4, so entries 0-3 and 4-7 must each hold all four cells.
        // The last two entries are an incomplete round and are left out.
        for (size_t start = 0; start + 4 <= 8; start += 4) {
            std::set<ShopScreenCell*> block(list.begin() + start, list.begin() + start + 4);
            EXPECT_EQ(block.size(), 4u);
        }
    }
    // Without coins the inactive button shows and a tap does nothing.
    EXPECT_TRUE(popup->tabs[0]->inactiveRouletteButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(popup->tabs[0]->activeRouletteButton->GetGameObject()->ActiveSelf());
    // Having exactly the price is enough, and the buttons swap as soon as the coins change,
    // without a frame or a reopening.
    stats->CoinsCount() = 100;
    EXPECT_TRUE(popup->tabs[0]->activeRouletteButton->GetGameObject()->ActiveSelf());
}

TEST_F(ShopRoulette, UpgradableCostRisesWithEachOwnedItemNotCountingDefaults) {
    // The price climbs from 100 to 1100 over 10 levels, which is 100 a level: 100, 200, then 300.
    auto owned = std::make_unique<CoinsUpgradableCostValue>();
    owned->startCost = 100;
    owned->finalCost = 1100;
    owned->maxLevel = 10;
    owned->roundValue = 0;
    CostValue* cost = shop->AddCost(std::move(owned));
    cost->Initialize();
    stats->CoinsCount() = 10000;
    ShopPopup* popup = OpenWith(3, cost);
    ShopScreenTab* tab = popup->tabs[0];
    // The default skin is already open, yet the price is still that of level 0.
    EXPECT_EQ(ShopScreenTab::RouletteCost(tab->FindPage(0)), 100);
    Steps(tab->FindPage(0));
    tab->activeRouletteButton->OnClick()->Invoke();
    engine.RunSeconds(5);
    // The first purchase costs 100 (10000 to 9900) and the second 200 (9900 to 9700).
    EXPECT_EQ(stats->CoinsCount().Value(), 9900);
    EXPECT_EQ(ShopScreenTab::RouletteCost(tab->FindPage(0)), 200);
    EXPECT_EQ(tab->rouletteCostLabels[0]->text, "200");
    tab->activeRouletteButton->OnClick()->Invoke();
    engine.RunSeconds(5);
    EXPECT_EQ(stats->CoinsCount().Value(), 9700);
    EXPECT_EQ(ShopScreenTab::RouletteCost(tab->FindPage(0)), 300);
    // A group without a coin cost is never affordable.
    shop->MutableShopInfo().data[0].costsGroups[0].costsValues.clear();
    // This is the largest 32-bit int, so no smaller balance reaches it. The cost is read from the
    // catalogue on each call, which is why clearing the list after the popup opened has an effect.
    EXPECT_EQ(ShopScreenTab::RouletteCost(tab->FindPage(0)), 2147483647);
}

TEST_F(ShopRoulette, ARefusedPurchaseChangesNothingAndStillFinishes) {
    stats->CoinsCount() = 500;
    CoinsCostValue* cost = Coins(100);
    ShopPopup* popup = OpenWith(3, cost);
    ShopScreenPage* page = popup->tabs[0]->FindPage(0);
    // The coins drop only after the popup is built, and the animation is then started on the page
    // directly, because with 50 coins the tab would not offer its active button.
    stats->CoinsCount() = 50;  // the purchase will be refused
    bool finished = false;
    page->PlayRouletteAnimation(cost, [&] { finished = true; });
    engine.RunSeconds(5);
    EXPECT_TRUE(finished);
    EXPECT_EQ(stats->CoinsCount().Value(), 50);
    // A refusal must leave all three candidates locked, not just the one the highlight stopped on.
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(skins[i]->IsOpen());
    // The cells are disabled for the roulette and must be released on the refused path as well.
    for (ShopScreenCell* cell : page->Cells) EXPECT_TRUE(cell->selectButton->Interactable());
}

TEST_F(ShopRoulette, ClosingTheShopMidRouletteLeavesInputWorking) {
    UiManager* ui = UiManager::Instance();
    stats->CoinsCount() = 500;
    ShopPopup* popup = OpenWith(3, Coins(100));
    popup->tabs[0]->activeRouletteButton->OnClick()->Invoke();
    // Two frames in, the roulette is still running and holds the input lock.
    engine.RunFrames(2);
    EXPECT_FALSE(ui->IsInputEnabled());
    Destroy(popup->GetGameObject());
    // Long enough for the roulette to have ended by itself, so anything it left scheduled would
    // act on the destroyed popup within this time.
    engine.RunSeconds(3);
    EXPECT_TRUE(ui->IsInputEnabled());
    // No sender may remain registered as blocking input, or the whole interface would stay locked
    // after the shop has gone.
    EXPECT_EQ(ui->InputSenderCount(), 0);
}

TEST_F(ShopRoulette, TheTabBadgeShowsWhileSomethingIsAffordableAndGoesAfterTheLastPurchase) {
    // Enough for one purchase. Afterwards 50 coins remain and no skin is locked, so the badge has
    // no reason to stay.
    stats->CoinsCount() = 150;
    ShopPopup* popup = OpenWith(1, Coins(100));
    MTweenAnimation* badge = popup->tabButtons[0]->badgeShowAnimation;
    engine.RunFrames(2);
    // The badge's show animation serves as its state: EndState means shown and BeginState hidden.
    EXPECT_EQ(badge->CurrentState(), MTweenState::EndState);
    popup->tabs[0]->activeRouletteButton->OnClick()->Invoke();  // the only locked skin is bought
    engine.RunSeconds(1.5);
    ASSERT_TRUE(skins[1]->IsOpen());
    engine.RunFrames(2);
    EXPECT_EQ(badge->CurrentState(), MTweenState::BeginState);
}

// Roulette buttons and page arrows come and go through their show animation, whatever state
// they are in when asked: a request that is already met finishes at once, the latest wins.
TEST(ShopWrapperTest, ShowAndHideFinishFromEveryState) {
    // In the third state the tween stands at its end while the object is inactive, so neither the
    // tween nor the active flag tells the whole story alone.
    enum class Start { Hidden, Shown, ShownButSwitchedOff };
    struct Case {
        const char* name;
        Start start;
        bool show;
        bool doneAtOnce;
    };
    const Case cases[] = {
        {"show a hidden button", Start::Hidden, true, false},
        {"show a shown button", Start::Shown, true, true},
        {"hide a hidden button", Start::Hidden, false, true},
        {"hide a shown button", Start::Shown, false, false},
        {"show a button switched off while shown", Start::ShownButSwitchedOff, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        GameObject* go = GameObject::Create("Button");
        go->AddComponent<RectTransform>();
        UIAnimatedButtonWrapper* w = go->AddComponent<UIAnimatedButtonWrapper>();
        w->button = Ref<Button>(go->AddComponent<Button>());
        MTweenUIScale* scale = go->AddComponent<MTweenUIScale>();
        scale->target = Ref<RectTransform>(go->GetComponent<RectTransform>());
        scale->startScale = Vector3(0, 0, 1);
        scale->endScale = Vector3(1, 1, 1);
        scale->duration = 0.2f;
        MTweenAnimation* tween = go->AddComponent<MTweenAnimation>();
        tween->AddTween(scale);
        // Runs after AddTween so that the animation's length takes in the scale tween's 0.2 s.
        tween->UpdateDuration();
        w->showTween = Ref<MTweenAnimation>(tween);
        // Passing true reaches the starting state at once, without playing the tween.
        if (c.start == Start::Hidden)
            ShopScreenTab::HideWrapper(w, true);
        else
            ShopScreenTab::ShowWrapper(w, true);
        // Switches the object off without going through the wrapper, so the tween remains in
        // EndState. A show must notice the inactive object and play again instead of reporting
        // that it is done.
        if (c.start == Start::ShownButSwitchedOff) go->SetActive(false);
        int done = 0;
        if (c.show)
            ShopScreenTab::ShowWrapper(w, false, [&] { ++done; });
        else
            ShopScreenTab::HideWrapper(w, false, [&] { ++done; });
        // Checked before any frame runs: a request that is already met calls back inside the call
        // itself, and the others must still be waiting.
        EXPECT_EQ(done, c.doneAtOnce ? 1 : 0);
        engine.RunSeconds(0.5);
        // Half a second outlasts the 0.2 s tween. The count must be exactly one, so a request that
        // finished at once must not report a second time.
        EXPECT_EQ(done, 1);
        EXPECT_EQ(go->ActiveSelf(), c.show);
        EXPECT_EQ(tween->CurrentState(), c.show ? MTweenState::EndState : MTweenState::BeginState);
        EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, c.show ? 1.0f : 0.0f);
    }
    // A hide asked for mid-show wins: the show's callback never runs.
    Engine engine;
    GameObject* go = GameObject::Create("Button");
    UIAnimatedButtonWrapper* w = go->AddComponent<UIAnimatedButtonWrapper>();
    MTweenAnimation* tween = go->AddComponent<MTweenAnimation>();
    MTweenUIScale* scale = go->AddComponent<MTweenUIScale>();
    scale->duration = 0.3f;
    tween->AddTween(scale);
    tween->UpdateDuration();
    w->showTween = Ref<MTweenAnimation>(tween);
    ShopScreenTab::HideWrapper(w, true);
    int shown = 0, hidden = 0;
    ShopScreenTab::ShowWrapper(w, false, [&] { ++shown; });
    // The show lasts 0.3 s, so the hide arrives while it is still playing.
    engine.RunSeconds(0.1);
    ShopScreenTab::HideWrapper(w, false, [&] { ++hidden; });
    engine.RunSeconds(1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(go->ActiveSelf());
}

}  // namespace
