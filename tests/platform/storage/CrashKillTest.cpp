// Kills a child process at random moments while it writes values, then checks that every
// value whose set had returned is in the save file and that the file opens cleanly.
// RICOCHET_CRASH_RUNS sets the number of kills (default 25).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/storage/sqlite/SqliteStore.h"
#include "support/TempDir.h"

namespace {
constexpr int kKeys = 37;

std::string KeyOf(int i) { return "key_" + std::to_string(i % kKeys); }

// The child: writes ever larger values in turn to ints, floats and strings, and after each
// set has returned sends its number down the pipe.
[[noreturn]] void Writer(const std::string& dir, int ackFd, int start) {
    auto store = SqliteStore::Open(dir);
    if (!store) _exit(3);
    for (int i = start;; ++i) {
        std::string key = KeyOf(i);
        bool ok;
        switch (i % 3) {
            case 0:
                ok = store->SetInt(key, i);
                break;
            case 1:
                ok = store->SetFloat(key, static_cast<float>(i));
                break;
            default:
                ok = store->SetString(key, std::to_string(i) + std::string(static_cast<size_t>(i % 200), 'x'));
                break;
        }
        if (!ok) _exit(4);
        if (write(ackFd, &i, sizeof i) != sizeof i) _exit(5);
    }
}

// The number a stored entry holds, or -1.
int StoredNumber(const SqliteStore& store, const std::string& key) {
    StoreEntryType type;
    if (!store.TryGetType(key, type)) return -1;
    switch (type) {
        case StoreEntryType::Int:
            return store.GetInt(key, -1);
        case StoreEntryType::Float:
            return static_cast<int>(store.GetFloat(key, -1));
        case StoreEntryType::String:
            return std::atoi(store.GetString(key, "-1").c_str());
    }
    return -1;
}

TEST(StoreCrash, EveryReturnedSetSurvivesAKill) {
    int runs = 25;
    if (const char* env = std::getenv("RICOCHET_CRASH_RUNS")) runs = std::max(1, std::atoi(env));
    TempDir dir;
    std::mt19937 rng(20261222);
    std::map<std::string, int> acked;  // the last acknowledged number per key, over all runs
    int next = 0;
    int totalAcks = 0;
    for (int run = 0; run < runs; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            Writer(dir.Path(), fds[1], next);
        }
        close(fds[1]);
        // Let it write for a random while (including right after the open), then kill it.
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 40000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
        int i;
        while (read(fds[0], &i, sizeof i) == sizeof i) {
            acked[KeyOf(i)] = i;
            next = i + 1;
            ++totalAcks;
        }
        close(fds[0]);

        MemoryLogSink log;
        auto store = SqliteStore::Open(dir.Path());
        ASSERT_TRUE(store) << "run " << run;
        EXPECT_TRUE(store->MovedAsidePath().empty()) << "run " << run;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "run " << run;
        for (const auto& [key, value] : acked) {
            int stored = StoredNumber(*store, key);
            // The acknowledged value, or a later one whose acknowledgement the kill cut off.
            EXPECT_GE(stored, value) << key << " run " << run;
            EXPECT_EQ(stored % kKeys, value % kKeys) << key << " run " << run;
        }
        // Unacknowledged but committed writes may exist: continue numbering after them.
        for (int k = 0; k < kKeys; ++k) next = std::max(next, StoredNumber(*store, KeyOf(k)) + 1);
    }
    RecordProperty("kills", runs);
    RecordProperty("acknowledged_writes", totalAcks);
    std::printf("[ crash ] %d kills, %d acknowledged writes, all present\n", runs, totalAcks);
}
}  // namespace
