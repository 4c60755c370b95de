#pragma once
// The engine's command line. Each engine option is one row of the table in CommandLine.cpp;
// add a field here and a row there for a new one. The game adds its own options as a
// CommandLineOptions table that the same parser reads (app/GameOptions.h).
#include <cstdint>
#include <functional>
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
    bool noRewardedVideo = false;  // --rewarded-video none: no placements (the null provider)
    std::string record;            // write the session record here (empty: the windowed game keeps its own)
    std::string replay;            // play this session record again, headless (empty: none)
    bool mute = false;             // no sound this run (the stored sound switch is left as it is)
    std::string audioOut;          // write the run's mix to this 16-bit WAV file instead of the device
    int msaa = -1;                 // multisampling of the picture (-1: the render settings', 1 on a software renderer)
};

// Options that the program on top of the engine adds: each row is parsed like an engine
// option (a flag, or a value after a space or "="), its value handed to `apply`.
struct CommandLineOption {
    const char* name;
    const char* value;  // placeholder shown in the help, or null for a flag
    const char* help;
    std::function<bool(const std::string&)> apply;  // false: bad value
};
struct CommandLineOptions {
    std::vector<CommandLineOption> options;
    // Takes an argument that is no option (say, files after a command); false leaves it an
    // unknown option.
    std::function<bool(const std::string&)> positional;
};

// Parses argv into `options`, and the rows of `more` (may be null) into theirs. On a bad option
// returns false with a message in `error`. With `skipped`, a bad option's message goes there
// instead and the parse goes on without it.
bool ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& error,
                      std::vector<std::string>* skipped = nullptr, const CommandLineOptions* more = nullptr);
// Value readers for option rows: a whole number within [min, max]; a finite number.
bool ReadIntValue(const std::string& text, long long min, long long max, long long& out);
bool ReadNumberValue(const std::string& text, double& out);

// The help: the engine's options, then those of `more`.
std::string CommandLineHelp(const CommandLineOptions* more = nullptr);
