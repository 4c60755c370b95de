#pragma once
// The save file: one SQLite database, `prefs.sqlite3` in the save directory, with one table
//
//   CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)
//
// where type 0 is an integer (value INTEGER), 1 a float (value REAL), 2 a string (value TEXT).
// This layout is the game's save format: keep it stable. Every write is its own committed
// transaction in write-ahead-log mode, so a value whose set has returned survives the process
// being killed right afterwards; writes made inside a store transaction (KeyValueStore.h) are
// one SQLite transaction, committed when it ends. Keys and values are always bound parameters.
//
// A write that the file refuses for a passing reason (locked by another process, disk full) is
// retried a few times with a short back-off (about 0.75 s in all), saying so once per run.
//
// A file that is not a database (also one shorter than a database page, 512 bytes, which SQLite
// would take for a new database), fails its integrity check or has another `prefs` table is
// moved aside as `prefs.sqlite3.corrupt-<UTC timestamp>` (with its -wal and -shm files), an
// error is logged and the store starts empty. Rows of an unknown type or with a value that
// does not fit their type are skipped with a warning and left in the file.
#include <memory>
#include <string>

#include "platform/storage/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore : public KeyValueStore {
public:
    static constexpr const char* FileName = "prefs.sqlite3";

    // Opens (or creates) `directory`/prefs.sqlite3. Null, with the reason logged, only when no
    // usable database can be made there at all (an unreadable file is moved aside first).
    static std::unique_ptr<SqliteStore> Open(const std::string& directory);
    ~SqliteStore() override;

    std::string Describe() const override { return path_; }
    const std::string& Path() const { return path_; }
    // The name the damaged file was moved to when Open found one; empty otherwise.
    const std::string& MovedAsidePath() const { return movedAside_; }

protected:
    const StoreEntries& Entries() const override { return entries_; }
    bool Write(std::string_view key, const StoreEntry& entry) override;
    bool Erase(std::string_view key) override;
    bool EraseAll() override;
    bool Flush() override;
    bool BeginBatch() override;
    bool CommitBatch() override;

private:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {}
    // Opens the file and checks it; false with the reason when it is unusable, with `damaged`
    // set when the file itself is at fault (not a database, corrupt, another layout).
    bool OpenChecked(std::string& error, bool& damaged);
    bool LoadEntries(std::string& error);
    bool Prepare(std::string& error);
    void Close();
    bool Step(sqlite3_stmt* stmt, const char* what);
    bool ExecRetrying(const char* sql, std::string& error);
    // A write refused for a passing reason (locked, busy, disk full, I/O) is tried again after a
    // short back-off, up to kRetries times; the first retry of the run logs one warning. True
    // when the caller should try again (after the wait).
    bool RetryAfter(int rc, int attempt);
    static constexpr int kRetries = 4;
    static constexpr int kBackOffMs[kRetries] = {50, 100, 200, 400};
    bool retryAnnounced_ = false;

    std::string path_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    StoreEntries entries_;
    // The open batch: the entries as they were before it, and whether a write in it failed.
    bool inBatch_ = false;
    bool batchFailed_ = false;
    StoreEntries beforeBatch_;
};
