// The shop popup in the whole game, headless: opened by the game screen's shop button and
// driven by clicks on object paths, as an input script would, with the shipped catalogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/GameHarness.h"
#include "content/MainScene.h"
#include "content/ManagerTemplates.h"
#include "gameplay/Cannon.h"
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
#include "platform/scene/GameObject.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "screens/GameScreen.h"
#include "screens/WinScreen.h"
#include "shop/Costs.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopPopup.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenGroup.h"
#include "shop/ui/ShopScreenPage.h"
#include "shop/ui/ShopScreenTab.h"
#include "shop/ui/ShopScreenTabButton.h"
#include "tween/MTweenAnimation.h"
#include "ui/FadeTransition.h"
#include "ui/UIAnimatedButtonWrapper.h"
#include "ui/UiManager.h"

namespace {

class ShopFlow : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        StartGame(11);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Run([&] { return CurrentLevel() && InputEnabled() && !Fading(); }, 10));
    }

    ShopPopup* Shop() { return Screen<ShopPopup>(UiScreenType::ShopPopup); }

    // Opens the shop with the game screen's button and waits for its show to end.
    ShopPopup* OpenShop() {
        GameScreen* game = Screen<GameScreen>(UiScreenType::GameScreen);
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        EXPECT_EQ(Click(game->shopButton->GetGameObject()), "clicked");
        EXPECT_TRUE(Run([&] { return Shop() && UiManager::Instance()->IsInputEnabled(); }, 3));
        engine->RunSeconds(0.5);  // the pages and buttons settle
        return Shop();
    }
    ShopScreenTab* TabOf(ItemType type) {
        for (ShopScreenTab* tab : Shop()->tabs)
            if (tab->CurrentItemType() == type) return tab;
        return nullptr;
    }
    ShopScreenCell* CellOf(const std::string& key) {
        ShopScreenCell* found = nullptr;
        for (ShopScreenTab* tab : Shop()->tabs)
            tab->ForEachCell([&](ShopScreenCell* c) {
                if (c->ShopItem && c->ShopItem->contentKey == key) found = c;
            });
        return found;
    }
    // The skin in use: the stored key, or the default skin's when none is stored.
    std::string Equipped() {
        std::string key;
        Stats()->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key);
        ShopItemBase* item = nullptr;
        if (!ShopManager::Instance()->TryGetCurrentOrDefaultShopItem(key, ItemType::PlayerSkin, item)) return "";
        return item->contentKey;
    }
    std::string StoredEquipped() {
        std::string key;
        Stats()->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key);
        return key;
    }
    static bool Shown(UIAnimatedButtonWrapper* w) {
        return w && w->GetGameObject()->ActiveInHierarchy() && w->GetTransform()->LocalScale().x > 0.99f;
    }
};

TEST_F(ShopFlow, TheShopButtonOpensTheCatalogueAndTheBackButtonClosesIt) {
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->tabButtons.size(), 3u);
    std::vector<std::string> labels;
    for (ShopScreenTabButton* b : shop->tabButtons) labels.push_back(b->label->GetText());
    EXPECT_EQ(labels, (std::vector<std::string>{"SKINS", "COINS", "GEMS"}));
    ShopScreenTab* skins = TabOf(ItemType::PlayerSkin);
    ASSERT_NE(skins, nullptr);
    EXPECT_TRUE(skins->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(TabOf(ItemType::Coins)->GetGameObject()->ActiveSelf());
    // One page per group of nine skins, one indicator per page, the default skin selected on
    // the first page, whose group is the upgradable roulette.
    EXPECT_EQ(skins->PagesCount(), 3);
    EXPECT_EQ(skins->paginationToggles.size(), 3u);
    EXPECT_EQ(skins->CurrentPageIndex(), 0);
    EXPECT_TRUE(CellOf("1001")->isSelected);
    EXPECT_EQ(skins->groupNameLabel->GetText(), "Roulette");
    EXPECT_FALSE(Shown(skins->previousPageButton));
    EXPECT_TRUE(Shown(skins->nextPageButton));
    EXPECT_TRUE(Shown(skins->activeRouletteButton));
    EXPECT_FALSE(skins->inactiveRouletteButton->GetGameObject()->ActiveSelf());
    EXPECT_EQ(skins->rouletteCostLabels[0]->GetText(), "100");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(skins->Groups[i]->Pages[0]->Cells.size(), 9u);
    for (const ShopScreenTab::ButtonGroupInfo& info : skins->buttonGroupInfos)
        if (info.groupType == ButtonsGroupType::Progression) {
            EXPECT_TRUE(info.groupRoot->ActiveSelf());  // the roulette's caption
            EXPECT_EQ(info.caption->GetText(), "Spin to win a random skin!");
        }
    // The cells draw their skins: an open cell shows its picture, a locked one its padlock.
    EXPECT_GT(CellOf("1001")->openIconImage->GetTransform()->ChildCount(), 0);
    EXPECT_TRUE(CellOf("1001")->iconImageEnable->ActiveSelf());
    EXPECT_TRUE(CellOf("1002")->iconImageDisable->ActiveSelf());
    EXPECT_EQ(Screen<GameScreen>(UiScreenType::GameScreen)->CurrentScreenState(), ScreenState::Shop);

    // The next arrow glides to the second page: its group's name and buttons follow.
    EXPECT_EQ(Click(skins->nextPageButton->GetGameObject()), "clicked");
    engine->RunSeconds(1);
    EXPECT_EQ(skins->CurrentPageIndex(), 1);
    EXPECT_EQ(skins->groupNameLabel->GetText(), "Skins");
    EXPECT_TRUE(Shown(skins->previousPageButton));
    EXPECT_TRUE(skins->paginationToggles[1]->GetComponent<Toggle>()->IsOn());
    EXPECT_FALSE(skins->paginationToggles[0]->GetComponent<Toggle>()->IsOn());
    EXPECT_EQ(skins->rouletteCostLabels[0]->GetText(), "1200");
    // The page's own button group (a plain coin price) replaces the roulette group's.
    for (const ShopScreenTab::ButtonGroupInfo& info : skins->buttonGroupInfos)
        EXPECT_EQ(info.groupRoot->ActiveSelf(), info.groupType == ButtonsGroupType::Coins);

    EXPECT_EQ(Click(shop->backButton->GetGameObject()), "clicked");
    ASSERT_TRUE(Run([&] { return Shop() == nullptr && UiManager::Instance()->IsInputEnabled(); }, 3));
    EXPECT_EQ(Screen<GameScreen>(UiScreenType::GameScreen)->CurrentScreenState(), ScreenState::Main);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(ShopFlow, RouletteWinsALockedSkinWhichTheLevelFiresWithAndTheNextCostsMore) {
    Level* level = CurrentLevel();
    std::string oldCannon = level->cannon->GetGameObject()->Name();
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopScreenTab* skins = TabOf(ItemType::PlayerSkin);
    int coins = Stats()->CoinsCount().Value();
    std::vector<ShopScreenCell*> steps;
    skins->FindPage(0)->onRouletteStep = [&](ShopScreenCell* c) { steps.push_back(c); };

    EXPECT_EQ(Click(skins->activeRouletteButton->GetGameObject()), "clicked");
    EXPECT_FALSE(UiManager::Instance()->IsInputEnabled());
    EXPECT_EQ(Click(CellOf("1001")->GetGameObject()), "input_off");  // nothing gets through meanwhile
    ASSERT_TRUE(Run([&] { return UiManager::Instance()->IsInputEnabled(); }, 10));
    // Eight locked skins: the whole slowing run, never the same cell twice in a row.
    ASSERT_EQ(steps.size(), 12u);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]);
    ShopScreenCell* won = steps.back();
    EXPECT_TRUE(won->ShopItem->IsOpen());
    EXPECT_FALSE(steps[steps.size() - 2]->ShopItem->IsOpen());
    EXPECT_TRUE(won->isSelected);
    EXPECT_EQ(won->skinOpenAnimation->CurrentState(), MTweenState::EndState);  // its "NEW" mark
    EXPECT_TRUE(won->iconImageEnable->ActiveSelf());
    EXPECT_FALSE(won->iconImageDisable->ActiveSelf());
    EXPECT_FALSE(CellOf("1001")->isSelected);
    EXPECT_EQ(Stats()->CoinsCount().Value(), coins - 100);
    EXPECT_EQ(Equipped(), won->ShopItem->contentKey);
    // The level swapped its cannon for the skin won.
    engine->Step();
    ASSERT_NE(level->cannon.Get(), nullptr);
    EXPECT_EQ(level->cannon->GetGameObject()->Name(),
              dynamic_cast<PlayerSkinShopItem*>(won->ShopItem)->itemTemplate.name);
    EXPECT_NE(level->cannon->GetGameObject()->Name(), oldCannon);
    // One skin of the group is owned now (the default is not counted): the next spin costs more.
    auto* upgradable = dynamic_cast<CoinsUpgradableCostValue*>(skins->FindPage(0)->_groupInfo->costsValues[0]);
    ASSERT_NE(upgradable, nullptr);
    EXPECT_EQ(skins->rouletteCostLabels[0]->GetText(), std::to_string(upgradable->GetCost(1)));
    EXPECT_EQ(upgradable->GetCost(1), 200);
    // 0 coins left: the grey button with the new price.
    engine->RunSeconds(0.5);
    EXPECT_TRUE(Shown(skins->inactiveRouletteButton));

    // Tapping an open cell equips it, unselects the others, and the level swaps its cannon again.
    EXPECT_EQ(Click(CellOf("1001")->GetGameObject()), "clicked");
    EXPECT_EQ(Equipped(), "1001");
    int selected = 0;
    skins->ForEachCell([&](ShopScreenCell* c) { selected += c->isSelected ? 1 : 0; });
    EXPECT_EQ(selected, 1);
    engine->Step();
    EXPECT_EQ(level->cannon->GetGameObject()->Name(), oldCannon);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(ShopFlow, ARefusedPurchaseChangesNothingAndGivesInputBack) {
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopScreenTab* skins = TabOf(ItemType::PlayerSkin);
    EXPECT_EQ(Equipped(), "1001");  // the shown default
    EXPECT_EQ(Click(skins->activeRouletteButton->GetGameObject()), "clicked");
    engine->RunSeconds(0.1);
    Stats()->CoinsCount() = 5;  // spent elsewhere mid-spin: the shop refuses the purchase
    ASSERT_TRUE(Run([&] { return UiManager::Instance()->IsInputEnabled(); }, 10));
    EXPECT_EQ(Stats()->CoinsCount().Value(), 5);
    EXPECT_FALSE(CellOf("1002")->ShopItem->IsOpen());
    EXPECT_FALSE(CellOf("1003")->ShopItem->IsOpen());
    EXPECT_EQ(Equipped(), "1001");
    for (ShopScreenCell* cell : skins->FindPage(0)->Cells) EXPECT_TRUE(cell->selectButton->Interactable());
    engine->RunSeconds(0.5);
    // Too poor now: the grey button stands in and a tap on it does nothing.
    EXPECT_FALSE(skins->activeRouletteButton->GetGameObject()->ActiveSelf());
    ASSERT_TRUE(Shown(skins->inactiveRouletteButton));
    EXPECT_EQ(Click(skins->inactiveRouletteButton->GetGameObject()), "clicked");
    EXPECT_TRUE(UiManager::Instance()->IsInputEnabled());
    EXPECT_EQ(Stats()->CoinsCount().Value(), 5);
    // The cells answer again.
    EXPECT_EQ(Click(CellOf("1001")->GetGameObject()), "clicked");
}

// Opening the shop shows the equipped skin's cell selected; that equips nothing again, so the
// level keeps its cannon and the aim the player had.
TEST_F(ShopFlow, OpeningTheShopReequipsNothing) {
    int equips = 0;
    ShopEquippedItems::OnItemEquipped().Subscribe([&](ItemType, const std::string&) { ++equips; }, this);
    Level* level = CurrentLevel();
    Cannon* cannon = level->cannon.Get();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "nothing stored" : "the default stored");
        ShopPopup* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        EXPECT_TRUE(CellOf("1001")->isSelected);
        shop->Hide();
        ASSERT_TRUE(Run([&] { return !Shop() && InputEnabled(); }, 3));
        engine->Step();
        EXPECT_EQ(equips, 0);
        EXPECT_EQ(StoredEquipped(), round == 0 ? "" : "1001");
        EXPECT_EQ(level->cannon.Get(), cannon);
        EXPECT_FALSE(cannon->GetGameObject()->IsDestroying());
        if (round == 0) {  // store the default: a change from nothing stored
            Stats()->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, "1001");
            engine->Step();
            cannon = level->cannon.Get();
            equips = 0;
        }
        // Equipping the key that is stored already announces nothing.
        Stats()->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, "1001");
        EXPECT_EQ(equips, 0);
    }
    ShopEquippedItems::OnItemEquipped().Unsubscribe(this);
}

TEST_F(ShopFlow, SwitchingTabsShowsTheEquippedItemsPage) {
    ShopItemBase* gold = nullptr;
    ASSERT_TRUE(ShopManager::Instance()->TryGetCurrentOrDefaultShopItem("1006", ItemType::PlayerSkin, gold));
    gold->Open(OpenItemMethodType::Free, nullptr);
    Stats()->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, "1006");
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopScreenTab* skins = TabOf(ItemType::PlayerSkin);
    EXPECT_EQ(skins->CurrentPageIndex(), 1);  // the "Skins" group's page
    EXPECT_TRUE(CellOf("1006")->isSelected);

    EXPECT_EQ(Click(shop->tabButtons[1]->GetGameObject()), "clicked");
    ShopScreenTab* coins = TabOf(ItemType::Coins);
    EXPECT_TRUE(coins->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(skins->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(shop->tabButtons[1]->activeRoot->ActiveSelf());
    EXPECT_FALSE(shop->tabButtons[0]->activeRoot->ActiveSelf());
    engine->RunSeconds(0.5);
    // Packs are bought by a tap, not a spin: no spin button, and no pack shows as owned.
    EXPECT_FALSE(coins->activeRouletteButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(coins->inactiveRouletteButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(CellOf("2001")->isSelected);
    EXPECT_FALSE(CellOf("2002")->isSelected);
    // One group of two packs: one page, no arrows, its group named all the same.
    EXPECT_EQ(coins->PagesCount(), 1);
    EXPECT_FALSE(coins->previousPageButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(coins->nextPageButton->GetGameObject()->ActiveSelf());
    EXPECT_EQ(coins->groupNameLabel->GetText(), "Coins");

    // Back on the skins the page of the equipped skin is shown again.
    EXPECT_EQ(Click(skins->GetGameObject()), "inactive");
    EXPECT_EQ(Click(shop->tabButtons[0]->GetGameObject()), "clicked");
    engine->RunSeconds(0.5);
    EXPECT_EQ(skins->CurrentPageIndex(), 1);
    EXPECT_TRUE(CellOf("1006")->isSelected);
    EXPECT_EQ(skins->groupNameLabel->GetText(), "Skins");
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(ShopFlow, TwentySkinsFillPagesOfNineNineAndTwoWithArrowsAndIndicators) {
    ShopManager* manager = ShopManager::Instance();
    ShopInfo::ShopItemsGroupInfo& roulette = manager->MutableShopInfo().data[0].costsGroups[0];
    for (int i = static_cast<int>(roulette.shopItems.size()); i < 20; ++i) {
        auto skin = std::make_unique<PlayerSkinShopItem>();
        skin->contentKey = std::to_string(5000 + i);
        skin->shopItemName = "Extra " + std::to_string(i);
        skin->itemTemplate = "Cannon/Red";
        roulette.shopItems.push_back(manager->AddItem(std::move(skin)));
    }
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopScreenTab* skins = TabOf(ItemType::PlayerSkin);
    ASSERT_EQ(skins->Groups[0]->Pages.size(), 3u);
    EXPECT_EQ(skins->Groups[0]->Pages[0]->Cells.size(), 9u);
    EXPECT_EQ(skins->Groups[0]->Pages[1]->Cells.size(), 9u);
    EXPECT_EQ(skins->Groups[0]->Pages[2]->Cells.size(), 2u);
    EXPECT_EQ(skins->PagesCount(), 5);
    EXPECT_EQ(skins->paginationToggles.size(), 5u);
    // Walk to the end with the arrow: the last page hides it, the first arrow shows.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Click(skins->nextPageButton->GetGameObject()), "clicked");
        engine->RunSeconds(0.8);
    }
    EXPECT_EQ(skins->CurrentPageIndex(), 4);
    EXPECT_EQ(skins->groupNameLabel->GetText(), "Premium");
    EXPECT_FALSE(skins->nextPageButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Shown(skins->previousPageButton));
    EXPECT_TRUE(skins->paginationToggles[4]->GetComponent<Toggle>()->IsOn());
    // The premium group is spun with gems: its price shows with a gem.
    EXPECT_EQ(skins->rouletteCostLabels[0]->GetText(), "30");
    EXPECT_TRUE(skins->rouletteGemIcons[0]->ActiveSelf());
    EXPECT_FALSE(skins->rouletteCoinIcons[0]->ActiveSelf());
}

TEST_F(ShopFlow, ASwipeOverTheCellsTurnsThePageWithoutTappingACell) {
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopScreenTab* skins = TabOf(ItemType::PlayerSkin);
    ASSERT_TRUE(CellOf("1001")->isSelected);
    RectTransform* rt = CellOf("1001")->GetComponent<RectTransform>();
    Vector2 p = Canvas::Of(rt)->WorldToScreen(rt->WorldPoint({0.5f, 0.5f}));
    int changes = 0;
    ShopScreenCell::OnSelected().Subscribe([&](ShopScreenCell*) { ++changes; }, this);
    PointerInput::Press(p);
    engine->Step();
    for (int i = 1; i <= 10; ++i) {
        PointerInput::Move(p - Vector2(36.0f * i, 0));
        engine->Step();
    }
    PointerInput::Release(p - Vector2(360, 0));
    engine->RunSeconds(1);
    ShopScreenCell::OnSelected().Unsubscribe(this);
    EXPECT_EQ(skins->CurrentPageIndex(), 1);
    EXPECT_EQ(skins->groupNameLabel->GetText(), "Skins");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Equipped(), "1001");
    // The settled page answers taps; the page left behind does not until it is shown again.
    EXPECT_TRUE(skins->FindPage(1)->Cells[0]->selectButton->Interactable());
    EXPECT_FALSE(skins->FindPage(0)->Cells[0]->selectButton->Interactable());
}

TEST_F(ShopFlow, ALevelResultDuringARouletteLeavesInputWorking) {
    ShopPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopScreenTab* skins = TabOf(ItemType::PlayerSkin);
    EXPECT_EQ(Click(skins->activeRouletteButton->GetGameObject()), "clicked");
    engine->RunSeconds(0.1);
    ASSERT_FALSE(UiManager::Instance()->IsInputEnabled());
    CurrentLevel()->Win();
    ASSERT_TRUE(Run([&] { return Screen<WinScreen>(UiScreenType::WinPopup) != nullptr; }, 5));
    ASSERT_TRUE(Run([&] { return Shop() == nullptr; }, 5));
    ASSERT_TRUE(Run([&] { return UiManager::Instance()->IsInputEnabled(); }, 5));
    EXPECT_EQ(UiManager::Instance()->InputSenderCount(), 0);
    WinScreen* win = Screen<WinScreen>(UiScreenType::WinPopup);
    ASSERT_TRUE(Run([&] { return win->nextButton->GetTransform()->LocalScale().x > 0.99f; }, 5));
    EXPECT_EQ(Click(win->nextButton->GetGameObject()), "clicked");
    EXPECT_EQ(Stats()->CurrentLevelNumber().Value(), 1);
}

}  // namespace
