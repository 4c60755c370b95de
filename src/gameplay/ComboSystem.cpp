/*
 * Keeps the combo count and announces changes; setting the value it already has stays silent.
 */
#include "gameplay/ComboSystem.h"

#include "platform/core/Trace.h"

void ComboSystem::SetComboValue(int value) {
    if (value == comboValue) return;
    int previous = comboValue;
    if (Trace::Enabled()) TraceEvent("combo").Field("previous", previous).Field("current", value);
    OnValueChange.Raise(previous, value);
    comboValue = value;
}
