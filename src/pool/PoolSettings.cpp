/*
 * Keeps minItems, threshold and speed within their limits on each path that writes them. Setters
 * clamp the value they are given, while copying and reading store raw values first and then call
 * Validate.
 */
#include "pool/PoolSettings.h"

#include <algorithm>

// Goes through assignment so that a copy is validated too.
PoolSettings::PoolSettings(const PoolSettings& src) { *this = src; }

PoolSettings& PoolSettings::operator=(const PoolSettings& src) {
    prewarm = src.prewarm;
    autoCreate = src.autoCreate;
    autoEnableDisable = src.autoEnableDisable;
    minItems = src.minItems;
    threshold = src.threshold;
    speed = src.speed;
    _debug = src._debug;
    Validate();
    return *this;
}

void PoolSettings::SetMinItems(int value) {
    value = std::max(0, value);
    if (value == minItems) return;
    minItems = value;
    // A threshold below the minimum would make the pool fill and trim in turn forever.
    if (threshold < minItems) threshold = minItems;
}

void PoolSettings::SetThreshold(int value) {
    // With minItems at 5, a threshold of 2 is stored as 5.
    value = std::max(minItems, value);
    if (value != threshold) threshold = value;
}

void PoolSettings::SetSpeed(float value) {
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so NaN becomes 0.
    value = std::max(0.0f, value);
    if (value != speed) speed = value;
}

void PoolSettings::Validate() {
    // The minimum is settled first because the threshold is measured against it: -3 and -1 become
    // 0 and 0.
    minItems = std::max(0, minItems);
    threshold = std::max(minItems, threshold);
    if (!(speed > 0)) speed = 0;  // also turns NaN into "stopped"
}

void PoolSettings::Read(JsonReader& reader, const Json& obj) {
    reader.Read(obj, "prewarm", prewarm);
    reader.Read(obj, "autoCreate", autoCreate);
    reader.Read(obj, "autoEnableDisable", autoEnableDisable);
    reader.Read(obj, "minItems", minItems);
    reader.Read(obj, "threshold", threshold);
    reader.Read(obj, "speed", speed);
    reader.Read(obj, "debug", _debug);
    Validate();
}

bool PoolSettings::operator==(const PoolSettings& o) const {
    return prewarm == o.prewarm && autoCreate == o.autoCreate && autoEnableDisable == o.autoEnableDisable &&
           minItems == o.minItems && threshold == o.threshold && speed == o.speed && _debug == o._debug;
}
