// Kills the game with SIGKILL at random moments while the bot plays and shops (any frame, right
// after a store write, right after a level result, right after a purchase while its coins fly),
// relaunches it on the same save folder, and checks what a player keeps across the kill:
//   - the level number, the skipped levels, the open skins and the game-complete flag never go
//     back, and the save file opens clean;
//   - every result the run stored (the trace's `result_stored`, written after its transaction)
//     is in the save: its coins, its level advance or skip, its skin prize; and a win the level
//     had reported (`result`) was stored before it;
//   - every purchase the run stored (`purchase`, written after its transaction: a roulette's
//     skin and its price, a pack's coins or gems, the skin equipped) and every equip (`equip`)
//     is in the save;
//   - nothing is paid twice or without its result: the save is exactly the stored results and
//     purchases applied to what the run started from, or one result, purchase or equip more
//     when the kill fell between a transaction and its trace line; a skin opens only with the
//     win of its chunk's last level or a purchase, and only an owned skin is ever equipped.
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

constexpr int kPlayerSkin = 11;  // ItemType::PlayerSkin in the equipped items' record

// What the save folder holds of the player's progress.
struct Progress {
    int level = 0;  // 0-based
    int coins = 0;
    int gems = 0;
    bool complete = false;
    std::vector<int> skipped;
    std::set<std::string> openSkins;  // "<key>_is_open" set to 1
    std::string equipped;             // the equipped skin's key ("" for the default)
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

// The skins that count as owned without an entry (the default skin).
std::set<std::string> DefaultSkins() {
    json shop = json::parse(process::ReadText(process::ContentRoot() + "/settings/ShopManager.json"), nullptr, false);
    std::set<std::string> keys;
    if (shop.is_object() && shop.contains("shopItems"))
        for (const json& item : shop["shopItems"])
            if (item.value("isDefault", false)) keys.insert(item.value("contentKey", ""));
    return keys;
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
    p.gems = store->GetInt("gems_count", 0);
    p.complete = store->GetInt("is_complete_game", 0) == 1;
    json skipped = json::parse(store->GetString("skipped_levels", "[]"), nullptr, false);
    if (skipped.is_array())
        for (const json& n : skipped) p.skipped.push_back(n.get<int>());
    json equipped = json::parse(store->GetString("shop_equipped_items_key", "{}"), nullptr, false);
    if (equipped.is_object() && equipped.contains("equippedShopItems"))
        for (const json& e : equipped["equippedShopItems"])
            if (e.value("itemType", 0) == kPlayerSkin) p.equipped = e.value("itemKey", "");
    // Every entry is read through the same table the game writes.
    for (const std::string& key : store->Keys())
        if (key.size() > 8 && key.compare(key.size() - 8, 8, "_is_open") == 0 && store->GetInt(key, 0) == 1)
            p.openSkins.insert(key);
    return p;
}

// What one run's trace says was stored: each decided win and each chosen skip is written in
// one transaction, then traced as `result_stored`; each purchase likewise, then traced as
// `purchase`; an equip outside a purchase is traced as `equip` once written.
struct Stored {
    enum Kind { Win, Skip, Purchase, Equip } kind = Win;
    int number = 0;  // the level played, from 1
    int coins = 0;   // a result's coins; a purchase's balance changes
    int gems = 0;
    std::string prize;     // the skin handed out or bought, or ""
    std::string equipped;  // a purchase or an equip: the skin equipped after it
    int next = 0;          // the stored level number, from 1
};

std::vector<Stored> ReadLedger(const std::string& tracePath, int& reportedWins) {
    std::vector<Stored> ledger;
    reportedWins = 0;
    for (const json& e : process::ReadTrace(tracePath)) {
        const std::string ev = e.value("ev", "");
        if (ev == "result" && e.value("win", false)) ++reportedWins;
        Stored r;
        if (ev == "result_stored") {
            r.kind = e.value("kind", "") == "win" ? Stored::Win : Stored::Skip;
            r.number = e.value("number", 0);
            r.coins = e.value("coins", 0);
            r.gems = e.value("gems", 0);
            r.prize = e.value("skin_prize", "");
            r.next = e.value("next", 0);
        } else if (ev == "purchase") {
            r.kind = Stored::Purchase;
            r.coins = e.value("coins", 0);
            r.gems = e.value("gems", 0);
            if (e.value("owned", false)) r.prize = e.value("item", "");
            // A pack is paid in the purchase's own transaction, not when its flight lands.
            if (!e.value("owned", false)) {
                EXPECT_GT(r.coins + r.gems, 0) << "a pack stored without its pay";
            }
            r.equipped = e.value("equipped", "");
        } else if (ev == "equip" && e.value("type", "") == "PlayerSkin") {
            r.kind = Stored::Equip;
            r.equipped = e.value("item", "");
        } else {
            continue;
        }
        ledger.push_back(r);
    }
    return ledger;
}

// The progress `before` leads to once the ledger's results are stored.
Progress Apply(Progress p, const std::vector<Stored>& ledger, int levelsCount) {
    for (const Stored& r : ledger) {
        if (r.kind == Stored::Purchase || r.kind == Stored::Equip) {
            p.coins += r.coins;
            p.gems += r.gems;
            if (!r.prize.empty()) p.openSkins.insert(r.prize + "_is_open");
            p.equipped = r.equipped;
            continue;
        }
        if (r.kind == Stored::Win) {
            p.coins += r.coins;
            p.gems += r.gems;
        } else {
            p.skipped.push_back(r.number);
        }
        if (!r.prize.empty()) {
            p.openSkins.insert(r.prize + "_is_open");
            p.equipped = r.prize;
        }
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
    const std::set<std::string> defaultSkins = DefaultSkins();
    ASSERT_FALSE(defaultSkins.empty());
    TempDir tmp;
    std::mt19937 rng(20270104);
    int saveNumber = 0;
    std::string save = tmp.Path() + "/save0";
    Progress before = ReadProgress(save, startCoins);
    const int levelsCount = LevelsCount();
    int kills = 0, winsKept = 0, skipsKept = 0, purchasesKept = 0, equipsKept = 0, cutAfterCommit = 0,
        cutAtCreation = 0, saves = 1;
    for (int run = 0; run < runs; ++run) {
        std::string dir = keep.empty() ? tmp.Path() : keep;
        std::string trace = dir + "/run" + std::to_string(run) + ".jsonl";
        std::string log = dir + "/run" + std::to_string(run) + ".log";
        std::filesystem::remove(trace);  // a kill before the game opens it must not leave an old one
        pid_t pid = process::Spawn(
            {"--headless", "--autoplay", "--autoplay-shop", "--seconds", "100000", "--seed", std::to_string(run + 1),
             "--content", process::ContentRoot(), "--save", save, "--trace", trace},
            log);
        ASSERT_GT(pid, 0);
        // A quarter of the kills at any moment, a quarter right after a store write, a quarter
        // right after a level result, a quarter right after a purchase (a pack's coins are then
        // in flight).
        switch (run % 4) {
            case 0:
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 2500)(rng)));
                break;
            case 1:
                WaitForLines(trace, "\"ev\":\"store\"", std::uniform_int_distribution<int>(1, 30)(rng), 20);
                break;
            case 2:
                WaitForLines(trace, "\"ev\":\"result\"", std::uniform_int_distribution<int>(1, 4)(rng), 20);
                break;
            default:
                WaitForLines(trace, "\"ev\":\"purchase\"", std::uniform_int_distribution<int>(1, 3)(rng), 20);
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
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
        int storedWins =
            int(std::count_if(ledger.begin(), ledger.end(), [](const Stored& r) { return r.kind == Stored::Win; }));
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
        EXPECT_GE(after.coins, 0) << where << ": more coins spent than there were";
        EXPECT_GE(after.gems, 0) << where << ": more gems spent than there were";
        EXPECT_TRUE(after.equipped.empty() || defaultSkins.count(after.equipped) ||
                    after.openSkins.count(after.equipped + "_is_open"))
            << where << ": a skin that is not owned is equipped (" << after.equipped << ")";

        // The store holds exactly what the trace says was stored, or, when the kill fell between
        // a transaction and its trace line, one result, purchase or equip more.
        Progress expected = Apply(before, ledger, levelsCount);
        bool exact = after.coins == expected.coins && after.gems == expected.gems &&
                     after.skipped == expected.skipped && after.openSkins == expected.openSkins &&
                     after.complete == expected.complete && after.equipped == expected.equipped &&
                     (expected.complete || after.level == expected.level);
        if (!exact) {
            int played = expected.level + 1;  // the result whose trace line the kill cut off
            int dc = after.coins - expected.coins, dg = after.gems - expected.gems;
            int newSkins = int(after.openSkins.size() - expected.openSkins.size());
            bool skinsKept = std::includes(after.openSkins.begin(), after.openSkins.end(), expected.openSkins.begin(),
                                           expected.openSkins.end());
            std::string newSkin;
            for (const std::string& k : after.openSkins)
                if (!expected.openSkins.count(k)) newSkin = k.substr(0, k.size() - 8);
            bool sameLevel = after.skipped == expected.skipped && after.complete == expected.complete &&
                             (expected.complete || after.level == expected.level);
            bool oneSkip = dc == 0 && dg == 0 && after.skipped.size() == expected.skipped.size() + 1 &&
                           IsPrefix(expected.skipped, after.skipped) && after.skipped.back() == played &&
                           newSkins == 0 && after.equipped == expected.equipped;
            // A win: its coins (and a bonus level's gems), at a chunk's last level its skin, equipped.
            bool winSkins = newSkins == 0 ? after.equipped == expected.equipped
                                          : newSkins == 1 && !expected.complete && chunkEnds.count(played) &&
                                                after.equipped == newSkin;
            bool oneWin = dc > 0 && dc <= 10000 && dg >= 0 && dg <= 1000 && after.skipped == expected.skipped &&
                          winSkins && (expected.complete || after.complete || after.level == played);
            // A roulette: one skin more for its price in coins or gems, and equipped.
            bool oneSkin =
                sameLevel && newSkins == 1 && after.equipped == newSkin && ((dc < 0 && dg == 0) || (dc == 0 && dg < 0));
            // A pack: coins or gems more, nothing else.
            bool onePack = sameLevel && newSkins == 0 && after.equipped == expected.equipped &&
                           ((dc > 0 && dc <= 10000 && dg == 0) || (dc == 0 && dg > 0 && dg <= 1000));
            // An equip: another owned skin equipped, nothing else.
            bool oneEquip = sameLevel && newSkins == 0 && dc == 0 && dg == 0 && after.equipped != expected.equipped;
            EXPECT_TRUE(skinsKept && (oneSkip || oneWin || oneSkin || onePack || oneEquip))
                << where << ": the store is neither what the trace stored nor one result or purchase more (level "
                << after.level << " coins " << after.coins << " gems " << after.gems << " skips "
                << after.skipped.size() << " skins " << after.openSkins.size() << " equipped " << after.equipped
                << "; traced: level " << expected.level << " coins " << expected.coins << " gems " << expected.gems
                << " skips " << expected.skipped.size() << " skins " << expected.openSkins.size() << " equipped "
                << expected.equipped << ")";
            ++cutAfterCommit;
        }
        for (const Stored& r : ledger) {
            if (r.kind == Stored::Win) ++winsKept;
            if (r.kind == Stored::Skip) ++skipsKept;
            if (r.kind == Stored::Purchase) ++purchasesKept;
            if (r.kind == Stored::Equip) ++equipsKept;
        }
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
        "[ kill ] %d kills over %d saves: %d wins, %d skips, %d purchases and %d equips stored and kept, "
        "%d kills between a transaction and its trace line, %d while the first launch created the save file\n",
        kills, saves, winsKept, skipsKept, purchasesKept, equipsKept, cutAfterCommit, cutAtCreation);
}
}  // namespace
