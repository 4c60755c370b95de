/*
 * Keeps the whole save in memory as a map and mirrors each change to one SQLite table. Opening
 * checks the file, loads the rows it understands into entries_ and prepares the statements; reads
 * are then served from the map. A write goes to the database first and reaches the map only once
 * SQLite accepted it. A batch copies the map beforehand and puts the copy back if the transaction
 * fails. A damaged file is renamed and replaced by an empty one, while other failures to open
 * yield no store.
 */
#include "platform/storage/sqlite/SqliteStore.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/storage/PageStorage.h"

namespace {
// The smallest database SQLite writes: one page of the smallest page size.
constexpr long long kMinimumFileBytes = 512;

// The value column has no declared type, so SQLite converts nothing and keeps the storage class
// that was bound. LoadEntries relies on this to check a value against its type column.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Runs one statement without results; false with SQLite's message.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return true;
    error = std::string(sql) + ": " + (message ? message : sqlite3_errstr(rc));
    // SQLite allocated the message, so SQLite must free it; null is accepted.
    sqlite3_free(message);
    return false;
}

// Moves a damaged save file and its journal files aside; the new name, or empty on failure.
std::string MoveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + UtcStamp();
    std::string target = base;
    // Two files moved aside within the same second get different names: the second ends in "-1".
    for (int n = 1; FileExists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) return {};
    // SQLite finds these files by the database's name plus the suffix. They follow the main file
    // so that a leftover journal does not lie beside the new database, and so that the damaged one
    // keeps its latest commits.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string from = path + suffix;
        if (FileExists(from)) std::rename(from.c_str(), (target + suffix).c_str());
    }
    return target;
}

// The prefs table, if it exists, must have exactly the save format's columns.
bool CheckSchema(sqlite3* db, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    // For a table that does not exist this gives no rows and no error.
    if (sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    struct Column {
        const char* name;
        const char* type;
        int pk;
    };
    // In table_info, pk is the column's 1-based place in the primary key, and 0 outside it. All
    // three columns must also be NOT NULL.
    const Column expected[] = {{"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"value", "", 0}};
    int count = 0;
    bool ok = true;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (count < 3) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            const Column& c = expected[count];
            if (!name || !type || std::string(name) != c.name || std::string(type) != c.type ||
                sqlite3_column_int(stmt, 2) != 1 || sqlite3_column_int(stmt, 3) != c.pk)
                ok = false;
        }
        // Columns past the third are not compared but still counted, so a table with a fourth one
        // is refused.
        ++count;
    }
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    // A count of zero means there is no table yet, as in a new database, and passes.
    if (count != 0 && (count != 3 || !ok)) {
        error = "the prefs table does not have the save format's columns";
        return false;
    }
    return true;
}
}  // namespace

// Makes at most two attempts: one on the file as it is and, if that proves damaged, one on a new
// file at the same path. Null tells the caller to do without a save file.
std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& directory) {
    std::string path = directory + "/" + FileName;
    // A FIFO or a device in the save file's place would block or be read without end.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Log::Error("Cannot open the save file " + path + ": it is not a regular file");
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    std::string error;
    bool damaged = false;
    if (store->OpenChecked(error, damaged)) return store;
    // The connection must be gone before the file is renamed, or it would stay attached to the
    // moved file. The error text was already copied out.
    store->Close();
    // Only a damaged file is moved aside: a locked or unreadable one is someone else's to fix.
    if (!damaged || !FileExists(path)) {
        Log::Error("Cannot open the save file " + path + ": " + error);
        return nullptr;
    }
    std::string aside = MoveAside(path);
    if (aside.empty()) {
        Log::Error("The save file " + path + " is unreadable (" + error + ") and cannot be moved aside");
        return nullptr;
    }
    Log::Error("The save file " + path + " is unreadable (" + error + "); moved it to " + aside +
               " and starting with empty progress");
    // A new object is used so that no entries loaded from the damaged file carry over.
    std::unique_ptr<SqliteStore> fresh(new SqliteStore(path));
    fresh->movedAside_ = aside;
    std::string again;
    bool damagedAgain = false;
    if (!fresh->OpenChecked(again, damagedAgain)) {
        fresh->Close();
        Log::Error("Cannot create the save file " + path + ": " + again);
        return nullptr;
    }
    return fresh;
}

SqliteStore::~SqliteStore() { Close(); }

void SqliteStore::Close() {
    // The statements go before the connection, which could not fully close while they exist.
    // Finalizing null does nothing and the pointers are reset, so this works after a partly
    // finished open and when the destructor calls it again.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_finalize(eraseAll_);
    upsert_ = erase_ = eraseAll_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

namespace {
bool IsDamage(int rc) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
    // 779 & 0xff is 11, SQLITE_CORRUPT.
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}
}  // namespace

// Sets `damaged` only when the file's content is at fault, since Open then moves the file away. On
// failure the connection and any statements stay as they are, and the caller must Close.
bool SqliteStore::OpenChecked(std::string& error, bool& damaged) {
    damaged = false;
    // SQLite takes a file shorter than its first page for a new, empty database and would
    // write over it; the game's own file is never that short once it has been opened.
    struct stat st;
    // A missing file fails stat and goes on to be created below. An existing file of 0 or 511
    // bytes counts as damaged; one of 512 goes on to the integrity check.
    if (::stat(path_.c_str(), &st) == 0 && st.st_size < kMinimumFileBytes) {
        error = "it is " + std::to_string(st.st_size) + " bytes long, too short to be a database";
        damaged = true;
        return false;
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and that holds the more
        // exact message.
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return false;
    }
    // Short: a busy database is waited for by the write's own retries (RetryAfter), which say so.
    sqlite3_busy_timeout(db_, 100);
    // A file that is not a database fails on its first read, which the integrity check is.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        damaged = IsDamage(sqlite3_extended_errcode(db_));
        return false;
    }
    // The first row reads "ok" for a sound database and otherwise describes a problem. Its text is
    // copied because finalizing the statement frees it.
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) {
        error = sqlite3_errmsg(db_);
        damaged = IsDamage(sqlite3_extended_errcode(db_));
        return false;
    }
    if (verdict != "ok") {
        error = "integrity check failed: " + verdict;
        damaged = true;
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The browser's file system has no shared memory for a WAL index; with a rollback journal
    // the database file alone holds every commit, so each copy to IndexedDB is whole.
    if (!Exec(db_, "PRAGMA journal_mode=DELETE", error)) return false;
#else
    // Comes after the integrity check because switching the journal mode can write to the file.
    if (!Exec(db_, "PRAGMA journal_mode=WAL", error)) return false;
    // In WAL mode NORMAL keeps every committed write through a crash or kill of the process.
    if (!Exec(db_, "PRAGMA synchronous=NORMAL", error)) return false;
#endif
    // Must run before the table is created: IF NOT EXISTS accepts an existing table whatever its
    // columns are, and the statements would then meet the wrong ones.
    if (!CheckSchema(db_, error)) {
        damaged = true;
        return false;
    }
    if (!Exec(db_, kCreateTable, error)) return false;
    if (!LoadEntries(error)) {
        damaged = IsDamage(sqlite3_extended_errcode(db_));
        return false;
    }
    return Prepare(error);
}

// Fills entries_ from the table. A row of unknown form is skipped and counted but stays in the
// file until its key is written or deleted; an SQLite error fails the whole load.
bool SqliteStore::LoadEntries(std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    int rc;
    int skipped = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* keyText = sqlite3_column_text(stmt, 0);
        if (!keyText) {
            ++skipped;
            continue;
        }
        // The byte length is taken after the text, as SQLite may convert the value to produce it,
        // and it preserves zero bytes inside a key.
        std::string key(reinterpret_cast<const char*>(keyText), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        int64_t type = sqlite3_column_int64(stmt, 1);
        int storage = sqlite3_column_type(stmt, 2);
        StoreEntry entry;
        bool ok = false;
        if (type == 0 && storage == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(stmt, 2);
            // SQLite integers have 64 bits: 3000000000 is above INT32_MAX (2147483647), so that
            // row is skipped rather than cut down.
            ok = v >= INT32_MIN && v <= INT32_MAX;
            entry.type = StoreEntryType::Int;
            entry.intValue = static_cast<int32_t>(v);
        } else if (type == 1 && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // A whole number stored as an integer is accepted too, so 2 loads as 2.0.
            double v = sqlite3_column_double(stmt, 2);
            // The limit is the largest finite float. Infinity passes because a float can hold it,
            // while 1e39 is skipped instead of being turned into something else.
            ok = !std::isfinite(v) || std::fabs(v) <= 3.4028234663852886e38;
            entry.type = StoreEntryType::Float;
            entry.floatValue = static_cast<float>(v);
        } else if (type == 2 && storage == SQLITE_TEXT) {
            const unsigned char* text = sqlite3_column_text(stmt, 2);
            entry.type = StoreEntryType::String;
            entry.stringValue.assign(reinterpret_cast<const char*>(text),
                                     static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
            ok = true;
        }
        if (!ok) {
            ++skipped;
            continue;
        }
        entries_[std::move(key)] = std::move(entry);
    }
    // The loop also ends on an error, in which case entries_ holds only part of the save and the
    // open must fail.
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    if (skipped > 0)
        Log::Warning("The save file " + path_ + " has " + std::to_string(skipped) +
                     " entries of an unknown form; they are ignored");
    return true;
}

// The statements are compiled once and reused for every write. If one fails, those already
// prepared are left for Close.
bool SqliteStore::Prepare(std::string& error) {
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1, &upsert_,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &eraseAll_, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

// Decides whether a failed statement is worth another try and, if so, sleeps before returning
// true. Attempts count from 0, so a statement runs at most kRetries + 1 times.
bool SqliteStore::RetryAfter(int rc, int attempt) {
    int primary = rc & 0xff;
    bool transient =
        primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL || primary == SQLITE_IOERR;
    // The bound also keeps `attempt` a valid index for kBackOffMs below.
    if (!transient || attempt >= kRetries) return false;
    // A full disk may have rolled the open transaction back: a retry would write outside it.
    if (inBatch_ && sqlite3_get_autocommit(db_)) return false;
    // One warning is enough; later retries on this store stay quiet.
    if (!retryAnnounced_) {
        retryAnnounced_ = true;
        Log::Warning("The save file " + path_ + " refused a write (" + sqlite3_errstr(rc) +
                     "); retrying with a short back-off");
    }
    ::usleep(static_cast<useconds_t>(kBackOffMs[attempt]) * 1000);
    return true;
}

// Runs a prepared statement whose parameters the caller has already bound, and leaves it reset and
// unbound for the next use.
bool SqliteStore::Step(sqlite3_stmt* stmt, const char* what) {
    int rc;
    for (int attempt = 0;; ++attempt) {
        rc = sqlite3_step(stmt);
        // A statement must be reset before it can run again. Resetting keeps the bindings, so a
        // retry writes the same values; they are cleared only after the loop.
        sqlite3_reset(stmt);
        if (rc == SQLITE_DONE || !RetryAfter(rc, attempt)) break;
    }
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) {
        PageStorage::CommitHappened();
        return true;
    }
    // One refused statement dooms the batch: CommitBatch will roll back the others as well.
    if (inBatch_) batchFailed_ = true;
    Log::Error(std::string("Cannot ") + what + " in the save file " + path_ + ": " + sqlite3_errstr(rc));
    return false;
}

bool SqliteStore::ExecRetrying(const char* sql, std::string& error) {
    for (int attempt = 0;; ++attempt) {
        if (Exec(db_, sql, error)) return true;
        // Exec returns only a bool, so the code is read from the connection, before any other call
        // on it can change it.
        if (!RetryAfter(sqlite3_extended_errcode(db_), attempt)) return false;
    }
}

bool SqliteStore::Write(std::string_view key, const StoreEntry& entry) {
    if (!db_) return false;
    // The length is passed because a string_view need not end in a zero byte. SQLITE_TRANSIENT
    // makes SQLite copy the text, so the binding does not depend on the caller's buffer.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(entry.type));
    switch (entry.type) {
        case StoreEntryType::Int:
            sqlite3_bind_int(upsert_, 3, entry.intValue);
            break;
        case StoreEntryType::Float:
            // SQLite stores NaN as NULL, which the NOT NULL column refuses.
            if (std::isnan(entry.floatValue)) {
                sqlite3_reset(upsert_);
                sqlite3_clear_bindings(upsert_);
                Log::Error("Cannot store NaN under " + std::string(key));
                return false;
            }
            // Widening a float to double is exact, so the cast in LoadEntries gives back the same
            // float.
            sqlite3_bind_double(upsert_, 3, entry.floatValue);
            break;
        case StoreEntryType::String:
            sqlite3_bind_text(upsert_, 3, entry.stringValue.data(), static_cast<int>(entry.stringValue.size()),
                              SQLITE_TRANSIENT);
            break;
    }
    // The map changes only after the database did, so a refused write leaves the old value
    // readable.
    if (!Step(upsert_, "write")) return false;
    auto it = entries_.find(key);
    if (it == entries_.end())
        entries_.emplace(std::string(key), entry);
    else
        it->second = entry;
    return true;
}

// Deleting a key that is not there succeeds: the statement matches no row and still completes.
bool SqliteStore::Erase(std::string_view key) {
    if (!db_) return false;
    sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (!Step(erase_, "delete")) return false;
    auto it = entries_.find(key);
    if (it != entries_.end()) entries_.erase(it);
    return true;
}

bool SqliteStore::EraseAll() {
    if (!db_) return false;
    if (!Step(eraseAll_, "delete everything")) return false;
    entries_.clear();
    return true;
}

bool SqliteStore::Flush() {
    if (!db_) return false;
    // A passive checkpoint copies what it can from the WAL into the database file without waiting
    // for other connections.
    return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteStore::BeginBatch() {
    if (!db_) return false;
    std::string error;
    // IMMEDIATE takes the write lock now, so no write inside the batch can meet a busy database.
    if (!ExecRetrying("BEGIN IMMEDIATE", error)) {
        Log::Error("Cannot begin a transaction in the save file " + path_ + ": " + error);
        return false;
    }
    // Set only after BEGIN succeeded. Otherwise writes commit one by one and CommitBatch returns
    // false at once.
    inBatch_ = true;
    batchFailed_ = false;
    // Copies every entry, so the cost of a batch grows with the whole save and not with what it
    // writes.
    beforeBatch_ = entries_;
    return true;
}

bool SqliteStore::CommitBatch() {
    if (!inBatch_) return false;
    inBatch_ = false;
    std::string error;
    // COMMIT is not even tried after a failed write. If coins went from 900 to 950 and the next
    // write was refused, the rollback makes coins read 900 again.
    bool ok = !batchFailed_ && ExecRetrying("COMMIT", error);
    if (!ok) {
        std::string ignored;
        // Autocommit being on means SQLite has already ended the transaction itself, and a
        // ROLLBACK would only fail.
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK", ignored);
        entries_ = std::move(beforeBatch_);
        Log::Error("The save file " + path_ + " refused a transaction" + (error.empty() ? "" : " (" + error + ")") +
                   "; none of its writes were kept");
    }
    // Frees the copy after a success; after a failure it leaves the moved-from map in a known,
    // empty state.
    beforeBatch_.clear();
    return ok;
}
