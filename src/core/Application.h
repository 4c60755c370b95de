#pragma once
// Starts the game from the command line's options: the engine and its modules, the content,
// the trace, the first scene with its GameManager; then runs frames until a stop condition.
#include <memory>

#include "platform/app/CommandLine.h"
#include "platform/core/Engine.h"

class Application {
public:
    explicit Application(AppOptions options);
    ~Application();

    // False (with the reason logged) when the game cannot start.
    bool Start();
    // Runs headless until --frames / --seconds (or a quit request); returns the exit status.
    int RunHeadless();

    Engine& GetEngine() { return *engine_; }
    const AppOptions& Options() const { return options_; }

private:
    class TraceLogSink;
    AppOptions options_;
    std::unique_ptr<TraceLogSink> traceLog_;
    std::unique_ptr<Engine> engine_;
};
