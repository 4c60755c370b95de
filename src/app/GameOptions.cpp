/*
 * Turns command-line arguments into a GameOptions and carries the options that shape a run through
 * a session record. GameCommandLine builds a table whose handlers write straight into the caller's
 * struct as arguments are parsed. StoreGameOptions puts the flags and the level count into the
 * header's JSON object, and the file paths with their digests into its file list.
 * GameOptionsFromRecord reads both places back over the struct's defaults, so the keys in these
 * two functions must stay the same.
 */
#include "app/GameOptions.h"

#include "platform/app/Session.h"

CommandLineOptions GameCommandLine(GameOptions& o) {
    CommandLineOptions table;
    // A plain flag's handler returns the value of its assignment, true, so one expression both
    // sets the flag and accepts it; handlers that take a value return false to refuse it.
    table.options = {
        {"--autoplay", nullptr, "a bot plays: aims, fires and answers the popups (next, replay, skip after 3 losses)",
         [&o](const std::string&) { return o.autoplay = true; }},
        {"--autoplay-shop", nullptr,
         "with --autoplay the bot also shops between shots: spins roulettes, buys packs, equips skins",
         [&o](const std::string&) { return o.autoplayShop = true; }},
        {"--levels", "N", "stop after N level attempts (with --autoplay or by hand)",
         [&o](const std::string& v) {
             long long n;
             // The bounds passed here fit an int, so the cast below loses nothing. A refused value
             // returns before the assignment and leaves levels at -1, no limit.
             if (!ReadIntValue(v, 1, 1000000000, n)) return false;
             o.levels = static_cast<int>(n);
             return true;
         }},
        {"--cheats", nullptr, "show the cheat button (win, lose, skip) on the game screen",
         [&o](const std::string&) { return o.cheats = true; }},
        {"--level", "FILE", "play this level file on its own (format: docs/levels.md)",
         [&o](const std::string& v) {
             // An empty path is refused because an empty level stands for the normal level
             // sequence.
             o.level = v;
             return !v.empty();
         }},
        {"--input", "FILE", "replay pointer input: [{\"t\": s, \"press\"|\"move\"|\"release\": [x, y]}] in pixels",
         [&o](const std::string& v) {
             o.input = v;
             return !v.empty();
         }},
        {"--until-result", nullptr, "stop the run when the level reports its result",
         [&o](const std::string&) { return o.untilResult = true; }},
        {"--hot-reload", nullptr, "reload level and settings files saved while the game runs (windowed: always on)",
         [&o](const std::string&) { return o.hotReload = true; }},
        {"--check-levels", nullptr,
         "[FILES|DIRS] lint and play levels with the bot (default: the content's levels), print the table",
         [&o](const std::string&) { return o.checkLevels = true; }},
        {"--seeds", "N", "--check-levels: bot runs per level (default 8)",
         [&o](const std::string& v) {
             long long n;
             if (!ReadIntValue(v, 1, 10000, n)) return false;
             o.check.seeds = static_cast<int>(n);
             return true;
         }},
        {"--run-seconds", "S", "--check-levels: simulated time limit of one run (default 300)",
         [&o](const std::string& v) { return ReadNumberValue(v, o.check.seconds) && o.check.seconds > 0; }},
        {"--jobs", "N", "--check-levels: runs at a time (default: one per core)",
         [&o](const std::string& v) {
             long long n;
             if (!ReadIntValue(v, 1, 1024, n)) return false;
             o.check.jobs = static_cast<int>(n);
             return true;
         }},
        {"--plot", "FILE", "--check-levels: draw the difficulty curve into a PNG",
         [&o](const std::string& v) {
             o.check.plot = v;
             return !v.empty();
         }},
    };
    // After --check-levels, a bare argument is a level file or folder to check.
    table.positional = [&o](const std::string& arg) {
        // The flag is looked at when the argument arrives, so a path met before --check-levels is
        // refused.
        if (!o.checkLevels) return false;
        o.check.paths.push_back(arg);
        return true;
    };
    return table;
}

void StoreGameOptions(const GameOptions& o, SessionHeader& header) {
    header.game["autoplay"] = o.autoplay;
    if (o.autoplayShop) header.game["autoplay_shop"] = true;
    header.game["levels"] = o.levels;
    header.game["cheats"] = o.cheats;
    header.game["until_result"] = o.untilResult;
    // The paths stay out of header.game: Application::Start turns down a record with a level or
    // input member there, as it has no digest to check.
    if (!o.level.empty()) header.files.push_back({"level", o.level, FileDigest(o.level)});
    if (!o.input.empty()) header.files.push_back({"input", o.input, FileDigest(o.input)});
}

namespace {
template <class T>
void ReadMember(const Json& game, const char* key, T& out) {
    auto it = game.find(key);
    if (it == game.end()) return;
    // The type is tested before the value is taken, so a levels member holding the string "3"
    // leaves -1 and a cheats member holding 1 leaves false.
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) out = it->template get<bool>();
    } else {
        if (it->is_number_integer()) out = it->template get<T>();
    }
}
}  // namespace

// Application::Start assigns the result over its own options, so game options typed beside
// --replay do not reach the replayed run.
GameOptions GameOptionsFromRecord(const SessionHeader& header) {
    GameOptions o;
    if (header.game.is_object()) {
        ReadMember(header.game, "autoplay", o.autoplay);
        ReadMember(header.game, "autoplay_shop", o.autoplayShop);
        ReadMember(header.game, "levels", o.levels);
        ReadMember(header.game, "cheats", o.cheats);
        ReadMember(header.game, "until_result", o.untilResult);
    }
    if (const SessionFile* f = header.File("level")) o.level = f->path;
    if (const SessionFile* f = header.File("input")) o.input = f->path;
    return o;
}
