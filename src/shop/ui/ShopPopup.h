#pragma once
// The shop popup: one tab and tab button per item type of the catalogue; tapping an open cell
// equips its item.
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/reactive/Disposable.h"
#include "platform/scene/Template.h"
#include "ui/BaseScreen.h"

class Animator;
class ShopScreenCell;
class ShopScreenTab;
class ShopScreenTabButton;
class UIShopPreview;

class ShopPopup : public BaseScreen {
public:
    static inline const std::string ShowTrigger = "Show";

    Button* backButton = nullptr;
    TemplateRef tabTemplate;
    Transform* tabParent = nullptr;
    TemplateRef tabButtonTemplate;
    Transform* tabButtonParent = nullptr;
    Animator* animator = nullptr;          // the popup's appearance ("Show")
    UIShopPreview* shopPreview = nullptr;  // the live 3D preview of the tab's equipped item
    std::vector<ShopScreenTabButton*> tabButtons;
    std::vector<ShopScreenTab*> tabs;
    std::optional<ItemType> _currentItemType;

    void Awake() override;
    void OnDestroy() override;
    void Initialize(void* settings, const UiControlCallbacksInfo& callbacks) override;
    void ShowTab(ItemType itemType);

private:
    DisposablePtr firstPageStep_;
    void ShowCurrentPage(ShopScreenTab* tab);
    void OnCellSelected(ShopScreenCell* cell);
    void OnTabButtonClick(ItemType itemType);
    void OnItemPurchased();
};
