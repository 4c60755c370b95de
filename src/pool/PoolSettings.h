#pragma once
// How a pool fills, trims and hands out its items. Every write keeps the bounds consistent:
// minItems >= 0, threshold >= minItems, speed >= 0.
#include "platform/assets/Json.h"

class PoolSettings {
public:
    PoolSettings() = default;
    // Takes every field of `src`, with the limits applied.
    PoolSettings(const PoolSettings& src);
    PoolSettings& operator=(const PoolSettings& src);

    bool Prewarm() const { return prewarm; }
    void SetPrewarm(bool value) { prewarm = value; }
    bool AutoCreate() const { return autoCreate; }
    void SetAutoCreate(bool value) { autoCreate = value; }
    bool AutoEnableDisable() const { return autoEnableDisable; }
    void SetAutoEnableDisable(bool value) { autoEnableDisable = value; }
    int MinItems() const { return minItems; }
    // Also lifts the threshold when it would fall below the new minimum.
    void SetMinItems(int value);
    int Threshold() const { return threshold; }
    void SetThreshold(int value);
    float Speed() const { return speed; }
    void SetSpeed(float value);
    bool Debug() const { return _debug; }
    void SetDebug(bool value) { _debug = value; }

    // Applies the three limits to the stored values (after authoring edits).
    void Validate();
    // Reads the authored fields ("prewarm", "autoCreate", "autoEnableDisable", "minItems",
    // "threshold", "speed", "debug"); absent fields keep their values. Validates afterwards.
    void Read(JsonReader& reader, const Json& obj);

    bool operator==(const PoolSettings& other) const;

private:
    bool prewarm = false;           // fill to minItems (and trim to threshold) at start
    bool autoCreate = true;         // popping from an empty pool creates an item
    bool autoEnableDisable = true;  // items inactive while pooled, active when popped
    int minItems = 0;               // lower bound the pool fills up to
    int threshold = 0;              // upper bound the pool trims down to
    float speed = 1;                // seconds per fill/trim period; 0 stops both
    bool _debug = false;            // write the pool's log lines
};
