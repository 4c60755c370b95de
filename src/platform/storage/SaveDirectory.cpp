/*
 * Chooses the save folder and makes sure it exists. Resolve takes the first source that gives a
 * name and touches no disk; Create then builds the path level by level, because mkdir makes only
 * the last component.
 */
#include "platform/storage/SaveDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/storage/PageStorage.h"

namespace {
bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An unset variable and an empty one look the same to the caller.
std::string FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
}  // namespace

bool SaveDirectory::Resolve(const std::string& saveOption, std::string& out, std::string& error) {
    if (!saveOption.empty()) {
        out = saveOption;
        return true;
    }
    // Null outside the browser build, where the search goes on to the environment.
    if (const char* page = PageStorage::PersistentFolder()) {
        out = page;
        return true;
    }
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    std::string xdg = FromEnv("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') {
        out = xdg + "/ricochet";
        return true;
    }
    std::string home = FromEnv("HOME");
    if (home.empty()) {
        error = "neither --save, XDG_DATA_HOME nor HOME names a directory";
        return false;
    }
    out = home + "/.local/share/ricochet";
    return true;
}

bool SaveDirectory::Create(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "empty directory name";
        return false;
    }
    if (IsDirectory(dir)) return true;
    // Create each missing parent in turn.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        // For "/a/b" this stops at 2 and 4, giving "/a" and then "/a/b"; starting at 1 skips the
        // leading slash.
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (IsDirectory(part)) continue;
        // EEXIST is tolerated because another process may have just made it; the final check
        // catches a plain file.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!IsDirectory(dir)) {
        error = dir + " is not a directory";
        return false;
    }
    return true;
}
