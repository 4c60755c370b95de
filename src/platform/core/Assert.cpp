/*
 * Reports a broken invariant to the log sinks and then straight to stderr, so it shows even with
 * the console off, and aborts.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace rc {
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line) {
    const std::string text =
        std::string("assertion failed: ") + condition + " (" + file + ":" + std::to_string(line) + ")";
    Log::Error(text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}
}  // namespace rc
