// The key/value store: semantics shared by both backends, the SQLite save file's format,
// persistence, damaged files and the save directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/SaveDirectory.h"
#include "platform/storage/memory/MemoryStore.h"
#include "platform/storage/sqlite/SqliteStore.h"
#include "support/TempDir.h"

namespace {

// One store implementation to run the shared tests against: name becomes the suffix of the test's
// name, and make opens a store, using dir only if it needs files.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<KeyValueStore>(const std::string& dir)> make;
};

// Runs each test once per backend on a fresh store. dir is declared before store because make
// needs its path, which also means that the store is destroyed first.
class StoreSemantics : public ::testing::TestWithParam<Backend> {
protected:
    TempDir dir;
    std::unique_ptr<KeyValueStore> store = GetParam().make(dir.Path());
};

TEST_P(StoreSemantics, TypedEntriesDefaultsAndDeletion) {
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("coins_count"));
    EXPECT_EQ(store->GetInt("coins_count", 7), 7);

    EXPECT_TRUE(store->SetInt("coins_count", -240));
    EXPECT_TRUE(store->SetFloat("volume", 0.1f));
    // Quotes, a statement end and non-ASCII letters must come back unchanged, which holds only if
    // the value reaches SQLite as data and not as part of the statement.
    EXPECT_TRUE(store->SetString("name", "Ümit \"quoted\"'; DROP TABLE prefs; --"));
    EXPECT_EQ(store->GetInt("coins_count", 0), -240);
    // Exact equality is right here: a float widened to SQLite's double and narrowed again keeps
    // its value.
    EXPECT_EQ(store->GetFloat("volume", 0), 0.1f);
    EXPECT_EQ(store->GetString("name", ""), "Ümit \"quoted\"'; DROP TABLE prefs; --");

    // Another type than asked gives the caller's default.
    EXPECT_EQ(store->GetFloat("coins_count", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("coins_count", "none"), "none");
    EXPECT_EQ(store->GetInt("name", 3), 3);

    // A write replaces the entry whatever its type.
    EXPECT_TRUE(store->SetString("coins_count", "many"));
    EXPECT_EQ(store->GetInt("coins_count", 1), 1);
    EXPECT_EQ(store->GetString("coins_count", ""), "many");

    EXPECT_TRUE(store->SetInt("", INT32_MIN));
    EXPECT_EQ(store->GetInt("", 0), INT32_MIN);

    EXPECT_TRUE(store->DeleteKey("coins_count"));
    EXPECT_FALSE(store->HasKey("coins_count"));
    EXPECT_TRUE(store->DeleteKey("never_written"));
    // The volume, the name and the INT32_MIN entry remain; deleting an absent key succeeded
    // without changing the count.
    EXPECT_EQ(store->Count(), 3);
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_EQ(store->Count(), 0);
    EXPECT_TRUE(store->Save());
}

TEST_P(StoreSemantics, EveryWriteIsTracedWithKeyAndValue) {
    MemoryTraceSink trace;
    store->SetInt("coins_count", 240);
    store->SetString("skin", "7");
    store->DeleteKey("skin");
    ASSERT_EQ(trace.lines.size(), 3u);
    EXPECT_NE(trace.lines[0].find("\"ev\":\"store\""), std::string::npos);
    // An int is traced bare and a string in quotes, so the 240 here and the "7" below keep their
    // types in the trace.
    EXPECT_NE(trace.lines[0].find("\"key\":\"coins_count\",\"value\":240"), std::string::npos);
    EXPECT_NE(trace.lines[1].find("\"value\":\"7\""), std::string::npos);
    EXPECT_NE(trace.lines[2].find("\"op\":\"delete\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, StoreSemantics,
    ::testing::Values(
        Backend{"memory", [](const std::string&) { return std::unique_ptr<KeyValueStore>(new MemoryStore()); }},
        Backend{"sqlite", [](const std::string& d) { return std::unique_ptr<KeyValueStore>(SqliteStore::Open(d)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the raw rows of a save file, as another tool would.
std::vector<std::string> RawRows(const std::string& path) {
    // Uses a connection of its own, so it sees only what the store has committed; read only, so a
    // wrong path is not created as a new file. The rows come back empty if the open fails.
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
    sqlite3_stmt* st = nullptr;
    // typeof reports how SQLite really stored the value, beside the type number the store wrote;
    // the ordering makes the rows comparable as a list.
    sqlite3_prepare_v2(db, "SELECT key, type, typeof(value), value FROM prefs ORDER BY key", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < 4; ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Runs SQL on a file outside the store, creating the file if it is missing. It returns void
// because ASSERT needs that, and a failed one leaves only this function, so the caller carries on.
void Exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SqliteStore, KeepsTheSaveFormatAndPersistsAcrossOpens) {
    TempDir dir;
    {
        auto store = SqliteStore::Open(dir.Path());
        ASSERT_TRUE(store);
        store->SetInt("coins_count", 240);
        store->SetFloat("volume", 0.75f);
        store->SetString("shop_equipped_items_key", "{\"equippedShopItems\":[]}");
        // The committed rows are visible to another reader at once, with the format's types.
        EXPECT_EQ(RawRows(store->Path()), (std::vector<std::string>{"coins_count|0|integer|240",
                                                                    "shop_equipped_items_key|2|text|"
                                                                    "{\"equippedShopItems\":[]}",
                                                                    "volume|1|real|0.75"}));
    }
    auto again = SqliteStore::Open(dir.Path());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetInt("coins_count", 0), 240);
    EXPECT_EQ(again->GetFloat("volume", 0), 0.75f);
    EXPECT_TRUE(again->MovedAsidePath().empty());
}

// Writes inside a transaction reach the file together at the outermost commit; a process
// killed before it keeps none of them; a refused write rolls the whole transaction back.
TEST(SqliteStore, ATransactionCommitsItsWritesTogetherOrNotAtAll) {
    TempDir dir;
    {
        auto store = SqliteStore::Open(dir.Path());
        ASSERT_TRUE(store);
        store->SetInt("coins_count", 100);
        {
            StoreTransaction outer(*store);
            store->SetInt("coins_count", 950);
            {
                // Ending this inner transaction commits nothing: the separate reader below still
                // finds 100, while the store itself already reads 950.
                StoreTransaction inner(*store);
                store->SetInt("current_level_number", 4);
            }
            EXPECT_EQ(store->GetInt("coins_count", 0), 950);  // read back at once
            EXPECT_EQ(RawRows(store->Path()), std::vector<std::string>{"coins_count|0|integer|100"});
        }
        EXPECT_EQ(RawRows(store->Path()),
                  (std::vector<std::string>{"coins_count|0|integer|950", "current_level_number|0|integer|4"}));
    }

    // No store is open in the parent at this point: an SQLite connection must not be carried
    // across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqliteStore::Open(dir.Path());
        store->BeginTransaction();
        store->SetInt("coins_count", 1085);
        store->SetInt("current_level_number", 5);
        // _exit runs no destructors, so the child's store gets no chance to commit or roll back.
        _exit(0);  // gone before the commit
    }
    int status = 0;
    waitpid(child, &status, 0);
    {
        auto store = SqliteStore::Open(dir.Path());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("coins_count", 0), 950);
        EXPECT_EQ(store->GetInt("current_level_number", 0), 4);
    }

    // Makes SQLite itself refuse one particular key, which gives a write that fails in the middle
    // of a transaction.
    Exec(dir.Path() + "/prefs.sqlite3",
         "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'refused' BEGIN SELECT RAISE(ABORT, 'no'); END");
    MemoryLogSink log;
    auto store = SqliteStore::Open(dir.Path());
    ASSERT_TRUE(store);
    store->BeginTransaction();
    store->SetInt("coins_count", 2000);
    EXPECT_FALSE(store->SetInt("refused", 1));
    // The earlier refusal decides the outcome: the commit reports failure, and the 2000 accepted
    // before it is undone in the store's reads as well as in the file.
    EXPECT_FALSE(store->CommitTransaction());
    EXPECT_EQ(store->GetInt("coins_count", 0), 950);
    EXPECT_EQ(log.Count(LogLevel::Error, "none of its writes were kept"), 1);
    auto again = SqliteStore::Open(dir.Path());
    EXPECT_EQ(again->GetInt("coins_count", 0), 950);
}

TEST(SqliteStore, ASaveFileThatIsNotARegularFileIsRefusedNotWaitedFor) {
    TempDir dir;
    std::string path = dir.Path() + "/prefs.sqlite3";
    // Opening a FIFO for reading blocks until a writer comes, so Open has to check the file's kind
    // first or this test would hang.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    MemoryLogSink log;
    EXPECT_FALSE(SqliteStore::Open(dir.Path()));
    EXPECT_EQ(log.Count(LogLevel::Error, "it is not a regular file"), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left where it is, not moved aside
}

// A write that meets a locked file is retried with a short back-off, said once: it lands when
// the lock goes within the retries, and is refused (logged) when the lock stays.
TEST(SqliteStore, AWriteToALockedFileIsRetriedAndSaidOnce) {
    TempDir dir;
    auto store = SqliteStore::Open(dir.Path());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetInt("coins_count", 100));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store->Path().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once without changing anything, so the store's next write meets a
    // locked file.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    MemoryLogSink log;
    // Lets the lock go after 150 ms, while the SetInt below is still retrying on the main thread.
    // Joined before other is used again, as both threads share that connection.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_TRUE(store->SetInt("coins_count", 240));
    release.join();
    EXPECT_EQ(log.Count(LogLevel::Warning, "retrying with a short back-off"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store->SetInt("coins_count", 380));
    EXPECT_EQ(store->GetInt("coins_count", 0), 240);
    EXPECT_EQ(log.Count(LogLevel::Warning, "retrying"), 1);  // said once per run
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot write in the save file"), 1);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    auto again = SqliteStore::Open(dir.Path());
    EXPECT_EQ(again->GetInt("coins_count", 0), 240);
}

TEST(SqliteStore, RowsOfAnUnknownFormAreSkippedNotFatal) {
    TempDir dir;
    std::string path = dir.Path() + "/prefs.sqlite3";
    // Two rows fit the format and three do not: 9999999999 is above the int limit of 2147483647, a
    // text sits under type 0 (int), and type 7 is none of 0, 1 and 2. The value column has no
    // declared type, so SQLite accepts them all.
    Exec(path,
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL);"
         "INSERT INTO prefs VALUES ('ok', 0, 5), ('big', 0, 9999999999), ('text_as_int', 0, 'x'),"
         "('odd_type', 7, 1), ('name', 2, 'abc')");
    MemoryLogSink log;
    auto store = SqliteStore::Open(dir.Path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("ok", 0), 5);
    EXPECT_EQ(store->GetString("name", ""), "abc");
    EXPECT_FALSE(store->HasKey("big"));
    EXPECT_FALSE(store->HasKey("text_as_int"));
    EXPECT_FALSE(store->HasKey("odd_type"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "3 entries"), 1);
    EXPECT_TRUE(store->MovedAsidePath().empty());
}

// A way to spoil a save file; apply gets the path of a file that does not exist yet and creates it
// in its damaged form.
struct Damage {
    const char* name;
    std::function<void(const std::string& path)> apply;
};

class DamagedSaveFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedSaveFile, IsMovedAsideAndTheGameStartsEmpty) {
    TempDir dir;
    std::string path = dir.Path() + "/prefs.sqlite3";
    GetParam().apply(path);
    MemoryLogSink log;
    auto store = SqliteStore::Open(dir.Path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "moved it to"), 1);
    ASSERT_FALSE(store->MovedAsidePath().empty());
    // rfind with start 0 matches only at the beginning, so this is a prefix test; what follows the
    // prefix is left open.
    EXPECT_EQ(store->MovedAsidePath().rfind(path + ".corrupt-", 0), 0u);
    struct stat st;
    EXPECT_EQ(::stat(store->MovedAsidePath().c_str(), &st), 0);
    // The fresh file works.
    EXPECT_TRUE(store->SetInt("coins_count", 1));
    store.reset();
    auto again = SqliteStore::Open(dir.Path());
    EXPECT_EQ(again->GetInt("coins_count", 0), 1);
    EXPECT_TRUE(again->MovedAsidePath().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSaveFile,
    ::testing::Values(
        Damage{"NotADatabase",
               [](const std::string& p) { std::ofstream(p) << "coins_count=1000000\nthis is not sqlite\n"; }},
        Damage{"ForeignPrefsTable", [](const std::string& p) { Exec(p, "CREATE TABLE prefs (a, b)"); }},
        // SQLite would open these as new databases and write over them.
        Damage{"TruncatedToNothing", [](const std::string& p) { std::ofstream(p, std::ios::trunc); }},
        Damage{"TruncatedToOneByte", [](const std::string& p) { std::ofstream(p, std::ios::trunc) << 'S'; }},
        Damage{"CorruptPages",
               [](const std::string& p) {
                   // DELETE journalling keeps the rows in the main file, where the overwrite can
                   // reach them. 2000 values of 80 hex digits come to at least 160000 bytes, well
                   // past the stretch overwritten below.
                   Exec(p,
                        "PRAGMA journal_mode=DELETE; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type "
                        "INTEGER NOT NULL, value NOT NULL);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                        "INSERT INTO prefs SELECT 'key' || i, 2, hex(randomblob(40)) FROM n");
                   // Scribble over the middle of the file, past the header page.
                   std::FILE* f = std::fopen(p.c_str(), "r+b");
                   // Starts at byte 12288 and writes 16384 bytes, up to 28672; the header page
                   // stays intact, so the file still looks like a database at first.
                   std::fseek(f, 4096 * 3, SEEK_SET);
                   for (int i = 0; i < 4096 * 4; ++i) std::fputc(i * 7 & 0xff, f);
                   std::fclose(f);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, AnUnwritableDirectoryIsReportedNotMovedAside) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    std::string locked = dir.Path() + "/locked";
    // Mode 0500 allows entering and listing but not creating files. That is a fault of the place
    // and not of the data, so Open returns no store and logs one error.
    ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
    MemoryLogSink log;
    EXPECT_FALSE(SqliteStore::Open(locked));
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot open the save file"), 1);
    ::chmod(locked.c_str(), 0700);
}

// Saves an environment variable on construction and puts it back on destruction, so a test can
// change it without affecting later ones, even if an ASSERT ends it early.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        // Kept apart from the value, because a variable that is set but empty has to be restored
        // as set.
        had_ = v != nullptr;
        // Copied, since a later setenv or unsetenv may invalidate the pointer getenv returned.
        if (v) old_ = v;
    }
    ~EnvGuard() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void Set(const char* value) {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    std::string old_;
};

TEST(SaveDirectory, OptionThenXdgDataHomeThenHome) {
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    // The option is taken as it stands, while XDG_DATA_HOME gets /ricochet added and HOME gets
    // /.local/share/ricochet. The last case leaves nothing to build a path from, so Resolve has to
    // fail.
    struct Case {
        const char* option;
        const char* xdg;
        const char* home;
        const char* expected;  // null: no directory
    } cases[] = {
        {"/tmp/saves", "/xdg", "/home/p", "/tmp/saves"},
        {"", "/xdg", "/home/p", "/xdg/ricochet"},
        {"", "relative/xdg", "/home/p", "/home/p/.local/share/ricochet"},  // relative: ignored
        {"", nullptr, "/home/p", "/home/p/.local/share/ricochet"},
        {"", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        xdg.Set(c.xdg);
        home.Set(c.home);
        std::string out, error;
        bool ok = SaveDirectory::Resolve(c.option, out, error);
        EXPECT_EQ(ok, c.expected != nullptr) << c.option << " " << (c.xdg ? c.xdg : "-");
        if (c.expected) {
            EXPECT_EQ(out, c.expected);
        }
    }
}

TEST(Storage, OpenSaveDirectoryCreatesItAndFallsBackToMemory) {
    TempDir dir;
    Engine engine;
    std::string nested = dir.Path() + "/a/b/ricochet";
    ASSERT_TRUE(Storage::OpenSaveDirectory(nested));
    EXPECT_EQ(Storage::Directory(), nested);
    Storage::Current().SetInt("coins_count", 5);
    struct stat st;
    EXPECT_EQ(::stat((nested + "/prefs.sqlite3").c_str(), &st), 0);

    // A regular file cannot have a directory below it, so this fails even for root, unlike missing
    // permissions.
    std::string file = dir.Path() + "/plain_file";
    std::ofstream(file) << "x";
    MemoryLogSink log;
    EXPECT_FALSE(Storage::OpenSaveDirectory(file + "/sub"));
    // The SQLite store opened above must not stay current after the failure.
    EXPECT_EQ(Storage::Current().Describe(), "memory");
    EXPECT_EQ(log.Count(LogLevel::Error, "No save directory"), 1);
}

TEST(Storage, ANewEngineRunStartsWithAnEmptyMemoryStore) {
    {
        // The value belongs to this engine's run; the block ends it before the next engine starts.
        Engine engine;
        Storage::Current().SetInt("coins_count", 5);
    }
    Engine engine;
    EXPECT_FALSE(Storage::Current().HasKey("coins_count"));
    EXPECT_EQ(Storage::Current().Describe(), "memory");
}

}  // namespace
