/*
 * Typed reads and writes by key rest here on a few virtual calls that a backend supplies. Reads
 * look in the map returned by Entries(); writes fill a StoreEntry, hand it to Write and trace the
 * outcome. A depth counter folds nested transactions into one backend batch, and StoreTransaction
 * ties such a transaction to a scope. Storage owns the current store and falls back to an
 * in-memory one when no other was given or the save file cannot be opened.
 */
#include "platform/storage/KeyValueStore.h"

#include "platform/core/StaticState.h"
#include "platform/core/Trace.h"
#include "platform/core/Log.h"
#include "platform/storage/SaveDirectory.h"
#include "platform/storage/memory/MemoryStore.h"
#include "platform/storage/sqlite/SqliteStore.h"

namespace {
// Traces the value that was attempted, even when the backend refused it. The `ok` field appears
// only on failure.
void TraceWrite(std::string_view key, const StoreEntry& entry, bool ok) {
    if (!Trace::Enabled()) return;
    TraceEvent ev("store");
    ev.Field("key", key);
    switch (entry.type) {
        case StoreEntryType::Int:
            ev.Field("value", entry.intValue);
            break;
        case StoreEntryType::Float:
            ev.Field("value", entry.floatValue);
            break;
        case StoreEntryType::String:
            ev.Field("value", std::string_view(entry.stringValue));
            break;
    }
    if (!ok) ev.Field("ok", false);
}

void TraceDelete(std::string_view key, bool all, bool ok) {
    if (!Trace::Enabled()) return;
    TraceEvent ev("store");
    if (all)
        ev.Field("op", "delete_all");
    else
        ev.Field("key", key).Field("op", "delete");
    if (!ok) ev.Field("ok", false);
}
}  // namespace

// The pointer leads into the backend's own map, so it must not be kept across a write or delete.
const StoreEntry* KeyValueStore::Find(std::string_view key) const {
    const StoreEntries& entries = Entries();
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

std::vector<std::string> KeyValueStore::Keys() const {
    std::vector<std::string> keys;
    for (const auto& entry : Entries()) keys.push_back(entry.first);
    return keys;
}

bool KeyValueStore::TryGetType(std::string_view key, StoreEntryType& out) const {
    const StoreEntry* e = Find(key);
    if (!e) return false;
    out = e->type;
    return true;
}

bool KeyValueStore::TryGetInt(std::string_view key, int32_t& out) const {
    const StoreEntry* e = Find(key);
    if (!e || e->type != StoreEntryType::Int) return false;
    out = e->intValue;
    return true;
}

bool KeyValueStore::TryGetFloat(std::string_view key, float& out) const {
    const StoreEntry* e = Find(key);
    if (!e || e->type != StoreEntryType::Float) return false;
    out = e->floatValue;
    return true;
}

bool KeyValueStore::TryGetString(std::string_view key, std::string& out) const {
    const StoreEntry* e = Find(key);
    if (!e || e->type != StoreEntryType::String) return false;
    out = e->stringValue;
    return true;
}

// The by-value parameter doubles as the output: TryGetInt overwrites it only on a match. With a
// Float stored under the key, GetInt(key, 7) returns 7.
int32_t KeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
    TryGetInt(key, defaultValue);
    return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    TryGetFloat(key, defaultValue);
    return defaultValue;
}

// Does its own lookup so that the default is copied into a string only when it is needed.
std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const StoreEntry* e = Find(key);
    if (!e || e->type != StoreEntryType::String) return std::string(defaultValue);
    return e->stringValue;
}

void KeyValueStore::BeginTransaction() {
    // The depth rises even if BeginBatch then fails, so each Begin still pairs with one Commit.
    if (transactionDepth_++ > 0) return;
    transactionWrites_ = 0;
    if (!BeginBatch()) Log::Error("Cannot begin a transaction on " + Describe() + "; its writes go one by one");
}

bool KeyValueStore::CommitTransaction() {
    // A commit without a begin is harmless and must not take the depth below zero.
    if (transactionDepth_ == 0) return true;
    // Two Begins and two Commits take the depth through 1, 2, 1, 0, and only the step to 0 reaches
    // CommitBatch. An inner commit therefore returns true before anything is known to be stored.
    if (--transactionDepth_ > 0) return true;
    bool ok = CommitBatch();
    if (Trace::Enabled()) {
        TraceEvent ev("store");
        ev.Field("op", "commit").Field("writes", transactionWrites_);
        if (!ok) ev.Field("ok", false);
    }
    return ok;
}

StoreTransaction::StoreTransaction() : StoreTransaction(Storage::Current()) {}

// Holds a plain pointer, so the store must outlive the scope; Storage::Use must not replace it in
// between.
StoreTransaction::StoreTransaction(KeyValueStore& store) : store_(&store) { store_->BeginTransaction(); }

bool StoreTransaction::Commit() {
    // Makes a second call, such as the destructor's after an explicit Commit, return the first
    // result without lowering the depth again.
    if (!open_) return ok_;
    open_ = false;
    ok_ = store_->CommitTransaction();
    return ok_;
}

bool KeyValueStore::SetInt(std::string_view key, int32_t value) {
    StoreEntry entry;
    entry.type = StoreEntryType::Int;
    entry.intValue = value;
    bool ok = Write(key, entry);
    // Counts attempts, refused ones included, for the commit trace.
    if (transactionDepth_ > 0) ++transactionWrites_;
    TraceWrite(key, entry, ok);
    return ok;
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
    StoreEntry entry;
    entry.type = StoreEntryType::Float;
    entry.floatValue = value;
    bool ok = Write(key, entry);
    if (transactionDepth_ > 0) ++transactionWrites_;
    TraceWrite(key, entry, ok);
    return ok;
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    StoreEntry entry;
    entry.type = StoreEntryType::String;
    // Copies by length, so a value may contain zero bytes.
    entry.stringValue.assign(value.data(), value.size());
    bool ok = Write(key, entry);
    if (transactionDepth_ > 0) ++transactionWrites_;
    TraceWrite(key, entry, ok);
    return ok;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    bool ok = Erase(key);
    TraceDelete(key, false, ok);
    return ok;
}

bool KeyValueStore::DeleteAll() {
    bool ok = EraseAll();
    TraceDelete({}, true, ok);
    return ok;
}

namespace {
struct StorageState {
    std::unique_ptr<KeyValueStore> store;
    std::string directory;
};

// The initialiser runs once, so the reset handler is registered once however often State() is
// called.
StorageState& State() {
    static StorageState* state = [] {
        static StorageState s;
        StaticState::OnReset([] {
            s.store = std::make_unique<MemoryStore>();
            s.directory.clear();
        });
        return &s;
    }();
    return *state;
}
}  // namespace

KeyValueStore& Storage::Current() {
    StorageState& s = State();
    // Covers use before any store was set. The reference returned is good only until the store is
    // replaced.
    if (!s.store) s.store = std::make_unique<MemoryStore>();
    return *s.store;
}

void Storage::Use(std::unique_ptr<KeyValueStore> store) {
    State().store = store ? std::move(store) : std::make_unique<MemoryStore>();
}

const std::string& Storage::Directory() { return State().directory; }

bool Storage::OpenSaveDirectory(const std::string& saveOption) {
    StorageState& s = State();
    // Cleared first, so a failure to resolve or create leaves no directory from an earlier call.
    s.directory.clear();
    std::string dir, error;
    if (!SaveDirectory::Resolve(saveOption, dir, error) || !SaveDirectory::Create(dir, error)) {
        Log::Error("No save directory (" + error + "); progress will not be kept");
        Use(std::make_unique<MemoryStore>());
        return false;
    }
    // Set before the database is opened, so the directory is still reported when only the file
    // fails.
    s.directory = dir;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(dir);
    if (!store) {
        Log::Error("Progress will not be kept in this run");
        Use(std::make_unique<MemoryStore>());
        return false;
    }
    Use(std::move(store));
    return true;
}
