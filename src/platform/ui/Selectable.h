#pragma once
// Controls that react to the pointer: the selectable base (interactable switch, press state,
// colour tint of a target graphic), buttons with click listeners, and toggles.
#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiEvent.h"

class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    // Raised for every accepted click of any button or toggle, before its own handlers run.
    static inline Event<Selectable*> OnAnyClick;
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // tinted by state; none: no tint
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.80f, 0.80f, 0.80f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // The own switch and every canvas group above that it obeys.
    bool IsInteractable() const;
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    // Held down with the pointer still over it ("still pressed").
    bool IsPressed() const;
    bool IsPointerDown() const { return isPointerDown_; }
    bool IsPointerInside() const { return isPointerInside_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    void UpdateTint();

private:
    bool isPointerDown_ = false;
    bool isPointerInside_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;
    UiEvent<>& OnClick() { return onClick; }
    void OnPointerClick(PointerEventData& e) override;
    // What a click does, also for code that presses the button directly.
    void Press();
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;  // shown while on (the check mark)
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on, bool notify = true);
    void OnEnable() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    bool isOn_ = false;
};
