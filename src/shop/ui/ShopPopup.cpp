/*
 * Builds the shop's tabs and buttons from the catalogue and turns cell selection into equipment.
 * Initialize creates the widgets and shows the first type; after that ShowTab switches the
 * preview, tabs and buttons together. Cells, tab buttons and pages report through static events,
 * which the popup listens to from Awake to OnDestroy. A selected open cell unselects the other
 * cells of its tab and has its item stored as equipped, unless that item is already in use.
 */
#include "shop/ui/ShopPopup.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/reactive/Observable.h"
#include "platform/scene/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/KeyValueStore.h"
#include "progress/StatisticsManager.h"
#include "shop/ShopManager.h"
#include "shop/preview/ShopScreenScene.h"
#include "shop/preview/UIShopPreview.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenPage.h"
#include "shop/ui/ShopScreenTab.h"
#include "shop/ui/ShopScreenTabButton.h"

void ShopPopup::Awake() {
    BaseScreen::Awake();
    ShopScreenCell::OnSelected().Subscribe(this, &ShopPopup::OnCellSelected);
    ShopScreenTabButton::OnClick().Subscribe(this, &ShopPopup::OnTabButtonClick);
    ShopScreenPage::OnItemPurchased().Subscribe(this, &ShopPopup::OnItemPurchased);
    if (backButton)
        backButton->OnClick().AddListener([this] {
            // The button is disabled before hiding, so a second tap during the closing does not
            // ask for it again.
            backButton->SetInteractable(false);
            Hide();
        });
}

void ShopPopup::OnDestroy() {
    DisposeAndReset(firstPageStep_);
    // The events are static and outlive the popup, so each subscription made in Awake is taken
    // back here.
    ShopScreenCell::OnSelected().Unsubscribe(this);
    ShopScreenTabButton::OnClick().Unsubscribe(this);
    ShopScreenPage::OnItemPurchased().Unsubscribe(this);
    BaseScreen::OnDestroy();
}

void ShopPopup::Initialize(void* settings, const UiControlCallbacksInfo& callbacks) {
    BaseScreen::Initialize(settings, callbacks);
    // The catalogue is taken by reference because each tab is given the address of its entry
    // below; with a copy that address would point at a local.
    std::vector<ShopInfo::ShopItemsTypesGroupInfo>& data = ShopManager::Instance()->MutableShopInfo().data;
    for (ShopInfo::ShopItemsTypesGroupInfo& entry : data) {
        GameObject* object = Instantiate(tabButtonTemplate, tabButtonParent ? tabButtonParent : GetTransform());
        ShopScreenTabButton* button = object ? object->GetComponent<ShopScreenTabButton>() : nullptr;
        if (!button) continue;
        // Named by type, so input scripts can tell the instances apart.
        object->SetName(std::string("TabButton") + ToString(entry.type));
        button->Initialize(entry.type);
        button->CheckBadgeAvailability();
        tabButtons.push_back(button);
    }
    for (ShopInfo::ShopItemsTypesGroupInfo& entry : data) {
        GameObject* object = Instantiate(tabTemplate, tabParent ? tabParent : GetTransform());
        ShopScreenTab* tab = object ? object->GetComponent<ShopScreenTab>() : nullptr;
        if (!tab) continue;
        object->SetName(std::string("Tab") + ToString(entry.type));
        tab->Initialize(&entry);
        tabs.push_back(tab);
    }
    // An empty catalogue opens the popup without tabs.
    if (data.empty()) {
        Log::Warning("Shop: the catalogue is empty; the shop opens without tabs");
    } else {
        // The pages are laid out by the next frame: show the first tab's page again then.
        DisposeAndReset(firstPageStep_);
        // The step calls ShowCurrentPage directly, because a second ShowTab for the same type
        // would return at once. It is kept in firstPageStep_ so that OnDestroy can cancel it.
        firstPageStep_ = Observable::NextFrame(
            [this] {
                if (!tabs.empty()) ShowCurrentPage(tabs.front());
            },
            this);
        ShowTab(data.front().type);
    }
    if (animator) animator->SetTrigger(ShowTrigger);
}

void ShopPopup::ShowTab(ItemType itemType) {
    // Tapping the button of the tab already shown changes nothing. On the first call the optional
    // is empty, so whichever type comes first gets through.
    if (_currentItemType && *_currentItemType == itemType) return;
    _currentItemType = itemType;
    if (shopPreview) shopPreview->ShowPreview(itemType);
    ShopScreenTab* first = nullptr;
    for (ShopScreenTab* tab : tabs) {
        if (tab->CurrentItemType() == itemType) {
            tab->Show();
            // Every tab of the type is shown, but only the first one has its page chosen.
            if (!first) first = tab;
        } else {
            tab->Hide();
        }
    }
    for (ShopScreenTabButton* button : tabButtons) button->SetActive(button->itemType == itemType);
    if (first) ShowCurrentPage(first);
}

void ShopPopup::ShowCurrentPage(ShopScreenTab* tab) {
    if (shopPreview) shopPreview->ShowPreview(tab->CurrentItemType());
    std::string key;
    // The result is not checked: when nothing is stored, the lookup below falls back to the type's
    // default item, whose page is then shown.
    StatisticsManager::Instance()->CurrentShopEquippedItems().TryGetEquippedItem(tab->CurrentItemType(), key);
    ShopItemBase* item = nullptr;
    if (ShopManager::Instance()->TryGetCurrentOrDefaultShopItem(key, tab->CurrentItemType(), item) && item)
        tab->ShowPage(item);
}

void ShopPopup::OnCellSelected(ShopScreenCell* cell) {
    // A locked cell is ignored here, so a purchase must open its item before selecting the cell
    // for the item to be equipped.
    if (!cell->ShopItem || !cell->ShopItem->IsOpen()) return;
    if (cell->Tab)
        cell->Tab->ForEachCell([cell](ShopScreenCell* other) {
            // Unselect raises no event, so clearing the other cells does not lead back into this
            // handler.
            if (other != cell) other->Unselect(true);
        });
    // Showing the equipped item's page selects its cell: that is no change of equipment. With
    // nothing stored the type's default item is the one in use.
    ShopEquippedItems& equipped = StatisticsManager::Instance()->CurrentShopEquippedItems();
    const ItemType type = cell->ShopItem->CurrentItemType();
    std::string key;
    equipped.TryGetEquippedItem(type, key);
    ShopItemBase* current = nullptr;
    if (ShopManager::Instance()->TryGetCurrentOrDefaultShopItem(key, type, current) && current == cell->ShopItem)
        return;
    equipped.EquipItem(type, cell->ShopItem->contentKey);
    // Traced once stored; an equip inside a purchase is traced with the purchase.
    if (Trace::Enabled() && !Storage::Current().InTransaction())
        TraceEvent("equip").Field("type", ToString(type)).Field("item", cell->ShopItem->contentKey);
}

void ShopPopup::OnTabButtonClick(ItemType itemType) { ShowTab(itemType); }

void ShopPopup::OnItemPurchased() {
    for (ShopScreenTabButton* button : tabButtons) button->CheckBadgeAvailability();
    // The scene is null while no preview is live, for instance before the preview's first build;
    // the badges are still refreshed then.
    if (ShopScreenScene* scene = shopPreview ? shopPreview->GetShopScreenScene() : nullptr) scene->PlayOpenEffect();
}
