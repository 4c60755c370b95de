/*
 * Turns names relative to the content root into paths, and tests, reads or lists what is there.
 * Exists, ReadText and List put names through IsSafeRelative before PathOf joins them to the root;
 * PathOf itself checks nothing. ReadText leaves the reading to ReadFileText, which takes full
 * paths and knows nothing of the root. The root is one shared string, filled from DefaultRoot on
 * first use and replaced by SetRoot.
 */
#include "platform/assets/Content.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace {
std::string& RootValue() {
    static std::string root = Content::DefaultRoot();
    return root;
}
}  // namespace

void Content::SetRoot(const std::string& root) { RootValue() = root; }
const std::string& Content::Root() { return RootValue(); }

// The first match wins: a non-empty RICOCHET_CONTENT, then a content folder in the working
// directory that has a settings folder inside, then the compiled-in source path if there is one.
// The variable's folder is not checked for existence.
std::string Content::DefaultRoot() {
    if (const char* env = std::getenv("RICOCHET_CONTENT"); env && *env) return env;
    struct stat st;
    if (stat("content/settings", &st) == 0 && S_ISDIR(st.st_mode)) return "content";
#ifdef RICOCHET_SOURCE_DIR
    return std::string(RICOCHET_SOURCE_DIR) + "/content";
#else
    return "content";
#endif
}

// Judges the text alone, cut at both kinds of slash. "a/../b" has the parts a, .. and b and is
// refused; "a..b" is a single part and passes.
bool Content::IsSafeRelative(const std::string& rel) {
    if (rel.empty() || rel[0] == '/' || rel[0] == '\\') return false;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find_first_of("/\\", start);
        if (end == std::string::npos) end = rel.size();
        if (rel.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string Content::PathOf(const std::string& rel) { return Root() + "/" + rel; }

// True for folders as well as files.
bool Content::Exists(const std::string& rel) {
    if (!IsSafeRelative(rel)) return false;
    struct stat st;
    return stat(PathOf(rel).c_str(), &st) == 0;
}

bool Content::ReadText(const std::string& rel, std::string& out) {
    if (!IsSafeRelative(rel)) return false;
    std::string error;
    if (ReadFileText(PathOf(rel), out, &error)) return true;
    struct stat st;
    if (stat(PathOf(rel).c_str(), &st) == 0) Log::Error(PathOf(rel) + ": " + error);
    return false;
}

std::vector<std::string> Content::List(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> names;
    // An empty name means the root itself. It is tested first because IsSafeRelative refuses empty
    // names.
    if (!folder.empty() && !IsSafeRelative(folder)) return names;
    std::string dir = folder.empty() ? Root() : PathOf(folder);
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    closedir(d);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// A refusal before the first read leaves `out` as it was; later failures do not, so use the text
// only when the result is true.
bool ReadFileText(const std::string& path, std::string& out, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st;
    // Looks at the open descriptor, not the path, so the file tested is the one read even if the
    // path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("is not a regular file");
    }
    // A file of exactly 16777216 bytes still passes; the shift in the message turns that limit
    // into 16.
    if (st.st_size > kMaxReadBytes) {
        ::close(fd);
        return fail("is larger than " + std::to_string(kMaxReadBytes >> 20) + " MiB");
    }
    out.clear();
    // Only a size hint: the loop reads until read returns 0, whatever fstat said.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return fail(std::strerror(errno));
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (static_cast<long long>(out.size()) > kMaxReadBytes) {  // it grew while being read
            ::close(fd);
            out.clear();
            return fail("is larger than " + std::to_string(kMaxReadBytes >> 20) + " MiB");
        }
    }
    ::close(fd);
    return true;
}
