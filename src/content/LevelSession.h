#pragma once
// One level file played on its own (--level FILE): the game camera as the main scene places
// it, the physics, particles, the level host with the level, and what drives it (the bot or a
// pointer replay, which the application root adds through the options' hooks). With --until-result the run stops once
// the level reports its result. There is no game screen in this session: the pointer drivers
// raise the game screen's drag events themselves.
#include <functional>
#include <memory>
#include <string>

class Engine;
class LevelPlayer;
class ParticleModule;
class PhysicsWorld;

struct LevelSessionOptions {
    std::string levelFile;  // a level JSON file anywhere on disk
    bool untilResult = false;
    // Once the level file is read, before anything is made: false refuses the session (its
    // drivers' files are bad, say).
    std::function<bool()> prepare;
    // Once the level stands: adds what drives it to the level host.
    std::function<void(LevelPlayer& player)> drive;
};

class LevelSession {
public:
    explicit LevelSession(Engine& engine);
    ~LevelSession();
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    // False (with the reason logged: the file and the field for a malformed level) when the
    // level cannot be played.
    bool Start(const LevelSessionOptions& options);
    LevelPlayer* Player() const;
    // One line on stdout: the level, its result and the simulated seconds per wall second.
    void PrintSummary() const;

private:
    Engine& engine_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<ParticleModule> particles_;
    LevelPlayer* player_ = nullptr;
    std::string levelName_;
    double wallStart_ = 0;
};

// Stops the run at the first level result (--until-result in a whole-game run).
void QuitOnLevelResult();
