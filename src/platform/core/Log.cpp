/*
 * Sends each log line to stderr, when the console settings let it through, and then to the
 * registered sinks in the order they were added. Sinks are held as bare pointers, so one must be
 * removed before it is destroyed, as MemoryLogSink does in its destructor.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace {
// Built on first use, so a sink registered during another file's static initialization finds a
// constructed list.
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
bool consoleEnabled = true;
bool consoleVerbose = false;
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    if (consoleEnabled && (level != LogLevel::Info || consoleVerbose)) {
        // A string_view need not end in a zero, so its length goes in as the precision.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    // Index loop: a sink may register another while writing.
    auto& sinks = Sinks();
    for (size_t i = 0; i < sinks.size(); ++i) sinks[i]->Write(level, text);
}

void Log::AddSink(LogSink* sink) { Sinks().push_back(sink); }

void Log::RemoveSink(LogSink* sink) {
    auto& sinks = Sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetConsole(bool enabled, bool verbose) {
    consoleEnabled = enabled;
    consoleVerbose = verbose;
}

int MemoryLogSink::Count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.level == level; }));
}

// An empty fragment matches every line of the level.
int MemoryLogSink::Count(LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (const auto& e : entries)
        if (e.level == level && e.text.find(fragment) != std::string::npos) ++n;
    return n;
}

bool MemoryLogSink::Contains(std::string_view fragment) const {
    for (const auto& e : entries)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}
