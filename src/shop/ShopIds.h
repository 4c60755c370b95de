#pragma once
// Identifier helpers of the catalogue's authoring steps, and the item-type comparer of the
// shop's maps.
#include <cstddef>
#include <set>

#include "core/Enums.h"

// Unique item and cost keys: random numbers from 0 to 99999 not yet taken.
class UniqueIDCreater {
public:
    static constexpr int Range = 100000;
    static void Clear();
    // False when `id` is already taken.
    static bool AddID(int id);
    // A new identifier, taken; -1 when every identifier of the range is taken. A bounded
    // number of random draws, then a scan for a free one.
    static int GetNewID();

private:
    static std::set<int>& Ids();
};

// Free identifiers from 0 to 999999 (nothing in the game uses it).
class IDRandomizer {
public:
    static constexpr int Range = 1000000;
    // A free identifier, not taken; -1 when none is free.
    int GetFreeID() const;
    void AddID(int id);
    void RemoveID(int id);
    const std::set<int>& PreparedIds() const { return preparedIds; }

private:
    std::set<int> preparedIds;
};

struct ItemTypeComparer {
    bool operator()(ItemType a, ItemType b) const { return static_cast<int>(a) == static_cast<int>(b); }
    size_t operator()(ItemType v) const { return static_cast<size_t>(static_cast<int>(v)); }
};
