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
    // False when the file is missing; false with an error line when it is there but refused
    // by ReadFileText (not a regular file, too large).
    static bool ReadText(const std::string& relative, std::string& out);
    // Files (not folders) directly in `folder` whose names end with `suffix`, sorted by name.
    static std::vector<std::string> List(const std::string& folder, const std::string& suffix);
};

// Reads a whole file outside the content root (save files, --level, --input). Only a regular
// file of at most kMaxReadBytes is read: a FIFO, a device, a directory or a larger file is
// refused without blocking or reading, with the reason in `error` ("is not a regular file").
inline constexpr long long kMaxReadBytes = 16ll << 20;
bool ReadFileText(const std::string& path, std::string& out, std::string* error = nullptr);
