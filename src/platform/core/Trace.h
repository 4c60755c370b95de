#pragma once
// The flight recorder: one JSON object per line for every observable event of a run, each with
// the simulated time `t`, the frame number and the event name `ev`.
//
//   if (Trace::Enabled()) TraceEvent("shot").Field("ball", id).Field("kind", "CannonBall");
//
// The event is written when the builder goes out of scope. Building reuses one buffer, so
// tracing allocates nothing once warmed up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void WriteLine(std::string_view line) = 0;
};

class Trace {
public:
    static bool Enabled() { return sinkCount_ > 0; }
    static void AddSink(TraceSink* sink);
    static void RemoveSink(TraceSink* sink);
    // Opens a file sink; false when the file cannot be written.
    static bool OpenFile(const std::string& path);
    // Closes it; false when any line could not be written (the first failure stops the file).
    static bool CloseFile();
    // Why the open (or last closed) trace file lost lines; empty when it lost none.
    static std::string FileError();
    static void Emit(std::string_view line);

private:
    static int sinkCount_;
};

class TraceEvent {
public:
    explicit TraceEvent(const char* ev);
    ~TraceEvent();
    TraceEvent(const TraceEvent&) = delete;
    TraceEvent& operator=(const TraceEvent&) = delete;

    TraceEvent& Field(const char* key, int value);
    TraceEvent& Field(const char* key, int64_t value);
    TraceEvent& Field(const char* key, uint32_t value) { return Field(key, static_cast<int64_t>(value)); }
    TraceEvent& Field(const char* key, double value);
    TraceEvent& Field(const char* key, float value) { return Field(key, static_cast<double>(value)); }
    TraceEvent& Field(const char* key, bool value);
    TraceEvent& Field(const char* key, const char* value) { return Field(key, std::string_view(value)); }
    TraceEvent& Field(const char* key, std::string_view value);
    TraceEvent& Field(const char* key, const std::string& value) { return Field(key, std::string_view(value)); }
    TraceEvent& Field(const char* key, glm::vec3 value);
    TraceEvent& Field(const char* key, glm::vec2 value);
    // Appends already-formatted JSON (an object or list) as the value.
    TraceEvent& RawField(const char* key, std::string_view json);

private:
    void Key(const char* key);
    bool active_;
};

// Appends a JSON string literal (quoted, escaped) to `out`.
void AppendJsonString(std::string& out, std::string_view text);
// Appends a number in a short, round-trippable form; NaN and infinities become null.
void AppendJsonNumber(std::string& out, double value);

// Keeps trace lines in memory; tests read it.
class MemoryTraceSink : public TraceSink {
public:
    MemoryTraceSink() { Trace::AddSink(this); }
    ~MemoryTraceSink() override { Trace::RemoveSink(this); }
    void WriteLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};
