#pragma once
// The level checker (ricochet --check-levels [FILES|DIRS]): lints every level, plays each one
// headless with the bot over several seeds (one child process per run, as many at once as
// there are cores), prints a table per level and per chunk, and optionally draws the
// difficulty curve (--plot FILE.png). Exit status 1 when a level has a lint error, is refused
// by the loader, or is never won by the bot.
#include <string>
#include <vector>

#include "content/LevelCheckOptions.h"
#include "content/LevelData.h"
#include "content/LevelLint.h"

struct AppOptions;

// What one bot run of a level showed (read back from the run's trace).
struct LevelRunStats {
    bool hasResult = false;
    bool won = false;
    double time = 0;        // simulated seconds to the result (or to the time limit)
    int bursts = 0;         // drags that fired (turn mode: bursts; non-stop: holds)
    int balls = 0;          // balls fired
    int blocksLeft = 0;     // blocks and turtles shattered by the loss
    int returned = 0;       // balls that went back to their pool
    int returnedNoHit = 0;  // of those, balls that touched no block or turtle
    LevelFraming framing;   // how the level was framed (screen size filled in by the caller)
};

// Reads a run's trace (one JSON object per line); false when the file cannot be read.
bool ReadRunTrace(const std::string& path, LevelRunStats& out);

struct LevelCheckEntry {
    std::string file;  // as given or found
    bool parsed = false;
    LevelData data;
    int order = -1;  // index in the play order (LevelsManager.json), -1: not listed
    int chunk = -1;  // index of its chunk, -1: none
    bool bonus = false;
    std::vector<LintFinding> findings;
    std::vector<LevelRunStats> runs;
    std::vector<LevelFraming> framings;  // one per screen shape looked at

    int Wins() const;
    double WinRate() const;  // 0..1
};

struct LevelChunkInfo {
    std::string type;         // "Blue", "Green", "Red"
    int first = 0, last = 0;  // level numbers, 1-based
};

struct LevelCheckReport {
    std::vector<LevelCheckEntry> levels;  // in play order
    std::vector<LevelChunkInfo> chunks;
    int seeds = 0;
    int errors = 0;  // lint errors, refused and unwinnable levels
};

// The markdown tables (per level, then per chunk) of a finished check.
std::string FormatCheckTable(const LevelCheckReport& report);

// Runs the whole check for the command line (`options`: the content folder); returns the
// process's exit status.
int RunLevelCheck(const AppOptions& options, const LevelCheckOptions& check);
