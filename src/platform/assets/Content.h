#pragma once
// The packaged content folder (`content/`): authored data read by name. Paths are relative to
// the content root; anything that would leave it is refused.
#include <string>
#include <vector>

class Content {
public:
    static void SetRoot(const std::string& root);
    static const std::string& Root();
    // The content folder next to the sources, or the one named by RICOCHET_CONTENT.
    static std::string DefaultRoot();
    // False for absolute paths and paths with a ".." part.
    static bool IsSafeRelative(const std::string& relative);
    static std::string PathOf(const std::string& relative);
    static bool Exists(const std::string& relative);
    static bool ReadText(const std::string& relative, std::string& out);
    // Files (not folders) directly in `folder` whose names end with `suffix`, sorted by name.
    static std::vector<std::string> List(const std::string& folder, const std::string& suffix);
};

// Reads a whole file outside the content root (save files, --level, --input).
bool ReadFileText(const std::string& path, std::string& out);
