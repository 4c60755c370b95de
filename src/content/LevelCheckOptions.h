#pragma once
#include <string>
#include <vector>

// What --check-levels and its options ask for.
struct LevelCheckOptions {
    std::vector<std::string> paths;  // level files or folders (empty: the content's levels)
    int seeds = 8;                   // bot runs per level
    double seconds = 300;            // simulated time limit of one run
    int jobs = 0;                    // runs at a time (0: one per core)
    std::string plot;                // PNG of the difficulty curve (empty: none)
};
