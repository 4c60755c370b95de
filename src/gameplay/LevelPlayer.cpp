/*
 * Keeps at most one level and forwards the engine's step, frame and late-frame calls to it.
 * CreateLevel removes the earlier level and clears its result before instantiating the next. The
 * result handler is subscribed only while this component is enabled, and it latches the first
 * result until another CreateLevel.
 */
#include "gameplay/LevelPlayer.h"

#include "destruction/FragmentPool.h"
#include "gameplay/CubeSpawnManager.h"
#include "gameplay/Level.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

void LevelPlayer::Awake() {
    // Split blocks come from the block spawner; it must be enabled while a level plays.
    if (!CubeSpawnManager::InstanceIfExist()) Instantiate(TemplateRef("CubeSpawnManager"), GetTransform());
}

void LevelPlayer::OnEnable() { Level::OnLevelResult.Subscribe(this, &LevelPlayer::Level_OnLevelResult); }

void LevelPlayer::OnDisable() { Level::OnLevelResult.Unsubscribe(this); }

Level* LevelPlayer::CreateLevel(const TemplateRef& levelTemplate) {
    DestroyLevel();
    FragmentPool::Warm();  // the pieces of the first blocks broken
    // Cleared before the new level exists, so even a failed creation leaves no result from the
    // previous one. resultTime_ is meaningful only while hasResult_ is true.
    hasResult_ = false;
    won_ = false;
    GameObject* instance = Instantiate(levelTemplate, GetTransform());
    if (!instance) return nullptr;
    Level* level = instance->GetComponent<Level>();
    if (!level) {
        Log::Error("Level template \"" + levelTemplate.name + "\" has no Level");
        Destroy(instance);
        return nullptr;
    }
    // Stored before Initialize, so CurrentLevel already returns this level to code that runs
    // during its initialisation.
    level_ = Ref<Level>(level);
    levelTemplate_ = levelTemplate;
    level->Initialize();
    Memory::WarmHeap(kLevelPlayHeap);
    return level;
}

void LevelPlayer::DestroyLevel() {
    if (Level* level = level_.Get()) {
        // Stop needs the level's object, so it comes before Destroy.
        level->Stop();
        Destroy(level->GetGameObject());
    }
    level_.Reset();
}

Level* LevelPlayer::CurrentLevel() const { return level_.Get(); }

void LevelPlayer::FixedUpdate() {
    if (Level* level = level_.Get()) level->CustomFixedUpdate(Time::DeltaTime());
}

void LevelPlayer::Update() {
    if (Level* level = level_.Get()) level->CustomUpdate(Time::DeltaTime());
}

void LevelPlayer::LateUpdate() {
    if (Level* level = level_.Get()) level->CustomLateUpdate(Time::DeltaTime());
}

void LevelPlayer::Level_OnLevelResult(bool win) {
    // Later reports for the same level are ignored: a win followed by a loss stays a win.
    if (hasResult_) return;
    hasResult_ = true;
    won_ = win;
    resultTime_ = Time::TimeSinceStart();
    if (quitOnResult)
        if (Engine* engine = Engine::Current()) engine->RequestQuit();
}
