#pragma once
// The game's own command-line options. The engine's parser reads them beside its own (the
// table GameCommandLine gives it; `ricochet --help` lists both), and a session record stores
// them in its header beside the engine's, under the same names as ever.
#include <string>

#include "content/LevelCheckOptions.h"
#include "platform/app/CommandLine.h"

struct SessionHeader;

struct GameOptions {
    bool autoplay = false;      // the game bot plays and answers the popups
    bool autoplayShop = false;  // with autoplay: the bot also shops between shots
    int levels = -1;            // stop after this many level attempts (-1: no limit)
    bool cheats = false;        // the cheat screen is reachable from the game screen
    std::string level;          // play this level file on its own (empty: the level sequence)
    std::string input;          // replay pointer input from this file (empty: none)
    bool untilResult = false;   // stop once the level reports its result
    bool hotReload = false;     // reload changed level and settings files (headless; windowed: always)
    bool checkLevels = false;   // --check-levels: lint and play level files, print the table
    LevelCheckOptions check;    // its files and options
};

// The rows of the game's options, each writing into `options` (which must outlive the table).
CommandLineOptions GameCommandLine(GameOptions& options);

// The options that shape a run into a record's header: "autoplay", "autoplay_shop" (only
// when set), "levels", "cheats",
// "until_result", and the files of --level and --input ("level", "input", each with its
// digest).
void StoreGameOptions(const GameOptions& options, SessionHeader& header);
// The same read back from a header (a member missing or of another type keeps its default).
GameOptions GameOptionsFromRecord(const SessionHeader& header);
