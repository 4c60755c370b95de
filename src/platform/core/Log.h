#pragma once
// Information, warning and error lines, delivered to every registered sink.
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    // The console sink prints warnings and errors to stderr (and information when verbose).
    static void SetConsole(bool enabled, bool verbose = false);
};

// Keeps every line in memory; tests read it.
class MemoryLogSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    MemoryLogSink() { Log::AddSink(this); }
    ~MemoryLogSink() override { Log::RemoveSink(this); }
    void Write(LogLevel level, std::string_view text) override { entries.push_back({level, std::string(text)}); }
    int Count(LogLevel level) const;
    // Number of lines of the level whose text contains the fragment.
    int Count(LogLevel level, std::string_view fragment) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { entries.clear(); }

    std::vector<Entry> entries;
};
