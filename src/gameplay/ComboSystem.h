#pragma once
// The combo: block and turtle contacts of one burst, turned into fire balls by the level.
#include "platform/core/Event.h"

class ComboSystem {
public:
    // Raised with (previous, new) before the new value is stored.
    Event<int, int> OnValueChange;

    int ComboValue() const { return comboValue; }
    void SetComboValue(int value);
    void Add(int value) { SetComboValue(comboValue + value); }
    void Sub(int value) { SetComboValue(comboValue - value); }
    void Reset() { SetComboValue(0); }

private:
    int comboValue = 0;
};
