#include "platform/app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {
struct Option {
    const char* name;
    const char* value;  // placeholder shown in the help, or null for a flag
    const char* help;
    std::function<bool(AppOptions&, const std::string&)> apply;  // false: bad value
};

bool ToInt(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < min || v > max) return false;
    out = v;
    return true;
}

bool ToDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ToSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    long long a, b;
    if (x == std::string::npos || !ToInt(s.substr(0, x), 1, 16384, a) || !ToInt(s.substr(x + 1), 1, 16384, b))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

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
             if (!ToInt(v, 0, 4294967295LL, n)) return false;
             o.seed = static_cast<uint32_t>(n);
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
                 if ((k < 3) != (comma != std::string::npos)) return false;
                 if (!ToInt(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start), 0, 16384,
                            n[k]))
                     return false;
                 start = comma + 1;
             }
             if (n[2] <= 0 || n[3] <= 0) return false;
             o.safeX = int(n[0]), o.safeY = int(n[1]), o.safeWidth = int(n[2]), o.safeHeight = int(n[3]);
             return o.safeAreaSet = true;
         }},
        {"--screenshot", "FILE", "write a PNG of the last frame (windowed or SDL_VIDEODRIVER=offscreen)",
         [](AppOptions& o, const std::string& v) {
             o.screenshot = v;
             return !v.empty();
         }},
        {"--rewarded-video", "KIND", "rewarded video placements: local (the sponsored card, default) or none",
         [](AppOptions& o, const std::string& v) {
             if (v != "local" && v != "none") return false;
             o.noRewardedVideo = v == "none";
             return true;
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
bool ParseOne(int argc, const char* const* argv, int& i, AppOptions& options, std::string& error,
              const CommandLineOptions* more) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
    }
    if (more && more->positional && !inlineValue && arg.rfind("--", 0) != 0 && more->positional(arg)) return true;
    const Option* match = nullptr;
    for (const auto& o : Options())
        if (arg == o.name) match = &o;
    const CommandLineOption* added = nullptr;
    if (!match && more)
        for (const auto& o : more->options)
            if (arg == o.name) added = &o;
    if (!match && !added) {
        error = "unknown option '" + arg + "' (see --help)";
        return false;
    }
    const char* placeholder = match ? match->value : added->value;
    if (placeholder && !inlineValue) {
        if (i + 1 >= argc) {
            error = "option " + arg + " needs a value " + placeholder;
            return false;
        }
        value = argv[++i];
    } else if (!placeholder && inlineValue) {
        error = "option " + arg + " takes no value";
        return false;
    }
    if (match ? !match->apply(options, value) : !added->apply(value)) {
        error = "bad value '" + value + "' for " + arg + " (expected " + placeholder + ")";
        return false;
    }
    return true;
}

void HelpLine(std::string& text, const char* name, const char* value, const char* help) {
    std::string left = std::string("  ") + name + (value ? std::string(" ") + value : "");
    if (left.size() < 24)
        left.resize(24, ' ');
    else
        left += "  ";
    text += left + help + "\n";
}
}  // namespace

bool ReadIntValue(const std::string& text, long long min, long long max, long long& out) {
    return ToInt(text, min, max, out);
}

bool ReadNumberValue(const std::string& text, double& out) { return ToDouble(text, out); }

bool ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& error,
                      std::vector<std::string>* skipped, const CommandLineOptions* more) {
    for (int i = 1; i < argc; ++i) {
        if (ParseOne(argc, argv, i, options, error, more)) continue;
        if (!skipped) return false;
        skipped->push_back(error);
        error.clear();
    }
    return true;
}

std::string CommandLineHelp(const CommandLineOptions* more) {
    std::string text =
        "Usage: ricochet [options]\n\nRicochet: aim the cannon, bounce the balls, break the blocks.\n\nOptions:\n";
    for (const auto& o : Options()) HelpLine(text, o.name, o.value, o.help);
    if (more)
        for (const auto& o : more->options) HelpLine(text, o.name, o.value, o.help);
    return text;
}
