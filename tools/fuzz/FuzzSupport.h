#pragma once
// Shared by the libFuzzer targets: a quiet log, a scratch content folder to hand loaders a file,
// and the invariant checks that abort (so libFuzzer keeps the input) when a loader accepts what
// it should have refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/assets/Content.h"
#include "platform/core/Log.h"

namespace fuzz {
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

inline bool Finite(float v) { return std::isfinite(v); }

// A private content folder (settings/ and screens/ inside) that the loaders read from.
inline const std::string& ScratchContent() {
    static std::string root = [] {
        char pattern[] = "/tmp/ricochet-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) Fail("cannot make a scratch folder");
        std::string dir = pattern;
        std::string settings = dir + "/settings", screens = dir + "/screens";
        ::mkdir(settings.c_str(), 0700);
        ::mkdir(screens.c_str(), 0700);
        return dir;
    }();
    return root;
}

// Writes `data` as content file `relative` of the scratch folder.
inline void WriteContentFile(const std::string& relative, std::string_view data) {
    std::string path = ScratchContent() + "/" + relative;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Fail("cannot write a scratch file");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

inline void Quiet() { Log::SetConsole(false); }
}  // namespace fuzz
