#pragma once
// Tells which files in a few watched folders were saved since it was last asked: inotify on
// Linux (close-after-write and rename-into, as editors save), or polling of the files' change
// times and sizes (tests, and systems without inotify). The browser build has no files to watch:
// there it never reports anything.
#include <map>
#include <string>
#include <vector>

class FileWatcher {
public:
    enum class Mode { Native, Polling };

    FileWatcher() = default;
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Starts watching the files ending in `suffix` in `folder` (not its subfolders). False
    // (logged) when the folder cannot be watched.
    bool Watch(const std::string& folder, const std::string& suffix, Mode mode);
    // The full paths of the watched files saved since the last call, each once, sorted.
    // Allocates only when something changed (polling: when a folder is scanned).
    std::vector<std::string> Changes();
    bool Watching() const { return !folders_.empty(); }

private:
    struct Stamp {
        long long mtimeNs = 0;
        long long size = -1;
    };
    struct Folder {
        std::string path;
        std::string suffix;
        Mode mode = Mode::Polling;
        int wd = -1;
        std::map<std::string, Stamp> stamps;  // polling: what each file looked like last time
    };
    void Scan(Folder& folder, std::vector<std::string>& changed, bool report);
    std::vector<Folder> folders_;
    int inotify_ = -1;
};
