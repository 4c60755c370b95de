// The shop popup built from the catalogue: tabs, tab buttons, selection and equipping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "progress/StatisticsManager.h"
#include "shop/CoinsShopItem.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopPopup.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenGroup.h"
#include "shop/ui/ShopScreenPage.h"
#include "shop/ui/ShopScreenTab.h"
#include "shop/ui/ShopScreenTabButton.h"
#include "ui/UiControlCallbacksInfo.h"

namespace {

class ShopPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Templates::Register("PopupCell", [](GameObject& root) {
            ShopScreenCell* cell = root.AddComponent<ShopScreenCell>();
            cell->selectButton = root.AddComponent<Button>();
        });
        Templates::Register("PopupPage", [](GameObject& root) {
            root.AddComponent<ShopScreenPage>()->cellTemplate = "PopupCell";
        });
        Templates::Register("PopupGroup", [](GameObject& root) {
            root.AddComponent<ShopScreenGroup>()->pageTemplate = "PopupPage";
        });
        Templates::Register("PopupTab", [](GameObject& root) {
            root.AddComponent<ShopScreenTab>()->groupTemplate = "PopupGroup";
        });
        Templates::Register("PopupTabButton", [](GameObject& root) {
            ShopScreenTabButton* b = root.AddComponent<ShopScreenTabButton>();
            b->button = root.AddComponent<Button>();
            b->label = GameObject::Create("Label", root.GetTransform())->AddComponent<Text>();
            b->label->SetText("template");
            b->activeRoot = GameObject::Create("Active", root.GetTransform());
            b->buttonInfos = {{ItemType::PlayerSkin, "Skins"}};
        });
        Templates::Register("PopupRoot", [](GameObject& root) {
            ShopPopup* p = root.AddComponent<ShopPopup>();
            p->tabTemplate = "PopupTab";
            p->tabButtonTemplate = "PopupTabButton";
        });
        auto manager = std::make_unique<ShopManager>();
        shop = manager.get();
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
        shop->OnInstanceCreated();
        stats = StatisticsManager::Instance();
    }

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
        return popup;
    }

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
    std::vector<ShopItemBase*> skins;
    ShopItemBase* coinPack = nullptr;
};

TEST_F(ShopPopupTest, TabsFollowTheCatalogueAndTheEquippedItemIsSelected) {
    UseCatalogue(true);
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
    EXPECT_FALSE(CellOf(popup->tabs[0], skins[0])->isSelected);

    // Switching tabs, then back, shows the equipped item again.
    popup->tabButtons[1]->button->OnClick().Invoke();
    EXPECT_EQ(*popup->_currentItemType, ItemType::Coins);
    EXPECT_FALSE(popup->tabs[0]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(popup->tabs[1]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(CellOf(popup->tabs[1], coinPack)->isSelected);
    popup->tabButtons[0]->button->OnClick().Invoke();
    EXPECT_TRUE(popup->tabs[0]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(CellOf(popup->tabs[0], skins[10])->isSelected);
}

TEST_F(ShopPopupTest, TappingAnOpenCellEquipsItAndUnselectsTheOthers) {
    UseCatalogue(false);
    skins[3]->Open(OpenItemMethodType::Free, nullptr);
    ShopPopup* popup = Open();
    ShopScreenTab* tab = popup->tabs[0];
    EXPECT_TRUE(CellOf(tab, skins[0])->isSelected);  // nothing equipped: the default

    CellOf(tab, skins[5])->selectButton->OnClick().Invoke();  // locked: nothing
    std::string key;
    EXPECT_FALSE(stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key) &&
                 key == skins[5]->contentKey);
    EXPECT_FALSE(CellOf(tab, skins[5])->isSelected);

    CellOf(tab, skins[3])->selectButton->OnClick().Invoke();
    ASSERT_TRUE(stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key));
    EXPECT_EQ(key, skins[3]->contentKey);
    int selected = 0;
    tab->ForEachCell([&](ShopScreenCell* c) { selected += c->isSelected ? 1 : 0; });
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(CellOf(tab, skins[3])->isSelected);

    // Equipping from elsewhere unselects the cell shown as equipped.
    stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, skins[0]->contentKey);
    EXPECT_FALSE(CellOf(tab, skins[3])->isSelected);

    // Re-selecting the shown type changes nothing.
    popup->ShowTab(ItemType::PlayerSkin);
    EXPECT_FALSE(CellOf(tab, skins[0])->isSelected);
}

TEST_F(ShopPopupTest, AnEmptyCatalogueOpensWithoutTabs) {
    shop->MutableShopInfo().data.clear();
    ShopPopup* popup = Open();
    EXPECT_TRUE(popup->tabs.empty());
    EXPECT_TRUE(popup->tabButtons.empty());
    EXPECT_FALSE(popup->_currentItemType.has_value());
    engine.RunFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ShopPopupTest, ADestroyedPopupNoLongerEquips) {
    UseCatalogue(false);
    skins[3]->Open(OpenItemMethodType::Free, nullptr);
    ShopPopup* popup = Open();
    ShopScreenCell* cell = CellOf(popup->tabs[0], skins[3]);
    Destroy(popup->GetGameObject());
    engine.RunFrames(1);
    ShopScreenCell::OnSelected().Raise(cell);  // a stale cell: no handler left
    std::string key;
    EXPECT_FALSE(stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key) &&
                 key == skins[3]->contentKey);
}

}  // namespace
