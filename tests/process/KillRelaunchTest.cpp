// Kills the game with SIGKILL at random moments while the bot plays (any frame, right after a
// store write, right after a level result), relaunches it on the same save folder, and checks
// what a player keeps across the kill:
//   - the level number, the skipped levels, the open skins and the game-complete flag never go
//     back, and the save file opens clean;
//   - a win that was decided before the kill (the run went on to a later frame) is kept: its
//     level advance and its coins;
//   - nothing is paid twice or without its win: the coins gained are exactly the rewards of the
//     wins kept, a skin is opened only with the win of its chunk's last level, and the equipped
//     skin changes only to a skin opened then.
// The run's trace is the ledger of what was decided. RICOCHET_KILL_RUNS sets the number of
// kills (default 12); RICOCHET_KILL_KEEP=DIR keeps every run's trace and log there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "ProcessSupport.h"
#include "platform/core/Log.h"
#include "platform/storage/sqlite/SqliteStore.h"
#include "support/TempDir.h"

namespace {
using nlohmann::json;

// What the save folder holds of the player's progress.
struct Progress {
    int level = 0;  // 0-based
    int coins = 0;
    bool complete = false;
    std::vector<int> skipped;
    std::set<std::string> openSkins;  // "<key>_is_open" set to 1
    std::string equipped;             // the record's text
    bool clean = true;                // opened without moving the file aside or an error
};

int StartCoins() {
    json settings = json::parse(process::ReadText(process::ContentRoot() + "/settings/GameSettings.json"), nullptr, false);
    return settings.is_object() && settings.contains("startCoinsValue") ? settings["startCoinsValue"].get<int>() : 100;
}

// The last level number of every chunk.
std::set<int> ChunkEnds() {
    json seq = json::parse(process::ReadText(process::ContentRoot() + "/settings/LevelsManager.json"), nullptr, false);
    std::set<int> ends;
    if (seq.is_object() && seq.contains("chunks"))
        for (const json& c : seq["chunks"]) ends.insert(c["chunkLevels"][1].get<int>());
    return ends;
}

Progress ReadProgress(const std::string& dir, int startCoins) {
    Progress p;
    p.coins = startCoins;
    if (!std::filesystem::exists(dir + "/" + SqliteStore::FileName)) return p;  // killed before the first write
    MemoryLogSink log;
    auto store = SqliteStore::Open(dir);
    if (!store) {
        p.clean = false;
        return p;
    }
    p.clean = store->MovedAsidePath().empty() && log.Count(LogLevel::Error) == 0;
    p.level = store->GetInt("current_level_number", 0);
    p.coins = store->GetInt("coins_count", startCoins);
    p.complete = store->GetInt("is_complete_game", 0) == 1;
    json skipped = json::parse(store->GetString("skipped_levels", "[]"), nullptr, false);
    if (skipped.is_array())
        for (const json& n : skipped) p.skipped.push_back(n.get<int>());
    p.equipped = store->GetString("shop_equipped_items_key", "");
    // Every entry is read through the same table the game writes.
    for (const std::string& key : store->Keys())
        if (key.size() > 8 && key.compare(key.size() - 8, 8, "_is_open") == 0 && store->GetInt(key, 0) == 1)
            p.openSkins.insert(key);
    return p;
}

// What one run's trace says was decided.
struct Ledger {
    std::vector<int> winCoins;  // the reward of each win, in order
    int decidedWins = 0;        // wins after which the run went on to a later frame
    int lines = 0;
};

Ledger ReadLedger(const std::string& tracePath) {
    Ledger l;
    std::vector<json> events = process::ReadTrace(tracePath);
    l.lines = static_cast<int>(events.size());
    int64_t lastFrame = events.empty() ? 0 : events.back().value("frame", int64_t(0));
    for (const json& e : events) {
        if (e.value("ev", "") != "result" || !e.value("win", false)) continue;
        l.winCoins.push_back(e.value("coins", 0));
        if (lastFrame > e.value("frame", int64_t(0))) ++l.decidedWins;
    }
    return l;
}

bool IsPrefix(const std::vector<int>& a, const std::vector<int>& b) {
    return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Waits until the trace has `count` lines holding `fragment`, or the time is up.
void WaitForLines(const std::string& path, const std::string& fragment, int count, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::string text = process::ReadText(path);
        int found = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++found;
        if (found >= count) return;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

TEST(KillRelaunch, NothingEarnedIsLostOrPaidTwice) {
    int runs = 12;
    if (const char* env = std::getenv("RICOCHET_KILL_RUNS")) runs = std::max(1, std::atoi(env));
    std::string keep;
    if (const char* env = std::getenv("RICOCHET_KILL_KEEP")) keep = env;
    const int startCoins = StartCoins();
    const std::set<int> chunkEnds = ChunkEnds();
    TempDir tmp;
    std::mt19937 rng(20270104);
    int saveNumber = 0;
    std::string save = tmp.Path() + "/save0";
    Progress before = ReadProgress(save, startCoins);
    int kills = 0, winsKept = 0, winsCut = 0, saves = 1;
    for (int run = 0; run < runs; ++run) {
        std::string dir = keep.empty() ? tmp.Path() : keep;
        std::string trace = dir + "/run" + std::to_string(run) + ".jsonl";
        std::string log = dir + "/run" + std::to_string(run) + ".log";
        pid_t pid = process::Spawn({"--headless", "--autoplay", "--seconds", "100000", "--seed", std::to_string(run + 1),
                                    "--content", process::ContentRoot(), "--save", save, "--trace", trace},
                                   log);
        ASSERT_GT(pid, 0);
        // A third of the kills at any moment, a third right after a store write, a third right
        // after a level result.
        switch (run % 3) {
            case 0: std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 2500)(rng))); break;
            case 1: WaitForLines(trace, "\"ev\":\"store\"", std::uniform_int_distribution<int>(1, 30)(rng), 20); break;
            default: WaitForLines(trace, "\"ev\":\"result\"", std::uniform_int_distribution<int>(1, 4)(rng), 20); break;
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << " ended by itself with " << WEXITSTATUS(status)
                                         << ": " << process::ReadText(log);
        ++kills;

        Ledger ledger = ReadLedger(trace);
        Progress after = ReadProgress(save, startCoins);
        std::string where = "run " + std::to_string(run) + " (trace " + trace + ")";
        ASSERT_TRUE(after.clean) << where << ": the save did not open clean after the kill";
        EXPECT_FALSE(before.complete && !after.complete) << where << ": the completed game was lost";
        EXPECT_TRUE(IsPrefix(before.skipped, after.skipped)) << where << ": skipped levels went back";
        EXPECT_TRUE(std::includes(after.openSkins.begin(), after.openSkins.end(), before.openSkins.begin(),
                                  before.openSkins.end()))
            << where << ": an open skin was lost";

        // The wins kept: the coins gained must be the rewards of the first k wins of the run.
        int gained = after.coins - before.coins, k = 0, sum = 0;
        while (sum < gained && k < int(ledger.winCoins.size())) sum += ledger.winCoins[k++];
        EXPECT_EQ(sum, gained) << where << ": " << gained << " coins gained, not the rewards of the run's wins";
        EXPECT_GE(k, ledger.decidedWins) << where << ": a decided win was lost (" << ledger.decidedWins
                                         << " decided, " << k << " kept)";
        winsKept += k;
        winsCut += int(ledger.winCoins.size()) - k;

        int newSkins = int(after.openSkins.size() - before.openSkins.size());
        if (!before.complete) {
            int newSkips = int(after.skipped.size() - before.skipped.size());
            if (!after.complete) {
                EXPECT_GE(after.level, before.level) << where << ": the level went back";
                EXPECT_EQ(after.level - before.level, k + newSkips)
                    << where << ": the level advanced " << after.level - before.level << " for " << k << " wins and "
                    << newSkips << " skips";
            }
            // Levels won in this run: those passed that were not skipped.
            int prizes = 0;
            int last = after.complete ? before.level + k + newSkips : after.level;
            for (int n = before.level + 1; n <= last; ++n)
                if (chunkEnds.count(n) && std::find(after.skipped.begin(), after.skipped.end(), n) == after.skipped.end())
                    ++prizes;
            EXPECT_LE(newSkins, prizes) << where << ": " << newSkins << " skins opened for " << prizes << " chunk prizes won";
        } else {
            EXPECT_EQ(newSkins, 0) << where << ": a skin opened after the game was complete";
        }
        if (after.equipped != before.equipped) {
            EXPECT_GT(newSkins, 0) << where << ": the equipped skin changed without a skin prize";
        }
        if (HasFailure()) break;

        before = after;
        if (after.complete) {  // start over, so that early levels and their prizes are killed in again
            save = tmp.Path() + "/save" + std::to_string(++saveNumber);
            before = ReadProgress(save, startCoins);
            ++saves;
        }
        if (keep.empty()) {
            std::filesystem::remove(trace);
            std::filesystem::remove(log);
        }
    }
    RecordProperty("kills", kills);
    std::printf("[ kill ] %d kills over %d saves: %d wins kept, %d cut off before they were decided\n", kills, saves,
                winsKept, winsCut);
}
}  // namespace
