/*
 * Plays a single level file without the rest of the game. Start reads the file first, then sets up
 * physics, templates, camera, sound and the level host in turn, and hands the finished level to
 * the caller's drive hook. PrintSummary later sets the simulated time against the wall time
 * measured from the end of that build.
 */
#include "content/LevelSession.h"

#include <chrono>
#include <cstdio>

#include "content/GameplayTemplates.h"
#include "content/LevelData.h"
#include "content/LevelTemplates.h"
#include "gameplay/Level.h"
#include "gameplay/LevelPlayer.h"
#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "sound/SoundManager.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace {
// The game camera of the main scene (content/scenes/main.json), so that a level looks and aims
// the same as in the whole game.
void CreateGameCamera() {
    // This pose and the 55 degree view stand when the scene file is unreadable, is not a JSON
    // object or has no camera section.
    Vector3 position(0, 16, -9), euler(62, 0, 0);
    float fov = 55;
    std::string text;
    Json json;
    if (Content::ReadText("scenes/main.json", text) && ParseJson(text, json) && json.is_object() &&
        json.contains("camera")) {
        JsonReader reader(Content::PathOf("scenes/main.json"));
        reader.Read(json["camera"], "position", position);
        reader.Read(json["camera"], "rotation", euler);
        reader.Read(json["camera"], "fieldOfView", fov);
    }
    GameObject* object = GameObject::Create("Main Camera");
    Camera* camera = object->AddComponent<Camera>();
    camera->isMain = true;
    camera->fieldOfView = fov;
    object->GetTransform()->SetPositionAndRotation(position, Quat::Euler(euler));
    // No field-of-view adapter here: its first-frame start would undo the level's framing, which
    // is made on the same frame; the level adapts with the same reference shape itself.
}
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

LevelSession::LevelSession(Engine& engine) : engine_(engine) {}

// Defined here, where PhysicsWorld and ParticleModule are complete types: the header only
// forward-declares them, and unique_ptr needs the full type to delete.
LevelSession::~LevelSession() = default;

LevelPlayer* LevelSession::Player() const { return player_; }

bool LevelSession::Start(const LevelSessionOptions& options) {
    LevelData data;
    if (!LoadLevelFile(options.levelFile, data)) {
        Log::Error(options.levelFile + ": the level is refused");
        return false;
    }
    if (options.prepare && !options.prepare()) return false;

    // physics_ stays null when a world is already current, so the session owns only a world it
    // made itself.
    if (!PhysicsWorld::Current()) physics_ = std::make_unique<PhysicsWorld>(engine_);
    particles_ = std::make_unique<ParticleModule>(engine_);
    if (!Physics::LoadSettings()) Log::Warning("Physics settings are malformed: default layers in use");
    RegisterGameplayTemplates();
    std::string templateName = RegisterLevelTemplate(data);

    CreateGameCamera();
    GameObject* sound = GameObject::Create("SoundManager");
    sound->SetDontDestroyOnLoad(true);
    sound->AddComponent<SoundManager>();
    GameObject* host = GameObject::Create("LevelsManager");
    host->SetDontDestroyOnLoad(true);
    player_ = host->AddComponent<LevelPlayer>();
    player_->quitOnResult = options.untilResult;
    if (!player_->CreateLevel(TemplateRef(templateName))) return false;
    levelName_ = data.name;
    // Reading and building are over by now, so the wall time covers only what follows, the drive
    // hook included.
    wallStart_ = WallSeconds();

    if (options.drive) options.drive(*player_);
    return true;
}

// Without a result the time shown is the simulated time so far. For example, 30 simulated seconds
// in 0.5 wall seconds print as 60 x; a wall time of zero prints 0 x instead of dividing.
void LevelSession::PrintSummary() const {
    double wall = WallSeconds() - wallStart_;
    double simulated = Time::TimeSinceStart();
    const char* result = !player_ || !player_->HasResult() ? "no result" : (player_->Won() ? "win" : "loss");
    double at = player_ && player_->HasResult() ? player_->ResultTime() : simulated;
    std::printf("level \"%s\": %s at %.2f s; %.1f simulated s in %.3f wall s (%.0f x)\n", levelName_.c_str(), result,
                at, simulated, wall, wall > 0 ? simulated / wall : 0.0);
}

void QuitOnLevelResult() {
    // Win and loss both stop the run, as the flag is ignored. The engine is looked up when the
    // result comes, so the handler keeps no pointer to it.
    Level::OnLevelResult.Subscribe([](bool) {
        if (Engine* engine = Engine::Current()) engine->RequestQuit();
    });
}
