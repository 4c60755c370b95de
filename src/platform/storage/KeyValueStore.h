#pragma once
// The persistent key/value store: 32-bit integers, 32-bit floats and strings by key.
//
//   KeyValueStore& store = Storage::Current();
//   store.SetInt("coins_count", 240);          // committed before it returns
//   int coins = store.GetInt("coins_count", 0);
//
// Reading a missing key, or an entry of another type than asked, gives the caller's default.
// Every write is traced as `store` with the key and the value. Backends: SQLite
// (storage/sqlite/) for the game, in-memory (storage/memory/) for tests and as the fallback
// when no save file can be opened.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class StoreEntryType : int32_t { Int = 0, Float = 1, String = 2 };

struct StoreEntry {
    StoreEntryType type = StoreEntryType::Int;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// Entries by key; heterogeneous lookup so reads by string_view allocate nothing.
using StoreEntries = std::map<std::string, StoreEntry, std::less<>>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    // False when the key is missing or holds another type; `out` is then untouched.
    bool TryGetInt(std::string_view key, int32_t& out) const;
    bool TryGetFloat(std::string_view key, float& out) const;
    bool TryGetString(std::string_view key, std::string& out) const;
    bool HasKey(std::string_view key) const { return Find(key) != nullptr; }
    // The entry's type; false when the key is missing.
    bool TryGetType(std::string_view key, StoreEntryType& out) const;
    int Count() const { return static_cast<int>(Entries().size()); }
    // Every key, sorted (tools and tests that audit a save).
    std::vector<std::string> Keys() const;
    // A copy of every entry (a session record keeps the store its run started on).
    StoreEntries Snapshot() const { return Entries(); }

    // Each write replaces the entry whatever its type. False when the backend could not
    // persist it (logged); the entry then keeps its previous state.
    bool SetInt(std::string_view key, int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Flushes to storage. Backends commit every write at once, so this is never needed for
    // durability.
    bool Save() { return Flush(); }

    // Several writes as one transaction: what is written between BeginTransaction and the
    // matching CommitTransaction reaches storage together or not at all (a process killed in
    // between keeps none of it). Reads see each write at once. Transactions nest; only the
    // outermost commits. A transaction that storage refuses is rolled back: every entry it
    // wrote reads as before it began, and CommitTransaction returns false (logged). Prefer
    // the StoreTransaction scope below.
    void BeginTransaction();
    bool CommitTransaction();
    bool InTransaction() const { return transactionDepth_ > 0; }

    // Where the store lives, for messages ("memory" for the in-memory store).
    virtual std::string Describe() const = 0;

protected:
    virtual const StoreEntries& Entries() const = 0;
    virtual bool Write(std::string_view key, const StoreEntry& entry) = 0;
    virtual bool Erase(std::string_view key) = 0;
    virtual bool EraseAll() = 0;
    virtual bool Flush() = 0;
    // The backend's side of the outermost transaction. Backends that commit nothing to
    // storage keep the defaults.
    virtual bool BeginBatch() { return true; }
    virtual bool CommitBatch() { return true; }

private:
    const StoreEntry* Find(std::string_view key) const;
    int transactionDepth_ = 0;
    int transactionWrites_ = 0;
};

// A transaction over the current store for the length of a scope; it commits when the scope
// ends, or earlier with Commit().
//
//   {
//       StoreTransaction tx;
//       store.SetInt("coins_count", 950);
//       store.SetInt("current_level_number", 4);
//   }                                      // both committed here, together
class StoreTransaction {
public:
    StoreTransaction();
    explicit StoreTransaction(KeyValueStore& store);
    ~StoreTransaction() { Commit(); }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;
    // False when storage refused the transaction (its writes are then rolled back).
    bool Commit();

private:
    KeyValueStore* store_;
    bool open_ = true;
    bool ok_ = true;
};

// The store the game uses. A new engine run starts with an empty in-memory store; the
// application opens the save file with OpenSaveDirectory.
class Storage {
public:
    static KeyValueStore& Current();
    static void Use(std::unique_ptr<KeyValueStore> store);
    // Resolves the save directory (see SaveDirectory.h), creates it and opens prefs.sqlite3
    // in it. On failure an error is logged and the game runs on an in-memory store; returns
    // false then.
    static bool OpenSaveDirectory(const std::string& saveOption);
    // The directory OpenSaveDirectory resolved; empty when none could be used.
    static const std::string& Directory();
};
