// Shop groups laid out on pages, and the cells' open look and selection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Selectable.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenGroup.h"
#include "shop/ui/ShopScreenPage.h"

namespace {

// Read by the page template's builder at the moment a page is instantiated, so a test has to set
// it before MakeGroup. TearDown restores 9, because the value would otherwise leak into the next
// test.
int g_maxCells = 9;

class ShopPaging : public ::testing::Test {
protected:
    void SetUp() override {
        // The templates name one another: the group makes pages from TestShopPage, and a page
        // makes its cells from TestShopCell.
        Templates::Register("TestShopCell", [](GameObject& root) {
            ShopScreenCell* cell = root.AddComponent<ShopScreenCell>();
            cell->selectButton = root.AddComponent<Button>();
            cell->iconImageEnable = GameObject::Create("Open", root.GetTransform());
            cell->iconImageDisable = GameObject::Create("Locked", root.GetTransform());
        });
        Templates::Register("TestShopPage", [](GameObject& root) {
            ShopScreenPage* page = root.AddComponent<ShopScreenPage>();
            page->cellTemplate = "TestShopCell";
            page->maxCellsCount = g_maxCells;
        });
        Templates::Register("TestShopGroup", [](GameObject& root) {
            root.AddComponent<ShopScreenGroup>()->pageTemplate = "TestShopPage";
        });
        auto manager = std::make_unique<ShopManager>();
        shop = manager.get();
        StatisticsManager::Instance();
        ShopManager::SetInstanceForTests(std::move(manager));
        shop->OnInstanceCreated();
    }
    void TearDown() override { g_maxCells = 9; }

    // Adds the skins both to the shop and to the group's list, the first one as the open default.
    // Keys restart at 1000 on every call, so the tests that loop compare items by pointer through
    // `info.shopItems` and not by key.
    void AddSkins(int count) {
        for (int i = 0; i < count; ++i) {
            auto skin = std::make_unique<PlayerSkinShopItem>();
            skin->contentKey = std::to_string(1000 + i);
            skin->isDefault = i == 0;
            skin->openIcon = "icon_" + std::to_string(i);
            info.shopItems.push_back(shop->AddItem(std::move(skin)));
        }
    }

    ShopScreenGroup* MakeGroup() {
        GameObject* object = Instantiate("TestShopGroup");
        ShopScreenGroup* group = object->GetComponent<ShopScreenGroup>();
        // The pages keep the address of `info`, as the paging test checks, so it has to outlive
        // the group. That is why it is a fixture member and not a local.
        group->Initialize(&info, object->GetTransform(), nullptr);
        return group;
    }

    std::vector<size_t> PageSizes(const ShopScreenGroup* group) const {
        std::vector<size_t> sizes;
        for (const ShopScreenPage* page : group->Pages) sizes.push_back(page->Cells.size());
        return sizes;
    }

    Engine engine;
    MemoryLogSink log;
    ShopManager* shop = nullptr;
    ShopInfo::ShopItemsGroupInfo info{"Skins", ButtonsGroupType::Coins, {}, {}};
};

TEST_F(ShopPaging, ItemsFillPagesOfAtMostMaxCellsInCatalogueOrder) {
    struct Case {
        int items, maxCells;
        std::vector<size_t> pages;
    };
    // With 9 per page, 20 items give 9 + 9 + 2. An exact multiple such as 18 gives two full pages
    // and no empty third one, and no items give no page at all.
    const Case cases[] = {
        {20, 9, {9, 9, 2}}, {9, 9, {9}}, {1, 9, {1}}, {0, 9, {}}, {18, 9, {9, 9}}, {5, 2, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("items " + std::to_string(c.items) + " max " + std::to_string(c.maxCells));
        info.shopItems.clear();
        g_maxCells = c.maxCells;
        AddSkins(c.items);
        ShopScreenGroup* group = MakeGroup();
        EXPECT_EQ(PageSizes(group), c.pages);
        // Runs on across the pages instead of restarting on each one, so the cells read page by
        // page must repeat the catalogue's order. The check after the loop makes sure no item was
        // dropped at the end.
        size_t index = 0;
        for (ShopScreenPage* page : group->Pages) {
            EXPECT_EQ(page->_groupInfo, &info);
            for (ShopScreenCell* cell : page->Cells) EXPECT_EQ(cell->ShopItem, info.shopItems[index++]);
        }
        EXPECT_EQ(index, info.shopItems.size());
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "maxCellsCount"), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ShopPaging, MaxCellsBelowOneCountsAsOneWithOneWarning) {
    for (int maxCells : {0, -3}) {
        // Cleared in each round so that the warning is counted for this value alone.
        log.Clear();
        info.shopItems.clear();
        g_maxCells = maxCells;
        AddSkins(3);
        ShopScreenGroup* group = MakeGroup();
        EXPECT_EQ(PageSizes(group), (std::vector<size_t>{1, 1, 1}));
        // Three pages are made, yet the warning comes once for the whole group, not once per page.
        EXPECT_EQ(log.Count(LogLevel::Warning, "maxCellsCount"), 1);
        EXPECT_EQ(group->Pages[0]->MaxCellsCount(), 1);
    }
}

TEST_F(ShopPaging, ReinitialisingReplacesThePages) {
    AddSkins(12);
    ShopScreenGroup* group = MakeGroup();
    ASSERT_EQ(group->Pages.size(), 2u);
    // The same list shrinks from 12 items to 4, so the second Initialize has to give up a page,
    // not just refill the two it had.
    info.shopItems.resize(4);
    group->Initialize(&info, group->GetTransform(), nullptr);
    engine.RunFrames(1);
    EXPECT_EQ(PageSizes(group), (std::vector<size_t>{4}));
    std::vector<ShopScreenPage*> live;
    // The Pages list alone could be right while old page objects still hang under the group, so
    // the hierarchy is searched too. The frame run above gives the old objects time to go.
    group->GetGameObject()->GetComponentsInChildren<ShopScreenPage>(live, true);
    EXPECT_EQ(live.size(), 1u);
}

TEST_F(ShopPaging, BrokenPageTemplateStopsWithAnError) {
    AddSkins(3);
    GameObject* object = GameObject::Create("Group");
    // Built by hand instead of through MakeGroup, because the page template has to be changed
    // before Initialize reads it.
    ShopScreenGroup* group = object->AddComponent<ShopScreenGroup>();
    group->pageTemplate = "TestShopCell";  // a template without a page
    group->Initialize(&info, object->GetTransform(), nullptr);
    EXPECT_TRUE(group->Pages.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "makes no ShopScreenPage"), 1);
}

TEST_F(ShopPaging, CellsShowTheOpenLookAndSelectOnlyOpenItems) {
    AddSkins(2);  // the first is the default (open), the second locked
    ShopScreenGroup* group = MakeGroup();
    ShopScreenPage* page = group->Pages[0];
    ShopScreenCell* open = page->Cells[0];
    ShopScreenCell* locked = page->Cells[1];
    EXPECT_TRUE(open->iconImageEnable->ActiveSelf());
    EXPECT_FALSE(open->iconImageDisable->ActiveSelf());
    EXPECT_FALSE(locked->iconImageEnable->ActiveSelf());
    EXPECT_TRUE(locked->iconImageDisable->ActiveSelf());
    EXPECT_EQ(open->shownIcon, "icon_0");
    EXPECT_TRUE(page->ContainsClosedItems());

    std::vector<ShopScreenCell*> selected;
    // OnSelected is static and outlives this test, and the lambda refers to the local `selected`.
    // It must be unsubscribed before the test returns, or a later selection would write to a dead
    // vector.
    ShopScreenCell::OnSelected().Subscribe([&](ShopScreenCell* c) { selected.push_back(c); }, this);
    locked->selectButton->OnClick().Invoke();
    open->selectButton->OnClick().Invoke();
    open->selectButton->OnClick().Invoke();  // already selected: nothing
    // Three clicks leave one entry: the locked cell raises nothing, and the repeated click on the
    // selected cell is ignored.
    EXPECT_EQ(selected, (std::vector<ShopScreenCell*>{open}));
    EXPECT_TRUE(open->isSelected);
    open->Unselect(true);
    EXPECT_FALSE(open->isSelected);

    page->SetIsInteractable(false);
    EXPECT_FALSE(open->selectButton->Interactable());
    group->SetIsInteractable(true);
    // The call on the group reaches the cells of its pages and undoes what the page call switched
    // off. The locked cell becomes interactable as well: being locked blocks the selection, not
    // the button.
    EXPECT_TRUE(locked->selectButton->Interactable());
    ShopScreenCell::OnSelected().Unsubscribe(this);
}

}  // namespace
