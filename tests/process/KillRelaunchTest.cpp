// Kills the game with SIGKILL at random moments while the bot plays (any frame, right after a
// store write, right after a level result), relaunches it on the same save folder, and checks
// what a player keeps across the kill:
//   - the level number, the skipped levels, the open skins and the game-complete flag never go
//     back, and the save file opens clean;
//   - every result the run stored (the trace's `result_stored`, written after its transaction)
//     is in the save: its coins, its level advance or skip, its skin prize; and a win the level
//     had reported (`result`) was stored before it;
//   - nothing is paid twice or without its result: the save is exactly the stored results
//     applied to what the run started from, or one result more when the kill fell between a
//     transaction and its trace line; a skin opens only with the win of its chunk's last level,
//     and the equipped skin changes only with a skin prize.
// RICOCHET_KILL_RUNS sets the number of kills (default 12); RICOCHET_KILL_KEEP=DIR keeps every
// run's trace and log there.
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
    bool existed = false;             // the save file was there
};

int StartCoins() {
    json settings =
        json::parse(process::ReadText(process::ContentRoot() + "/settings/GameSettings.json"), nullptr, false);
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

int LevelsCount() {
    json seq = json::parse(process::ReadText(process::ContentRoot() + "/settings/LevelsManager.json"), nullptr, false);
    return seq.is_object() && seq.contains("levels") ? int(seq["levels"].size()) : 0;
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

// What one run's trace says was stored: each decided win and each chosen skip is written in
// one transaction, then traced as `result_stored`.
struct Stored {
    bool win = false;
    int number = 0;  // the level played, from 1
    int coins = 0;
    std::string prize;  // the skin handed out, or ""
    int next = 0;       // the stored level number, from 1
};

std::vector<Stored> ReadLedger(const std::string& tracePath, int& reportedWins) {
    std::vector<Stored> ledger;
    reportedWins = 0;
    for (const json& e : process::ReadTrace(tracePath)) {
        if (e.value("ev", "") == "result" && e.value("win", false)) ++reportedWins;
        if (e.value("ev", "") != "result_stored") continue;
        Stored r;
        r.win = e.value("kind", "") == "win";
        r.number = e.value("number", 0);
        r.coins = e.value("coins", 0);
        r.prize = e.value("skin_prize", "");
        r.next = e.value("next", 0);
        ledger.push_back(r);
    }
    return ledger;
}

// The progress `before` leads to once the ledger's results are stored.
Progress Apply(Progress p, const std::vector<Stored>& ledger, int levelsCount) {
    for (const Stored& r : ledger) {
        if (r.win)
            p.coins += r.coins;
        else
            p.skipped.push_back(r.number);
        if (!r.prize.empty()) p.openSkins.insert(r.prize + "_is_open");
        if (r.number == levelsCount) p.complete = true;
        p.level = r.next - 1;
    }
    return p;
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
    const int levelsCount = LevelsCount();
    int kills = 0, winsKept = 0, skipsKept = 0, cutAfterCommit = 0, cutAtCreation = 0, saves = 1;
    for (int run = 0; run < runs; ++run) {
        std::string dir = keep.empty() ? tmp.Path() : keep;
        std::string trace = dir + "/run" + std::to_string(run) + ".jsonl";
        std::string log = dir + "/run" + std::to_string(run) + ".log";
        std::filesystem::remove(trace);  // a kill before the game opens it must not leave an old one
        pid_t pid =
            process::Spawn({"--headless", "--autoplay", "--seconds", "100000", "--seed", std::to_string(run + 1),
                            "--content", process::ContentRoot(), "--save", save, "--trace", trace},
                           log);
        ASSERT_GT(pid, 0);
        // A third of the kills at any moment, a third right after a store write, a third right
        // after a level result.
        switch (run % 3) {
            case 0:
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 2500)(rng)));
                break;
            case 1:
                WaitForLines(trace, "\"ev\":\"store\"", std::uniform_int_distribution<int>(1, 30)(rng), 20);
                break;
            default:
                WaitForLines(trace, "\"ev\":\"result\"", std::uniform_int_distribution<int>(1, 4)(rng), 20);
                break;
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << " ended by itself with " << WEXITSTATUS(status) << ": "
                                         << process::ReadText(log);
        ++kills;

        int reportedWins = 0;
        std::vector<Stored> ledger = ReadLedger(trace, reportedWins);
        int storedWins = int(std::count_if(ledger.begin(), ledger.end(), [](const Stored& r) { return r.win; }));
        EXPECT_LE(reportedWins, storedWins) << "run " << run << ": the level reported a win that was not stored";
        Progress after = ReadProgress(save, startCoins);
        std::string where = "run " + std::to_string(run) + " (trace " + trace + ")";
        if (!after.clean && !before.existed) {
            // Killed while the first launch on this save was creating its file: nothing had been
            // committed, and the damaged file is moved aside with an error. Nothing is lost.
            ++cutAtCreation;
            after = ReadProgress(save, startCoins);
        }
        ASSERT_TRUE(after.clean) << where << ": the save did not open clean after the kill";
        // Nothing goes back.
        EXPECT_FALSE(before.complete && !after.complete) << where << ": the completed game was lost";
        EXPECT_TRUE(IsPrefix(before.skipped, after.skipped)) << where << ": skipped levels went back";
        EXPECT_TRUE(std::includes(after.openSkins.begin(), after.openSkins.end(), before.openSkins.begin(),
                                  before.openSkins.end()))
            << where << ": an open skin was lost";
        if (!after.complete) {  // once complete, levels are drawn at random
            EXPECT_GE(after.level, before.level) << where << ": the level went back";
        }
        EXPECT_GE(after.coins, before.coins) << where << ": coins went back (the bot buys nothing)";

        // The store holds exactly what the trace says was stored, or, when the kill fell between
        // a transaction and its trace line, one result more.
        Progress expected = Apply(before, ledger, levelsCount);
        bool exact = after.coins == expected.coins && after.skipped == expected.skipped &&
                     after.openSkins == expected.openSkins && after.complete == expected.complete &&
                     (expected.complete || after.level == expected.level);
        if (!exact) {
            int played = expected.level + 1;  // the result whose trace line the kill cut off
            bool oneSkip = after.coins == expected.coins && after.skipped.size() == expected.skipped.size() + 1 &&
                           IsPrefix(expected.skipped, after.skipped) && after.skipped.back() == played;
            bool oneWin = after.coins > expected.coins && after.coins - expected.coins <= 10000 &&
                          after.skipped == expected.skipped;
            int newSkins = int(after.openSkins.size() - expected.openSkins.size());
            bool skinsOk =
                std::includes(after.openSkins.begin(), after.openSkins.end(), expected.openSkins.begin(),
                              expected.openSkins.end()) &&
                (newSkins == 0 || (newSkins == 1 && oneWin && !expected.complete && chunkEnds.count(played)));
            bool levelOk = expected.complete || after.complete || after.level == played;
            EXPECT_TRUE((oneSkip || oneWin) && skinsOk && levelOk)
                << where << ": the store is neither what the trace stored nor one result more (level " << after.level
                << " coins " << after.coins << " skips " << after.skipped.size() << " skins " << after.openSkins.size()
                << "; traced: level " << expected.level << " coins " << expected.coins << " skips "
                << expected.skipped.size() << " skins " << expected.openSkins.size() << ")";
            ++cutAfterCommit;
        }
        int prizes = int(after.openSkins.size() - before.openSkins.size());
        if (after.equipped != before.equipped) {
            EXPECT_GT(prizes, 0) << where << ": the equipped skin changed without a skin prize";
        }
        for (const Stored& r : ledger) (r.win ? winsKept : skipsKept) += 1;
        if (HasFailure()) break;

        before = after;
        if (after.complete) {  // start over, so that early levels and their prizes are killed in
                               // again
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
    std::printf(
        "[ kill ] %d kills over %d saves: %d wins and %d skips stored and kept, %d kills between a "
        "transaction and its trace line, %d while the first launch created the save file\n",
        kills, saves, winsKept, skipsKept, cutAfterCommit, cutAtCreation);
}
}  // namespace
