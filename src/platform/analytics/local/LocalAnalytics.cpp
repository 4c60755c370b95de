/*
 * Adds a UTC timestamp to a report's JSON and appends the result to a file whose handle stays open
 * until destruction. An empty directory leaves the path empty, which makes Record do nothing.
 */
#include "platform/analytics/local/LocalAnalytics.h"

#include <chrono>
#include <ctime>

#include "platform/core/Log.h"

namespace {
std::string UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // The time_t value holds whole seconds, so the milliseconds come from the same `now`: 1250 ms
    // after the epoch gives second 1 and ".250".
    int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, millis);
    return out;
}
}  // namespace

LocalAnalytics::LocalAnalytics(std::string directory)
    : path_(directory.empty() ? std::string() : directory + "/" + FileName) {}

LocalAnalytics::~LocalAnalytics() {
    if (file_) std::fclose(file_);
}

void LocalAnalytics::Record(const AnalyticsReport& report) {
    if (path_.empty() || failed_) return;
    if (!file_) {
        file_ = std::fopen(path_.c_str(), "a");
        if (!file_) {
            // A failed open is final: later reports return early, so the warning is logged once.
            failed_ = true;
            Log::Warning("Cannot write the analytics file " + path_ + "; reports are dropped");
            return;
        }
    }
    std::string line = report.ToJson();
    line.pop_back();  // the closing brace: the time goes last
    line += ",\"utc\":\"" + UtcNow() + "\"}\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}
