#include "platform/core/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/time/Time.h"

int Trace::sinkCount_ = 0;

namespace {
std::vector<TraceSink*>& Sinks() {
    static std::vector<TraceSink*> sinks;
    return sinks;
}

class FileTraceSink : public TraceSink {
public:
    explicit FileTraceSink(FILE* file) : file_(file) {}
    ~FileTraceSink() override {
        if (file_ != stdout) std::fclose(file_);
    }
    void WriteLine(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);  // a crashed run still leaves its trace
    }

private:
    FILE* file_;
};

FileTraceSink* fileSink = nullptr;
std::string buffer;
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
    CloseFile();
    // "-" is standard output (in the browser, the console: one line per event).
    FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "w");
    if (!file) return false;
    fileSink = new FileTraceSink(file);
    AddSink(fileSink);
    return true;
}

void Trace::CloseFile() {
    if (!fileSink) return;
    RemoveSink(fileSink);
    delete fileSink;
    fileSink = nullptr;
}

void Trace::Emit(std::string_view line) {
    auto& sinks = Sinks();
    for (size_t i = 0; i < sinks.size(); ++i) sinks[i]->WriteLine(line);
}

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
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

void TraceEvent::Key(const char* key) {
    buffer.push_back(',');
    AppendJsonString(buffer, key);
    buffer.push_back(':');
}

TraceEvent& TraceEvent::Field(const char* key, int value) {
    return Field(key, static_cast<int64_t>(value));
}

TraceEvent& TraceEvent::Field(const char* key, int64_t value) {
    if (!active_) return *this;
    Key(key);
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

TraceEvent& TraceEvent::RawField(const char* key, std::string_view json) {
    if (!active_) return *this;
    Key(key);
    buffer += json;
    return *this;
}
