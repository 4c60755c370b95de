/*
 * Turns the program's arguments into an AppOptions and prints the help, both from a single table
 * of options. ParseCommandLine walks the arguments and hands each one to ParseOne, which splits
 * off an inline value, finds the table row and calls its apply function to check the text and
 * store it. ParseOne may also consume the following argument, so the two share the index.
 * CommandLineHelp reads the same rows, so an option that can be parsed is also listed.
 */
#include "platform/app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {
// One row of the table. A null value marks a flag, and that decides in ParseOne whether an
// argument is consumed; otherwise the text serves both the help and the error messages. apply gets
// an empty string for a flag.
struct Option {
    const char* name;
    const char* value;  // placeholder shown in the help, or null for a flag
    const char* help;
    std::function<bool(AppOptions&, const std::string&)> apply;  // false: bad value
};

// Accepts decimal text that is used up to its last character and lies within min and max, both
// included. The empty check is needed because strtoll reads "" as 0 without an error. errno is
// cleared first since strtoll sets it on overflow but never resets it. "12x" fails because end
// stops at the x. out is written only on success.
bool ToInt(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < min || v > max) return false;
    out = v;
    return true;
}

// Works like ToInt, but without a range: callers add their own. The finite check turns away "inf"
// and "nan", which strtod reads as valid numbers, and also overflow such as "1e999".
bool ToDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Splits at the first x, so "720x1280" gives 720 and 1280. In "1x2x3" the second part is "2x3",
// which ToInt refuses. Both sides must be 1 to 16384, and w and h change only when both are good.
bool ToSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    long long a, b;
    if (x == std::string::npos || !ToInt(s.substr(0, x), 1, 16384, a) || !ToInt(s.substr(x + 1), 1, 16384, b))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Built once, on the first call, and shared by the parser and the help, which lists the rows in
// this order. Flag rows return the value of their assignment, which is true, so a flag never
// reports a bad value.
const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {"--help", nullptr, "print this help and exit",
         [](AppOptions& o, const std::string&) { return o.help = true; }},
        {"--version", nullptr, "print the version and exit",
         [](AppOptions& o, const std::string&) { return o.version = true; }},
        {"--headless", nullptr, "run without a window (null renderer, virtual clock)",
         [](AppOptions& o, const std::string&) { return o.headless = true; }},
        {"--msaa", "N", "multisample the picture N times (default: 4, 1 on a software renderer)",
         [](AppOptions& o, const std::string& v) {
             long long n;
             // Numbers go through a local first, so a refused value leaves the field at its
             // default. The upper limits in the integer rows also make the casts to int lossless.
             if (!ToInt(v, 0, 16, n)) return false;
             o.msaa = static_cast<int>(n);
             return true;
         }},
        {"--frames", "N", "stop after N frames",
         [](AppOptions& o, const std::string& v) {
             long long n;
             if (!ToInt(v, 0, 1000000000, n)) return false;
             o.frames = static_cast<int>(n);
             return true;
         }},
        {"--seconds", "S", "stop after S seconds of simulated time",
         [](AppOptions& o, const std::string& v) { return ToDouble(v, o.seconds) && o.seconds >= 0; }},
        {"--seed", "N", "seed the shared random source",
         [](AppOptions& o, const std::string& v) {
             long long n;
             // The limit is the largest uint32_t, which is why the number is read as long long
             // before the cast.
             if (!ToInt(v, 0, 4294967295LL, n)) return false;
             o.seed = static_cast<uint32_t>(n);
             // Zero is a valid seed, so a separate flag tells "--seed 0" from no seed given.
             o.seedSet = true;
             return true;
         }},
        {"--content", "DIR", "read authored content from DIR",
         [](AppOptions& o, const std::string& v) {
             o.content = v;
             return !v.empty();
         }},
        {"--trace", "FILE", "write one JSON object per line for every observable event (- for standard output)",
         [](AppOptions& o, const std::string& v) {
             o.trace = v;
             return !v.empty();
         }},
        {"--save", "DIR", "keep progress in DIR (default $XDG_DATA_HOME/ricochet or ~/.local/share/ricochet)",
         [](AppOptions& o, const std::string& v) {
             o.save = v;
             return !v.empty();
         }},
        {"--size", "WxH", "screen size in pixels (default 720x1280)",
         [](AppOptions& o, const std::string& v) { return ToSize(v, o.width, o.height); }},
        {"--safe-area", "X,Y,W,H", "the screen's safe area in pixels from the bottom-left (default: all of it)",
         [](AppOptions& o, const std::string& v) {
             long long n[4];
             size_t start = 0;
             for (int k = 0; k < 4; ++k) {
                 size_t comma = v.find(',', start);
                 // The first three numbers must be followed by a comma and the fourth must not, so
                 // both "0,0,720" and "0,0,720,1280,5" are refused. For "0,60,720,1160" the rounds
                 // read 0, 60, 720 and then 1160, the last one up to the end of the string.
                 if ((k < 3) != (comma != std::string::npos)) return false;
                 if (!ToInt(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start), 0, 16384,
                            n[k]))
                     return false;
                 start = comma + 1;
             }
             // The offsets may be 0, but an area without width or height is refused. The fields
             // are set only after all four numbers have passed.
             if (n[2] <= 0 || n[3] <= 0) return false;
             o.safeX = int(n[0]), o.safeY = int(n[1]), o.safeWidth = int(n[2]), o.safeHeight = int(n[3]);
             return o.safeAreaSet = true;
         }},
        {"--screenshot", "FILE", "write a PNG of the last frame (windowed or SDL_VIDEODRIVER=offscreen)",
         [](AppOptions& o, const std::string& v) {
             o.screenshot = v;
             return !v.empty();
         }},
        {"--autoplay", nullptr, "a bot plays: aims, fires and answers the popups (next, replay, skip after 3 losses)",
         [](AppOptions& o, const std::string&) { return o.autoplay = true; }},
        {"--autoplay-shop", nullptr,
         "with --autoplay the bot also shops between shots: spins roulettes, buys packs, equips skins",
         [](AppOptions& o, const std::string&) { return o.autoplayShop = true; }},
        {"--levels", "N", "stop after N level attempts (with --autoplay or by hand)",
         [](AppOptions& o, const std::string& v) {
             long long n;
             if (!ToInt(v, 1, 1000000000, n)) return false;
             o.levels = static_cast<int>(n);
             return true;
         }},
        {"--cheats", nullptr, "show the cheat button (win, lose, skip) on the game screen",
         [](AppOptions& o, const std::string&) { return o.cheats = true; }},
        {"--rewarded-video", "KIND", "rewarded video placements: local (the sponsored card, default) or none",
         [](AppOptions& o, const std::string& v) {
             // Only these two words are accepted; a misspelt one is an error and does not fall
             // back to the default.
             if (v != "local" && v != "none") return false;
             o.noRewardedVideo = v == "none";
             return true;
         }},
        {"--level", "FILE", "play this level file on its own (format: docs/levels.md)",
         [](AppOptions& o, const std::string& v) {
             o.level = v;
             return !v.empty();
         }},
        {"--input", "FILE", "replay pointer input: [{\"t\": s, \"press\"|\"move\"|\"release\": [x, y]}] in pixels",
         [](AppOptions& o, const std::string& v) {
             o.input = v;
             return !v.empty();
         }},
        {"--mute", nullptr, "no sound for this run (not stored: the game's sound switch keeps its setting)",
         [](AppOptions& o, const std::string&) { return o.mute = true; }},
        {"--audio-out", "FILE",
         "write the run's exact mix to FILE as a 16-bit 48 kHz stereo WAV (headless too), "
         "mixed by the game's clock instead of played",
         [](AppOptions& o, const std::string& v) {
             o.audioOut = v;
             return !v.empty();
         }},
        {"--until-result", nullptr, "stop the run when the level reports its result",
         [](AppOptions& o, const std::string&) { return o.untilResult = true; }},
        {"--check-levels", nullptr,
         "[FILES|DIRS] lint and play levels with the bot (default: the content's levels), print the table",
         [](AppOptions& o, const std::string&) { return o.checkLevels = true; }},
        {"--seeds", "N", "--check-levels: bot runs per level (default 8)",
         [](AppOptions& o, const std::string& v) {
             long long n;
             if (!ToInt(v, 1, 10000, n)) return false;
             o.checkSeeds = static_cast<int>(n);
             return true;
         }},
        {"--run-seconds", "S", "--check-levels: simulated time limit of one run (default 300)",
         [](AppOptions& o, const std::string& v) { return ToDouble(v, o.checkSeconds) && o.checkSeconds > 0; }},
        {"--jobs", "N", "--check-levels: runs at a time (default: one per core)",
         [](AppOptions& o, const std::string& v) {
             long long n;
             if (!ToInt(v, 1, 1024, n)) return false;
             o.jobs = static_cast<int>(n);
             return true;
         }},
        {"--plot", "FILE", "--check-levels: draw the difficulty curve into a PNG",
         [](AppOptions& o, const std::string& v) {
             o.plot = v;
             return !v.empty();
         }},
        {"--hot-reload", nullptr, "reload level and settings files saved while the game runs (windowed: always on)",
         [](AppOptions& o, const std::string&) { return o.hotReload = true; }},
        {"--record", "FILE", "write what this run needs to be played again exactly (docs/replay.md)",
         [](AppOptions& o, const std::string& v) {
             o.record = v;
             return !v.empty();
         }},
        {"--replay", "FILE", "play a recorded session again, headless, with the same trace",
         [](AppOptions& o, const std::string& v) {
             o.replay = v;
             return !v.empty();
         }},
    };
    return options;
}
}  // namespace

namespace {
// Handles the argument at argv[i] and moves i on by one when the option's value is the next
// argument. It returns false with a message in error when the option is unknown, lacks its value,
// has one it does not take, or its apply refuses the text. A refused separate value has been
// consumed by then, so a caller that carries on does not meet it again as an argument.
bool ParseOne(int argc, const char* const* argv, int& i, AppOptions& options, std::string& error) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    // Only the first = splits, so "--trace=a=b" gives the value "a=b". Arguments without the
    // leading dashes are left whole, which keeps a path such as "a=b.json" intact.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
    }
    // Bare arguments count as paths only after --check-levels has been parsed, so the order
    // matters: "--check-levels levels" works, while in "levels --check-levels" the first word is
    // an unknown option.
    if (options.checkLevels && !inlineValue && arg.rfind("--", 0) != 0) {
        options.checkPaths.push_back(arg);  // a level file or folder to check
        return true;
    }
    const Option* match = nullptr;
    // Names are compared whole, which keeps --level, --levels and --level=FILE apart from one
    // another; abbreviations are not accepted.
    for (const auto& o : Options())
        if (arg == o.name) match = &o;
    if (!match) {
        error = "unknown option '" + arg + "' (see --help)";
        return false;
    }
    // An inline value counts even when it is empty: "--save=" does not take the next argument but
    // passes "" to apply, which refuses it.
    if (match->value && !inlineValue) {
        if (i + 1 >= argc) {
            error = "option " + arg + " needs a value " + match->value;
            return false;
        }
        // The next argument is taken as it stands, even if it starts with dashes. That lets
        // "--trace -" pass a lone dash, but "--save --mute" makes --mute the directory.
        value = argv[++i];
    } else if (!match->value && inlineValue) {
        error = "option " + arg + " takes no value";
        return false;
    }
    if (!match->apply(options, value)) {
        // match->value is not null here because the flags' apply functions always return true. A
        // flag that could fail would need its own message, since a null pointer must not be added
        // to a string.
        error = "bad value '" + value + "' for " + arg + " (expected " + match->value + ")";
        return false;
    }
    return true;
}
}  // namespace

// Starts at 1 to step over the program name. Options seen before a failure stay stored in options.
// Repeated options are applied in order, so in "--levels 3 --levels 5" the 5 stays.
bool ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& error,
                      std::vector<std::string>* skipped) {
    for (int i = 1; i < argc; ++i) {
        if (ParseOne(argc, argv, i, options, error)) continue;
        if (!skipped) return false;
        skipped->push_back(error);
        // Cleared so that a parse that skipped options ends with an empty error.
        error.clear();
    }
    return true;
}

std::string CommandLineHelp() {
    std::string text =
        "Usage: ricochet [options]\n\nRicochet: aim the cannon, bounce the balls, break the blocks.\n\nOptions:\n";
    for (const auto& o : Options()) {
        // The help texts start in column 24: "  --seed N" is 10 characters and gets 14 spaces. A
        // left part of 24 or more is not cut but followed by two spaces, so its text starts
        // further right.
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "  ";
        text += left + o.help + "\n";
    }
    return text;
}
