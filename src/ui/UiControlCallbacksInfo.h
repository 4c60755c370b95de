#pragma once
// The four show/hide callbacks of a UI control, each a list of zero or more callables taking
// the control. Copied whole wherever it is passed.
#include <functional>
#include <vector>

class UiControl;

using UiControlAction = std::function<void(UiControl*)>;

struct UiControlCallbackList {
    std::vector<UiControlAction> items;

    void Add(UiControlAction action) {
        if (action) items.push_back(std::move(action));
    }
    void Add(const UiControlCallbackList& other) { items.insert(items.end(), other.items.begin(), other.items.end()); }
    // Invokes a copy, so a callable may change the list it came from.
    void Invoke(UiControl* control) const {
        std::vector<UiControlAction> copy = items;
        for (auto& a : copy) a(control);
    }
    bool Empty() const { return items.empty(); }
};

struct UiControlCallbacksInfo {
    UiControlCallbackList beforeShowCallback;
    UiControlCallbackList afterShowCallback;
    UiControlCallbackList beforeHideCallback;
    UiControlCallbackList afterHideCallback;
};
