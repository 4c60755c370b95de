/*
 * Builds one JSON line per event in a shared buffer and hands it to the registered sinks. The
 * TraceEvent constructor writes the time, frame and name, each Field call appends a key and a
 * value, and the destructor closes the object and emits it. OpenFile adds a file sink that keeps
 * its first error, which CloseFile turns into a false result and FileError into text. Buffer and
 * depth are shared, so only one event is built at a time.
 */
#include "platform/core/Trace.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/time/Time.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#endif

// Mirrors the size of the sink list so that the inline Enabled() only reads an integer; whatever
// changes the list must update it too.
int Trace::sinkCount_ = 0;

namespace {
std::vector<TraceSink*>& Sinks() {
    static std::vector<TraceSink*> sinks;
    return sinks;
}

class FileTraceSink : public TraceSink {
public:
    explicit FileTraceSink(FILE* file) : file_(file) {}
    ~FileTraceSink() override { Close(); }
    void WriteLine(std::string_view line) override {
        if (error_ != 0) return;  // the trace is already incomplete: stop at the first loss
#ifdef __EMSCRIPTEN__
        // The page's standard output passes each byte through its terminal one call at a time;
        // the console takes the whole line in one.
        if (file_ == stdout) {
            console_.assign(line.data(), line.size());
            emscripten_console_log(console_.c_str());
            return;
        }
#endif
        bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fputc('\n', file_) != EOF;
        // Flushed at every line: a crashed run still leaves its trace.
        if (std::fflush(file_) != 0 || !ok) error_ = errno ? errno : EIO;
    }
    // False when a line was lost or the file did not close cleanly.
    bool Close() {
        // After the first call file_ is null, so the destructor's call following CloseFile closes
        // nothing and just repeats the result.
        if (!file_) return error_ == 0;
        // Standard output belongs to the whole process, so it is flushed but left open.
        int closed = file_ == stdout ? std::fflush(file_) : std::fclose(file_);
        // An earlier write error is kept, since it tells why the trace was cut short.
        if (closed != 0 && error_ == 0) error_ = errno ? errno : EIO;
        file_ = nullptr;
        return error_ == 0;
    }
    int Error() const { return error_; }

private:
    FILE* file_;
    int error_ = 0;
#ifdef __EMSCRIPTEN__
    std::string console_;  // the line with its terminating zero, reused
#endif
};

FileTraceSink* fileSink = nullptr;
int fileError = 0;  // of the last file closed
std::string buffer;
// Events being built, 0 or 1: a TraceEvent made while it is 1 stays inactive and does not raise
// it.
int depth = 0;
}  // namespace

void Trace::AddSink(TraceSink* sink) {
    Sinks().push_back(sink);
    sinkCount_ = static_cast<int>(Sinks().size());
}

void Trace::RemoveSink(TraceSink* sink) {
    auto& sinks = Sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    sinkCount_ = static_cast<int>(sinks.size());
}

bool Trace::OpenFile(const std::string& path) {
    // Closing first keeps to one file sink at a time, and the reset below stops the old file's
    // error from being reported for the new one.
    CloseFile();
    fileError = 0;
    // "-" is standard output (in the browser, the console: one line per event).
    FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "w");
    if (!file) return false;
    fileSink = new FileTraceSink(file);
    AddSink(fileSink);
    return true;
}

bool Trace::CloseFile() {
    if (!fileSink) return true;
    // Off the list before it is deleted, so that Emit cannot reach a dead sink.
    RemoveSink(fileSink);
    bool ok = fileSink->Close();
    if (!ok) fileError = fileSink->Error();
    delete fileSink;
    fileSink = nullptr;
    return ok;
}

std::string Trace::FileError() {
    int error = fileSink ? fileSink->Error() : fileError;
    return error ? std::strerror(error) : std::string();
}

void Trace::Emit(std::string_view line) {
    auto& sinks = Sinks();
    // The size is read again each turn, so a sink added by another's WriteLine gets this line as
    // well.
    for (size_t i = 0; i < sinks.size(); ++i) sinks[i]->WriteLine(line);
}

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char tmp[8];
                    std::snprintf(tmp, sizeof tmp, "\\u%04x", c);
                    out += tmp;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

// JSON has no NaN or infinity, hence null. Whole values below 1e15 in size print without point or
// exponent and others with six significant digits: 3.0 gives 3, 0.1234567 gives 0.123457 and 2e15
// gives 2e+15.
void AppendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char tmp[32];
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(tmp, sizeof tmp, "%.0f", value);
    else
        std::snprintf(tmp, sizeof tmp, "%.6g", value);
    out += tmp;
}

TraceEvent::TraceEvent(const char* ev) : active_(Trace::Enabled() && depth == 0) {
    if (!active_) return;
    ++depth;  // an event traced while another is being built (a log line) is dropped
    buffer.clear();
    // At 1.5 seconds, frame 90, an event named shot starts as {"t":1.5,"frame":90,"ev":"shot" and
    // the brace stays open for the fields.
    buffer += "{\"t\":";
    AppendJsonNumber(buffer, Time::TimeSinceStart());
    buffer += ",\"frame\":";
    AppendJsonNumber(buffer, Time::FrameCount());
    buffer += ",\"ev\":";
    AppendJsonString(buffer, ev);
}

TraceEvent::~TraceEvent() {
    if (!active_) return;
    buffer.push_back('}');
    --depth;
    Trace::Emit(buffer);
}

// Callers check active_ first, because an inactive event must not write into the buffer of the one
// being built. The leading comma is right even for the first field, as the constructor has already
// written three.
void TraceEvent::Key(const char* key) {
    buffer.push_back(',');
    AppendJsonString(buffer, key);
    buffer.push_back(':');
}

TraceEvent& TraceEvent::Field(const char* key, int value) { return Field(key, static_cast<int64_t>(value)); }

TraceEvent& TraceEvent::Field(const char* key, int64_t value) {
    if (!active_) return *this;
    Key(key);
    // Formatted as an integer rather than through AppendJsonNumber, so large values keep all their
    // digits.
    buffer += std::to_string(value);
    return *this;
}

TraceEvent& TraceEvent::Field(const char* key, double value) {
    if (!active_) return *this;
    Key(key);
    AppendJsonNumber(buffer, value);
    return *this;
}

TraceEvent& TraceEvent::Field(const char* key, bool value) {
    if (!active_) return *this;
    Key(key);
    buffer += value ? "true" : "false";
    return *this;
}

TraceEvent& TraceEvent::Field(const char* key, std::string_view value) {
    if (!active_) return *this;
    Key(key);
    AppendJsonString(buffer, value);
    return *this;
}

// Written as a list of three numbers; a component that is not finite becomes null, so the list
// keeps its length.
TraceEvent& TraceEvent::Field(const char* key, glm::vec3 value) {
    if (!active_) return *this;
    Key(key);
    buffer.push_back('[');
    AppendJsonNumber(buffer, value.x);
    buffer.push_back(',');
    AppendJsonNumber(buffer, value.y);
    buffer.push_back(',');
    AppendJsonNumber(buffer, value.z);
    buffer.push_back(']');
    return *this;
}

TraceEvent& TraceEvent::Field(const char* key, glm::vec2 value) {
    if (!active_) return *this;
    Key(key);
    buffer.push_back('[');
    AppendJsonNumber(buffer, value.x);
    buffer.push_back(',');
    AppendJsonNumber(buffer, value.y);
    buffer.push_back(']');
    return *this;
}

// The text is copied as it is, so the caller must pass one complete JSON value without line breaks
// to keep one object per line.
TraceEvent& TraceEvent::RawField(const char* key, std::string_view json) {
    if (!active_) return *this;
    Key(key);
    buffer += json;
    return *this;
}
