#pragma once
// Starts the game from the command line's options: the engine and its modules, the content,
// the trace, the first scene with its GameManager; then runs frames until a stop condition.
#include <memory>

#include "platform/app/CommandLine.h"
#include "platform/core/Engine.h"

class LevelSession;
class ParticleModule;
class PhysicsWorld;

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
    void StartHotReload();
    AppOptions options_;
    std::unique_ptr<TraceLogSink> traceLog_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<LevelSession> levelSession_;  // --level: one level file on its own
    std::unique_ptr<PhysicsWorld> physics_;       // the whole game's physics and particles
    std::unique_ptr<ParticleModule> particles_;
};
