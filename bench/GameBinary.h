#pragma once
// The game binary built beside the running benchmark, for benchmarks that run whole games.
#include <unistd.h>

#include <string>

inline std::string GameBinary() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "ricochet";
    path[n] = 0;
    std::string dir(path);
    return dir.substr(0, dir.rfind('/')) + "/ricochet";
}
