#pragma once
// Starts the game from the command line's options: the engine and its modules, the content,
// the trace, the first scene with its GameManager; then runs frames until a stop condition.
#include <memory>

#include "app/GameOptions.h"
#include "platform/app/CommandLine.h"
#include "platform/core/Engine.h"

class AudioModule;
class Haptics;
class LevelSession;
class SessionRecord;
class SessionRecorder;
class WavFileSink;
class ParticleModule;
class PhysicsWorld;

class Application {
public:
    explicit Application(AppOptions options, GameOptions game = {});
    ~Application();

    // False (with the reason logged) when the game cannot start.
    bool Start();
    // Runs headless until --frames / --seconds / --levels (or a quit request), or, with --replay,
    // to the recorded end; returns the exit status: 1 when no level could be played, when the
    // trace lost lines or, with --levels, when no attempt ended for kStalledRunSeconds of game
    // time (the error is logged); 128 plus the signal's number after SIGINT or SIGTERM, which
    // end the run cleanly between frames.
    int RunHeadless();
    static constexpr double kStalledRunSeconds = 1800;

    // False, with one error line, when lines of the trace file were lost (a full disk,
    // --trace /dev/full); the run's exit status is then 1.
    bool TraceIntact();

    Engine& GetEngine() { return *engine_; }
    const AppOptions& Options() const { return options_; }
    const GameOptions& Game() const { return game_; }

private:
    class TraceLogSink;
    void StartHotReload();
    bool StartRecording();
    int RunReplay();
    bool StartAudio();
    AppOptions options_;
    GameOptions game_;
    std::unique_ptr<TraceLogSink> traceLog_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<WavFileSink> audioFile_;  // --audio-out
    std::unique_ptr<AudioModule> audio_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<LevelSession> levelSession_;  // --level: one level file on its own
    std::unique_ptr<PhysicsWorld> physics_;       // the whole game's physics and particles
    std::unique_ptr<ParticleModule> particles_;
    std::unique_ptr<SessionRecord> replay_;      // --replay: the record played
    std::unique_ptr<SessionRecorder> recorder_;  // --record, or the windowed game's own record
    bool traceErrorLogged_ = false;
};
