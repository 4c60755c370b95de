#pragma once
// The command line of `ricochet`. Each option is one row of the table in CommandLine.cpp;
// add a field here and a row there for a new option.
#include <cstdint>
#include <string>
#include <vector>

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    int frames = -1;      // stop after this many frames (-1: no limit)
    double seconds = -1;  // stop after this much simulated time (-1: no limit)
    bool seedSet = false;
    uint32_t seed = 0;
    std::string content;  // content folder (empty: the default)
    std::string trace;    // trace file (empty: no trace)
    std::string save;     // save directory (empty: $XDG_DATA_HOME/ricochet or ~/.local/share/ricochet)
    int width = 720;
    int height = 1280;
    bool safeAreaSet = false;  // --safe-area: the part of the screen free of notches, pixels
    int safeX = 0, safeY = 0, safeWidth = 0, safeHeight = 0;  // from the bottom-left
    std::string screenshot;                                   // PNG of the last frame (empty: none)
    bool autoplay = false;                                    // the game bot plays and answers the popups
    bool autoplayShop = false;                                // with autoplay: the bot also shops between shots
    int levels = -1;                                          // stop after this many level attempts (-1: no limit)
    bool cheats = false;                                      // the cheat screen is reachable from the game screen
    bool noRewardedVideo = false;         // --rewarded-video none: no placements (the null provider)
    std::string level;                    // play this level file on its own (empty: the level sequence)
    std::string input;                    // replay pointer input from this file (empty: none)
    bool untilResult = false;             // stop once the level reports its result
    bool checkLevels = false;             // --check-levels: lint and play level files, print the table
    std::vector<std::string> checkPaths;  // level files or folders (empty: the content's levels)
    int checkSeeds = 8;                   // bot runs per level
    double checkSeconds = 300;            // simulated time limit of one run
    int jobs = 0;                         // runs at a time (0: one per core)
    std::string plot;                     // PNG of the difficulty curve (empty: none)
    bool hotReload = false;               // reload changed level and settings files while the game runs
    std::string record;                   // write the session record here (empty: the windowed game keeps its own)
    std::string replay;                   // play this session record again, headless (empty: none)
    bool mute = false;                    // no sound this run (the stored sound switch is left as it is)
    std::string audioOut;                 // write the run's mix to this 16-bit WAV file instead of the device
    int msaa = -1;  // multisampling of the picture (-1: the render settings', 1 on a software renderer)
};

// Parses argv into `options`. On a bad option returns false with a message in `error`. With
// `skipped`, a bad option's message goes there instead and the parse goes on without it.
bool ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& error,
                      std::vector<std::string>* skipped = nullptr);
std::string CommandLineHelp();
