/*
 * Turns each report into one timestamped line of JSON and appends it to a file that is kept under
 * a size limit. Record drives the rest: it opens the file through Open on first use, adds the
 * time, moves a full file aside through Rotate and then writes. The shared failed_ flag is never
 * cleared, so once a step fails, later reports return at the top of Record. size_ tracks the
 * file's length in memory, which spares a stat call for each line.
 */
#include "platform/analytics/local/LocalAnalytics.h"

#include <chrono>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace {
std::string UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // The remainder keeps the part after the whole second: 1250 ms since the epoch gives 250. The
    // later %03d pads it, so 5 ms prints as .005 and not .5.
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
    if (!file_ && !Open()) return;
    std::string line = report.ToJson();
    line.pop_back();  // the closing brace: the time goes last
    line += ",\"utc\":\"" + UtcNow() + "\"}\n";
    // A line that exactly fills the limit still fits: with maxBytes 100 and size_ 90, 10 bytes
    // stay and 11 rotate. An empty file is never rotated, so a line longer than the limit is
    // written whole.
    if (size_ > 0 && size_ + static_cast<long long>(line.size()) > maxBytes) {
        Rotate();
        if (!file_ && !Open()) return;
    }
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        failed_ = true;
        Log::Warning("Cannot write the analytics file " + path_ + "; reports are dropped");
        return;
    }
    size_ += static_cast<long long>(line.size());
}

bool LocalAnalytics::Open() {
    // Non-blocking and checked before any write: a FIFO or a device in its place must not
    // stop the game.
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    int openError = fd < 0 ? errno : 0;
    struct stat st;
    bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (fd >= 0 && regular) {
        int flags = fcntl(fd, F_GETFL);
        // The flag was needed only for the open and the check; clearing it gives stdio an ordinary
        // blocking descriptor.
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        file_ = fdopen(fd, "a");
    }
    if (!file_) {
        if (fd >= 0) ::close(fd);
        failed_ = true;
        std::string why =
            fd >= 0 && !regular ? "it is not a regular file" : std::strerror(openError ? openError : errno);
        Log::Warning("Cannot write the analytics file " + path_ + " (" + why + "); reports are dropped");
        return false;
    }
    // The file may hold lines of earlier runs, so counting starts from its present length and not
    // from zero.
    size_ = st.st_size;
    return true;
}

// Leaves file_ null, which is what makes Record call Open again for the new file.
void LocalAnalytics::Rotate() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::string old = path_ + ".1";
    if (std::rename(path_.c_str(), old.c_str()) != 0) {
        failed_ = true;
        Log::Warning("Cannot rotate the analytics file " + path_ + "; reports are dropped");
    }
}
