/*
 * Keeps entries in a map alone; with failWrites_ set, each change is refused before the map is
 * touched, so the old entries stay readable.
 */
#include "platform/storage/memory/MemoryStore.h"

bool MemoryStore::Write(std::string_view key, const StoreEntry& entry) {
    if (failWrites_) return false;
    auto it = entries_.find(key);
    if (it == entries_.end())
        entries_.emplace(std::string(key), entry);
    else
        it->second = entry;
    return true;
}

bool MemoryStore::Erase(std::string_view key) {
    if (failWrites_) return false;
    auto it = entries_.find(key);
    // A missing key still counts as erased.
    if (it != entries_.end()) entries_.erase(it);
    return true;
}

bool MemoryStore::EraseAll() {
    if (failWrites_) return false;
    entries_.clear();
    return true;
}
