/*
 * Collects the paths of changed files from two sources: a single inotify descriptor shared by the
 * native folders, and a comparison of stored stamps for the polled ones. Watch picks the source
 * for each folder and falls back to polling when inotify is not to be had. Changes then drains the
 * descriptor, scans the polled folders and merges both into one sorted list. Nothing runs in
 * between, so changes show up only when Changes is called.
 */
#include "platform/assets/FileWatcher.h"

#include <algorithm>

#include "platform/core/Log.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define RC_HAVE_INOTIFY 1
#include <sys/inotify.h>
#endif
#ifndef __EMSCRIPTEN__
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

FileWatcher::~FileWatcher() {
#ifdef RC_HAVE_INOTIFY
    if (inotify_ >= 0) ::close(inotify_);
#endif
}

bool FileWatcher::Watch(const std::string& folder, const std::string& suffix, Mode mode) {
#ifdef __EMSCRIPTEN__
    (void)folder, (void)suffix, (void)mode;
    return false;
#else
    Folder f;
    // Trailing slashes are cut next, so that joining a name later gives "levels/a.json" and not
    // "levels//a.json"; a lone "/" is kept.
    f.path = folder;
    while (f.path.size() > 1 && f.path.back() == '/') f.path.pop_back();
    f.suffix = suffix;
    f.mode = mode;
#ifdef RC_HAVE_INOTIFY
    if (mode == Mode::Native) {
        // One descriptor serves all native folders. It must be non-blocking, or the read loop in
        // Changes would hang once the queue is empty.
        if (inotify_ < 0) inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Adding the same folder again yields the same wd, so two entries with different suffixes
        // can share a watch; Changes tests each event against every entry.
        if (inotify_ >= 0) f.wd = ::inotify_add_watch(inotify_, f.path.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        if (f.wd < 0) {
            Log::Warning("Cannot watch " + f.path + " with inotify; polling it instead");
            f.mode = Mode::Polling;
        }
    }
#else
    f.mode = Mode::Polling;
#endif
    struct stat st {};
    if (::stat(f.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Log::Warning("Cannot watch " + f.path + ": not a folder");
        return false;
    }
    std::vector<std::string> ignored;
    // Takes the starting stamps without reporting, so files already there do not count as changes
    // on the first call of Changes.
    if (f.mode == Mode::Polling) Scan(f, ignored, false);
    folders_.push_back(std::move(f));
    return true;
#endif
}

// Stamps of deleted files are kept: a file that comes back with its old time and size is not
// reported. A folder that cannot be opened is passed over with its stamps intact.
void FileWatcher::Scan(Folder& folder, std::vector<std::string>& changed, bool report) {
#ifndef __EMSCRIPTEN__
    DIR* d = ::opendir(folder.path.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!EndsWith(name, folder.suffix)) continue;
        std::string path = folder.path + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        Stamp now{static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                  static_cast<long long>(st.st_size)};
        auto it = folder.stamps.find(name);
        // A name without a stamp counts as changed. Comparing sizes as well catches a second save
        // that lands on the same time stamp but changes the length.
        bool differs = it == folder.stamps.end() || it->second.mtimeNs != now.mtimeNs || it->second.size != now.size;
        if (differs && report) changed.push_back(path);
        folder.stamps[name] = now;
    }
    ::closedir(d);
#else
    (void)folder, (void)changed, (void)report;
#endif
}

std::vector<std::string> FileWatcher::Changes() {
    std::vector<std::string> changed;
#ifdef RC_HAVE_INOTIFY
    if (inotify_ >= 0) {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            ssize_t n = ::read(inotify_, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t off = 0; off < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
                // Events vary in length: a 16-byte header plus `len` bytes of padded name. With a
                // `len` of 16 the next event starts 32 bytes further on.
                off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                // No name means the event does not concern a file inside the folder.
                if (ev->len == 0) continue;
                std::string name = ev->name;
                for (const Folder& f : folders_)
                    if (f.wd == ev->wd && EndsWith(name, f.suffix)) changed.push_back(f.path + "/" + name);
            }
        }
    }
#endif
    for (Folder& f : folders_)
        if (f.mode == Mode::Polling) Scan(f, changed, true);
    // unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return changed;
}
