/*
 * Saves a run as lines of JSON and reads it back so that it can be played again. SessionRecorder
 * writes a header with the options, seed, stored values and file digests, then one line per input,
 * size, focus or frame time change, each marked with the frame number from Time, and last the end
 * frame. SessionRecord::Load parses this into a header and an ordered list of events, CheckFiles
 * compares the digests with the files on disk, and SessionHeader::ApplyTo puts the recorded
 * settings into the options. Writer and reader must agree on the key names, so change them in
 * pairs.
 */
#include "platform/app/Session.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Log.h"
#include "platform/time/Time.h"

namespace {
// The recorder that last opened its file successfully, or null. It is not owned here; the
// destructor clears it.
SessionRecorder* current = nullptr;

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// One round of 64-bit FNV-1a: xor the byte in, then multiply, with overflow wrapping. The state is
// passed in and out, so several calls in a row hash their data as one stream, which FolderDigest
// relies on.
void Fnv(uint64_t& h, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * kFnvPrime;
}

// Always 16 digits with leading zeros, since digests are stored and compared as strings; the 17th
// char is the terminator.
std::string Hex(uint64_t h) {
    char out[17];
    std::snprintf(out, sizeof out, "%016" PRIx64, h);
    return out;
}

// Regular files under `dir`, as paths relative to `root`, in no particular order.
void ListFiles(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
    std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    // A folder that cannot be opened adds nothing and raises no error.
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string child = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        // stat follows symbolic links, so a linked file or folder is treated as what it points to.
        // A broken link fails here and is skipped.
        if (stat((root + "/" + child).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ListFiles(root, child, out);
        else if (S_ISREG(st.st_mode))
            out.push_back(child);
    }
    closedir(d);
}

// These words are the JSON keys of pointer lines. Pointer writes them and Load looks them up
// through this same function; the other kinds have keys of their own and get an empty string.
const char* KindName(SessionEvent::Kind kind) {
    switch (kind) {
        case SessionEvent::Kind::Press:
            return "press";
        case SessionEvent::Kind::Move:
            return "move";
        case SessionEvent::Kind::Release:
            return "release";
        default:
            return "";
    }
}

// Each entry becomes a row of key, type name and value, such as ["coins", "int", 5]. The type is
// spelled out because JSON alone does not keep a whole-numbered float apart from an int.
Json StoreToJson(const StoreEntries& entries) {
    Json list = Json::array();
    for (const auto& [key, e] : entries) {
        switch (e.type) {
            case StoreEntryType::Int:
                list.push_back(Json::array({key, "int", e.intValue}));
                break;
            case StoreEntryType::Float:
                list.push_back(Json::array({key, "float", e.floatValue}));
                break;
            case StoreEntryType::String:
                list.push_back(Json::array({key, "string", e.stringValue}));
                break;
        }
    }
    return list;
}

// Checks each row before use and stops at the first bad one, when out may already hold the rows
// before it. "float" takes any number, so 3 is fine there, while "int" refuses 3.5. If a key is
// repeated, the last row counts.
bool StoreFromJson(const Json& list, StoreEntries& out) {
    if (!list.is_array()) return false;
    for (const Json& row : list) {
        if (!row.is_array() || row.size() != 3 || !row[0].is_string() || !row[1].is_string()) return false;
        StoreEntry e;
        std::string type = row[1].get<std::string>();
        if (type == "int" && row[2].is_number_integer()) {
            e.type = StoreEntryType::Int;
            e.intValue = row[2].get<int32_t>();
        } else if (type == "float" && row[2].is_number()) {
            e.type = StoreEntryType::Float;
            e.floatValue = row[2].get<float>();
        } else if (type == "string" && row[2].is_string()) {
            e.type = StoreEntryType::String;
            e.stringValue = row[2].get<std::string>();
        } else {
            return false;
        }
        out[row[0].get<std::string>()] = std::move(e);
    }
    return true;
}

// Holds the settings that replay needs; others, such as mute or msaa, are left out. The level and
// input files are stored as a path with a digest, not as their contents, so a replay still needs
// the files themselves.
Json HeaderToJson(const SessionHeader& h) {
    const AppOptions& o = h.options;
    Json j = Json::object();
    // The format number. HeaderFromJson refuses any other value, so raise both together if old
    // readers could not understand a change.
    j["session"] = 1;
    j["version"] = h.version;
    j["seed"] = h.seed;
    j["content_digest"] = h.contentDigest;
    j["size"] = Json::array({o.width, o.height});
    if (o.safeAreaSet) j["safe_area"] = Json::array({o.safeX, o.safeY, o.safeWidth, o.safeHeight});
    j["autoplay"] = o.autoplay;
    if (o.autoplayShop) j["autoplay_shop"] = true;
    j["levels"] = o.levels;
    j["cheats"] = o.cheats;
    j["rewarded_video"] = o.noRewardedVideo ? "none" : "local";
    j["until_result"] = o.untilResult;
    j["frames"] = o.frames;
    j["seconds"] = o.seconds;
    if (!o.level.empty()) {
        j["level"] = o.level;
        j["level_digest"] = h.levelDigest;
    }
    if (!o.input.empty()) {
        j["input"] = o.input;
        j["input_digest"] = h.inputDigest;
    }
    j["attribution_key"] = h.attributionKey;
    j["store"] = StoreToJson(h.store);
    return j;
}

// Only the format number and the size are required. Other missing keys get a default that matches
// AppOptions, such as -1 for levels and frames, which also covers the keys HeaderToJson writes
// only when they are set.
bool HeaderFromJson(const Json& j, SessionHeader& h) {
    if (!j.is_object() || j.value("session", 0) != 1) return false;
    AppOptions& o = h.options;
    h.version = j.value("version", "");
    h.seed = j.value("seed", 0u);
    h.contentDigest = j.value("content_digest", "");
    // The conditional yields a temporary copy, which the const reference keeps alive to the end of
    // the function; a missing key becomes null and fails the array test.
    const Json& size = j.contains("size") ? j["size"] : Json();
    if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer())
        return false;
    o.width = size[0].get<int>();
    o.height = size[1].get<int>();
    // The same bounds that --size has on the command line.
    if (o.width < 1 || o.height < 1 || o.width > 16384 || o.height > 16384) return false;
    if (j.contains("safe_area")) {
        const Json& s = j["safe_area"];
        if (!s.is_array() || s.size() != 4) return false;
        for (const Json& v : s)
            if (!v.is_number_integer()) return false;
        o.safeAreaSet = true;
        o.safeX = s[0].get<int>(), o.safeY = s[1].get<int>(), o.safeWidth = s[2].get<int>(),
        o.safeHeight = s[3].get<int>();
    }
    o.autoplay = j.value("autoplay", false);
    o.autoplayShop = j.value("autoplay_shop", false);
    o.levels = j.value("levels", -1);
    o.cheats = j.value("cheats", false);
    o.noRewardedVideo = j.value("rewarded_video", std::string("local")) == "none";
    o.untilResult = j.value("until_result", false);
    o.frames = j.value("frames", -1);
    o.seconds = j.value("seconds", -1.0);
    o.level = j.value("level", "");
    h.levelDigest = j.value("level_digest", "");
    o.input = j.value("input", "");
    h.inputDigest = j.value("input_digest", "");
    h.attributionKey = j.value("attribution_key", false);
    return !j.contains("store") || StoreFromJson(j["store"], h.store);
}

bool ReadVector(const Json& v, Vector2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = Vector2(v[0].get<float>(), v[1].get<float>());
    // Checked after the narrowing to float: 1e39 is a finite double but too large for a float.
    return std::isfinite(out.x) && std::isfinite(out.y);
}
}  // namespace

// Hashes names as well as contents, so renaming, adding or removing a file changes the result.
// Sorting is needed because readdir gives no fixed order, and the same folder must give the same
// digest each time.
std::string FolderDigest(const std::string& folder) {
    std::vector<std::string> files;
    ListFiles(folder, "", files);
    std::sort(files.begin(), files.end());
    uint64_t h = kFnvOffset;
    std::string text;
    for (const std::string& rel : files) {
        // An unreadable file counts as an empty one, and its name still goes into the digest.
        // Clearing matters because text is reused between files.
        if (!ReadFileText(folder + "/" + rel, text)) text.clear();
        Fnv(h, rel.data(), rel.size() + 1);  // with its terminating zero
        uint64_t size = text.size();
        // With the terminated name and the length in the stream, the borders between files count
        // too: moving a byte from the end of one file to the start of the next gives another
        // digest.
        Fnv(h, &size, sizeof size);
        Fnv(h, text.data(), text.size());
    }
    return Hex(h);
}

// Returns an empty string for an unreadable file, which cannot equal the 16 digits of a file that
// was read. An empty but readable file does have a digest.
std::string FileDigest(const std::string& path) {
    std::string text;
    if (!ReadFileText(path, text)) return {};
    uint64_t h = kFnvOffset;
    Fnv(h, text.data(), text.size());
    return Hex(h);
}

// Overwrites only what the record fixes. Fields not listed, such as trace, content or screenshot,
// keep the caller's values, so a replay can be traced or drawn on its own terms.
void SessionHeader::ApplyTo(AppOptions& o) const {
    const AppOptions& r = options;
    o.seedSet = true;
    // From the header's own seed and not options.seed, which HeaderFromJson does not fill.
    o.seed = seed;
    o.width = r.width;
    o.height = r.height;
    o.safeAreaSet = r.safeAreaSet;
    o.safeX = r.safeX, o.safeY = r.safeY, o.safeWidth = r.safeWidth, o.safeHeight = r.safeHeight;
    o.autoplay = r.autoplay;
    o.autoplayShop = r.autoplayShop;
    o.levels = r.levels;
    o.cheats = r.cheats;
    o.noRewardedVideo = r.noRewardedVideo;
    o.untilResult = r.untilResult;
    o.level = r.level;
    o.input = r.input;
    o.frames = -1;  // the record's end frame stops the replay
    o.seconds = -1;
    o.headless = true;
}

// End does nothing if the file is already closed, so calling it earlier is fine. The comparison
// leaves current alone when another recorder has taken over since.
SessionRecorder::~SessionRecorder() {
    End();
    if (current == this) current = nullptr;
}

SessionRecorder* SessionRecorder::Current() { return current; }

bool SessionRecorder::Open(const std::string& path, const SessionHeader& header) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        Log::Error("Cannot write the session record " + path);
        return false;
    }
    path_ = path;
    std::string line = HeaderToJson(header).dump();
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed at once, so the header is on its way to the file before the first frame; Load cannot
    // use a record without it. Only a recorder that got this far becomes current.
    std::fflush(file_);
    current = this;
    return true;
}

// Expects text to end with its newline. Before Open and after End there is no file and the line is
// dropped, so callers need not check.
void SessionRecorder::Line(const char* text, bool flush) {
    if (!file_) return;
    std::fputs(text, file_);
    int64_t frame = Time::FrameCount();
    // Input at once, the frame times every second: a crash loses at most a second of frames.
    if (flush || frame - lastFlush_ >= 60) {
        std::fflush(file_);
        lastFlush_ = frame;
    }
}

// Writes lines such as {"f":120,"press":[0,360,640.5]}. Nine significant digits are enough to
// bring any float back bit for bit, so the replay gets the very same position.
void SessionRecorder::Pointer(SessionEvent::Kind kind, int pointerId, const Vector2& p) {
    char line[160];
    std::snprintf(line, sizeof line, "{\"f\":%" PRId64 ",\"%s\":[%d,%.9g,%.9g]}\n", Time::FrameCount(), KindName(kind),
                  pointerId, p.x, p.y);
    Line(line, true);
}

void SessionRecorder::Size(int width, int height) {
    char line[96];
    std::snprintf(line, sizeof line, "{\"f\":%" PRId64 ",\"size\":[%d,%d]}\n", Time::FrameCount(), width, height);
    Line(line, true);
}

void SessionRecorder::Focus(bool focused) {
    char line[96];
    std::snprintf(line, sizeof line, "{\"f\":%" PRId64 ",\"focus\":%s}\n", Time::FrameCount(),
                  focused ? "true" : "false");
    Line(line, true);
}

void SessionRecorder::Quit() {
    char line[64];
    std::snprintf(line, sizeof line, "{\"f\":%" PRId64 ",\"quit\":true}\n", Time::FrameCount());
    Line(line, true);
}

// Writes only changes: 100 frames of the same length give one line, and the value holds until the
// next "dt" line. The exact comparison is intended, as even the smallest difference would alter
// the replay. At 1/60 s the line holds 0.0166666675.
void SessionRecorder::Delta(float delta) {
    if (delta == lastDelta_) return;
    lastDelta_ = delta;
    char line[96];
    std::snprintf(line, sizeof line, "{\"f\":%" PRId64 ",\"dt\":%.9g}\n", Time::FrameCount(), delta);
    Line(line, false);
}

// Adds the line that tells Load the run ended in order, then closes the file, which also flushes
// the rest. Setting file_ to null makes a second call harmless.
void SessionRecorder::End() {
    if (!file_) return;
    char line[64];
    std::snprintf(line, sizeof line, "{\"end\":%" PRId64 "}\n", Time::FrameCount());
    std::fputs(line, file_);
    std::fclose(file_);
    file_ = nullptr;
}

// Reads line by line: the first must be the header, the others are events until an "end" line,
// after which nothing more is read. A bad line fails the whole load with its number in the log,
// except a broken last one. Without a usable "end" the end frame is worked out from the events.
bool SessionRecord::Load(const std::string& path) {
    path_ = path;
    std::string text;
    if (!ReadFileText(path, text)) {
        Log::Error(path + ": cannot read the session record");
        return false;
    }
    size_t start = 0;
    int number = 0;
    bool ended = false;
    endFrame_ = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline; start then lands past the end of the text, which
        // stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++number;
        Json j;
        if (!ParseJson(line, j) || !j.is_object()) {
            // A run cut off mid-line leaves a partial last line: the record ends before it.
            if (start >= text.size() && number > 1) break;
            Log::Error(path + ": line " + std::to_string(number) + " is not a JSON object");
            return false;
        }
        if (number == 1) {
            if (!HeaderFromJson(j, header_)) {
                Log::Error(path + ": line 1 is not a session header");
                return false;
            }
            continue;
        }
        if (j.contains("end")) {
            if (!j["end"].is_number_integer()) break;
            endFrame_ = j["end"].get<int64_t>();
            ended = true;
            break;
        }
        SessionEvent e;
        if (!j.contains("f") || !j["f"].is_number_integer() || j["f"].get<int64_t>() < 0) {
            Log::Error(path + ": line " + std::to_string(number) + " has no frame number \"f\"");
            return false;
        }
        e.frame = j["f"].get<int64_t>();
        bool ok = true;
        if (j.contains("dt")) {
            e.kind = SessionEvent::Kind::Delta;
            // A frame must last more than 0 and at most 1 second.
            ok = j["dt"].is_number() && j["dt"].get<double>() > 0 && j["dt"].get<double>() <= 1;
            if (ok) e.delta = j["dt"].get<float>();
        } else if (j.contains("size")) {
            e.kind = SessionEvent::Kind::Size;
            // The size travels in position, width as x and height as y.
            ok = ReadVector(j["size"], e.position) && e.position.x >= 1 && e.position.y >= 1 && e.position.x <= 16384 &&
                 e.position.y <= 16384;
        } else if (j.contains("focus")) {
            e.kind = SessionEvent::Kind::Focus;
            ok = j["focus"].is_boolean();
            if (ok) e.focused = j["focus"].get<bool>();
        } else if (j.contains("quit")) {
            e.kind = SessionEvent::Kind::Quit;
        } else {
            const SessionEvent::Kind kinds[] = {SessionEvent::Kind::Press, SessionEvent::Kind::Move,
                                                SessionEvent::Kind::Release};
            // Stays false unless a known pointer key with a valid array is found, so a line with
            // an unknown key is refused and not ignored.
            ok = false;
            for (SessionEvent::Kind k : kinds) {
                auto it = j.find(KindName(k));
                if (it == j.end()) continue;
                e.kind = k;
                ok = it->is_array() && it->size() == 3 && (*it)[0].is_number_integer() &&
                     ReadVector(Json::array({(*it)[1], (*it)[2]}), e.position);
                if (ok) e.pointerId = (*it)[0].get<int>();
            }
        }
        // Frames may repeat but not go back: 5, 5, 7 passes and 5, 4 fails. Several inputs in one
        // frame thus keep the order in which they were written.
        if (!ok || (!events_.empty() && e.frame < events_.back().frame)) {
            Log::Error(path + ": line " + std::to_string(number) + " is not a session event in frame order");
            return false;
        }
        events_.push_back(e);
    }
    if (number == 0) {
        Log::Error(path + ": the session record is empty");
        return false;
    }
    if (!ended) {
        // One past the last event, so that its frame is still played: a last event in frame 99
        // gives 100 frames.
        endFrame_ = events_.empty() ? 0 : events_.back().frame + 1;
        Log::Warning(path + ": the record was cut off; replaying its " + std::to_string(endFrame_) + " frames");
    }
    return true;
}

// Compares everything before returning, so that one attempt logs all the files that differ and not
// just the first. The level and input files are looked up under the paths stored in the record.
bool SessionRecord::CheckFiles(const std::string& contentRoot) const {
    bool ok = true;
    std::string digest = FolderDigest(contentRoot);
    if (digest != header_.contentDigest) {
        Log::Error(path_ + " was recorded with other content (digest " + header_.contentDigest + ", " + contentRoot +
                   " has " + digest + "): it would not play the same");
        ok = false;
    }
    const AppOptions& o = header_.options;
    if (!o.level.empty() && FileDigest(o.level) != header_.levelDigest) {
        Log::Error(path_ + ": the level file " + o.level + " is missing or not the one recorded");
        ok = false;
    }
    if (!o.input.empty() && FileDigest(o.input) != header_.inputDigest) {
        Log::Error(path_ + ": the input file " + o.input + " is missing or not the one recorded");
        ok = false;
    }
    return ok;
}

// Makes room for one more record and returns its path, without creating the file. An empty result
// means that there is no save directory or that its sessions folder could not be made; mkdir
// creates only that last folder, so the save directory must exist.
std::string NewSessionPath(const std::string& saveDirectory, int keep) {
    if (saveDirectory.empty()) return {};
    std::string dir = saveDirectory + "/sessions";
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return {};
    std::vector<std::string> old;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".jsonl") == 0) old.push_back(name);
        }
        closedir(d);
    }
    std::sort(old.begin(), old.end());  // names are UTC times: oldest first
    // Leaves keep - 1 files, so the new one brings the count to keep. With keep 10 and 12 old
    // files, i = 0, 1 and 2 are removed and 9 stay. The second condition matters for keep 0, where
    // the first would let i run past the end.
    for (size_t i = 0; i + keep <= old.size() && i < old.size(); ++i) std::remove((dir + "/" + old[i]).c_str());
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char name[64];
    std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &tm);
    // A sequence number after those of the same second keeps the names in order.
    int sequence = 1;
    const std::string prefix = std::string(name) + "-";
    // old still lists the names just deleted, so their numbers are not used again: after -001 and
    // -002 of this second comes -003. atoi stops at the dot of the extension.
    for (const std::string& n : old)
        if (n.compare(0, prefix.size(), prefix) == 0)
            sequence = std::max(sequence, std::atoi(n.c_str() + prefix.size()) + 1);
    char seq[16];
    // Padded to three digits because the names are sorted as text, where "-10" would come before
    // "-2".
    std::snprintf(seq, sizeof seq, "-%03d", sequence);
    std::string path = dir + "/" + name + seq + ".jsonl";
    return path;
}
