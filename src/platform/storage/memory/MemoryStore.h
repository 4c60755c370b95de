#pragma once
// The in-memory store: entries live as long as the object. Tests use it, and the game falls
// back to it when no save file can be opened.
#include "platform/storage/KeyValueStore.h"

class MemoryStore : public KeyValueStore {
public:
    MemoryStore() = default;
    // Starts with these entries (a replay starts on the store its record was made on).
    explicit MemoryStore(StoreEntries entries) : entries_(std::move(entries)) {}
    std::string Describe() const override { return "memory"; }
    // When set, every later write fails (tests of write failures).
    void SetFailWrites(bool fail) { failWrites_ = fail; }

protected:
    const StoreEntries& Entries() const override { return entries_; }
    bool Write(std::string_view key, const StoreEntry& entry) override;
    bool Erase(std::string_view key) override;
    bool EraseAll() override;
    bool Flush() override { return true; }

private:
    StoreEntries entries_;
    bool failWrites_ = false;
};
