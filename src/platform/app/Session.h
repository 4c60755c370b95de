#pragma once
// Session records: what a run needs to be played again exactly (docs/replay.md).
//
//   ricochet --record s.jsonl ...        writes the record while it plays
//   ricochet --replay s.jsonl --trace t  plays it again headless, with the same trace
//
// A record is JSON lines. The first line is the header: the version, the seed, a digest of the
// content folder, the options that shape the run (the engine's and, beside them, the game's,
// with a digest of each file they name), the screen, and every entry of the store as the run
// found it. Then, by frame number (the frame
// count before the step they precede), what came from outside the game: pointer input from the
// window, window size and focus changes, a close request, and the frame time wherever it
// changes. The last line gives the frame count at which the run stopped. The game's own
// randomness comes from the seed, the bot and --input scripts replay from the options and
// files, so only the window's input is stored.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/app/CommandLine.h"
#include "platform/assets/Json.h"
#include "platform/math/Math.h"
#include "platform/storage/KeyValueStore.h"

// FNV-1a, 64 bits, as 16 hex digits: of every file under the folder (sorted by relative path,
// each path and size hashed with the bytes), or of one file ("" when it cannot be read).
std::string FolderDigest(const std::string& folder);
std::string FileDigest(const std::string& path);

// A file that an option of the game names, stored as "key": path and "key_digest": digest.
struct SessionFile {
    std::string key;
    std::string path;
    std::string digest;  // FileDigest of the file when the run started
};

struct SessionHeader {
    std::string version;
    uint32_t seed = 0;
    std::string contentDigest;
    bool attributionKey = false;  // the attribution key came from the environment
    AppOptions options;           // the engine's options that shape the run (see ApplyTo)
    // The game's options: members of the header beside the engine's, kept as the game wrote
    // them (read back, every member the engine does not know, but the files below).
    Json game = Json::object();
    std::vector<SessionFile> files;  // files the game's options name, checked by CheckFiles
    StoreEntries store;              // the store as the run found it

    // The file stored under `key`, or null.
    const SessionFile* File(const std::string& key) const;

    // Reads the run-shaping options into `options`, keeping the caller's --trace, --content,
    // --save and --replay.
    void ApplyTo(AppOptions& options) const;
};

// One thing from outside the game, queued before the step of frame `frame`.
struct SessionEvent {
    enum class Kind { Press, Move, Release, Size, Focus, Quit, Delta };
    int64_t frame = 0;
    Kind kind = Kind::Delta;
    int pointerId = 0;
    Vector2 position{0, 0};  // pointer: screen pixels from the bottom-left; size: width, height
    bool focused = true;
    float delta = 0;  // Delta: the frame time of this frame and those after it
};

// Writes a record as the run goes. Frame lines are formatted on the stack and buffered (the
// buffer goes to disk every second of frames and at every input), so recording allocates
// nothing per frame.
class SessionRecorder {
public:
    ~SessionRecorder();
    // The recorder of the run, or null.
    static SessionRecorder* Current();

    // Creates the file and writes the header; false (logged) when it cannot.
    bool Open(const std::string& path, const SessionHeader& header);
    void Pointer(SessionEvent::Kind kind, int pointerId, const Vector2& position);
    void Size(int width, int height);
    void Focus(bool focused);
    void Quit();
    // The frame time of the step about to be taken.
    void Delta(float delta);
    // The run stopped: writes the frame count and closes the file.
    void End();

    const std::string& Path() const { return path_; }

private:
    void Line(const char* text, bool flush);
    FILE* file_ = nullptr;
    std::string path_;
    float lastDelta_ = -1;
    int64_t lastFlush_ = 0;
};

// A record read back for --replay.
class SessionRecord {
public:
    // False (logged with the file and the line) when the record cannot be used.
    bool Load(const std::string& path);
    // False (logged) when the content or the files the game's options name differ from the
    // recorded ones.
    bool CheckFiles(const std::string& contentRoot) const;

    const SessionHeader& Header() const { return header_; }
    const std::vector<SessionEvent>& Events() const { return events_; }
    // The frame count at which the recorded run stopped (the last frame recorded when the run
    // was cut off before it could say).
    int64_t EndFrame() const { return endFrame_; }

private:
    std::string path_;
    SessionHeader header_;
    std::vector<SessionEvent> events_;
    int64_t endFrame_ = 0;
};

// Where the windowed game keeps its own records: <save>/sessions/, the newest `keep` kept.
// Returns the path for a new record (named by the UTC time), after removing the oldest ones so
// that `keep` remain with it; empty when there is no save folder.
std::string NewSessionPath(const std::string& saveDirectory, int keep);
