/*
 * Maps names relative to one shared content root onto files. Exists and ReadText pass each name
 * through IsSafeRelative before joining it to the root, and List does the same except for an empty
 * folder, which means the root itself. Failures come back as false or an empty list, without a log
 * line.
 */
#include "platform/assets/Content.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace {
std::string& RootValue() {
    // Worked out on first use; later changes to the environment or working directory do not alter
    // it, only SetRoot does.
    static std::string root = Content::DefaultRoot();
    return root;
}
}  // namespace

void Content::SetRoot(const std::string& root) { RootValue() = root; }
const std::string& Content::Root() { return RootValue(); }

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

bool Content::IsSafeRelative(const std::string& rel) {
    if (rel.empty() || rel[0] == '/' || rel[0] == '\\') return false;
    size_t start = 0;
    // Checks whole parts between separators: "a/../b" is refused at its second part, while "a..b"
    // is a single part and passes.
    while (start <= rel.size()) {
        size_t end = rel.find_first_of("/\\", start);
        if (end == std::string::npos) end = rel.size();
        if (rel.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string Content::PathOf(const std::string& rel) { return Root() + "/" + rel; }

bool Content::Exists(const std::string& rel) {
    if (!IsSafeRelative(rel)) return false;
    struct stat st;
    return stat(PathOf(rel).c_str(), &st) == 0;
}

bool Content::ReadText(const std::string& rel, std::string& out) {
    if (!IsSafeRelative(rel)) return false;
    return ReadFileText(PathOf(rel), out);
}

std::vector<std::string> Content::List(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> names;
    if (!folder.empty() && !IsSafeRelative(folder)) return names;
    std::string dir = folder.empty() ? Root() : PathOf(folder);
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The size test comes first, as the subtraction would wrap for a name shorter than the
        // suffix.
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    closedir(d);
    // readdir promises no order, so sorting keeps results the same across machines.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadFileText(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Reached only once the file is open, so a failed open leaves `out` as it was.
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart. After an error
    // `out` holds the part already read.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
