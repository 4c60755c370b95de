#include "progress/LevelsManager.h"

#include "analytics/AnalyticsManager.h"
#include "content/GameplayTemplates.h"
#include "content/LevelTemplates.h"
#include "content/UiKit.h"
#include "core/AssetSingleton.h"
#include "destruction/FragmentPool.h"
#include "gameplay/CubeSpawnManager.h"
#include "gameplay/Level.h"
#include "shop/EconomySettings.h"
#include "platform/assets/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "progress/StatisticsManager.h"
#include "ui/UiManager.h"

namespace {
// A chunk's icon on the chunk map: a round badge in the colour its "chunkImage" names (a kit
// colour name or #rrggbb), or in its family's colour; none when the name is empty.
std::shared_ptr<Sprite> ChunkIcon(const LevelChunkSettings& chunk) {
    if (chunk.chunkImageName.empty()) return nullptr;
    Color color = UiKit::Colors().secondary;
    if (!UiKit::ColorByName(chunk.chunkImageName, color)) {
        switch (chunk.levelChunkType) {
            case LevelChunkType::Green: color = UiKit::Colors().primary; break;
            case LevelChunkType::Red: color = UiKit::Colors().danger; break;
            default: break;
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = chunk.chunkImageName;
    sprite->shape = Draw2DShape::Circle;
    sprite->color = color;
    return sprite;
}
}  // namespace

void LevelsManager::LoadSequence() {
    const std::string relative = "settings/LevelsManager.json";
    const std::string file = Content::PathOf(relative);
    std::vector<std::string> registered = RegisterContentLevels();
    std::string text, error;
    Json json;
    if (!Content::ReadText(relative, text) || !ParseJson(text, json, &error) || !json.is_object()) {
        if (!error.empty()) Log::Error(file + ": " + error);
        // Without a sequence file every shipped level is played in file order, in one chunk.
        for (const auto& name : registered) levels.emplace_back(name);
        return;
    }
    JsonReader reader(file);
    std::vector<std::string> names;
    if (reader.Read(json, "levels", names)) {
        for (const auto& name : names) {
            std::string templateName = name.rfind("Level/", 0) == 0 ? name : "Level/" + name;
            if (!Templates::Exists(templateName)) {
                reader.Error("levels", "names a level that is not playable: " + name);
                continue;
            }
            levels.emplace_back(templateName);
        }
    } else {
        for (const auto& name : registered) levels.emplace_back(name);
    }
    if (json.contains("chunks") && json["chunks"].is_array()) {
        for (const Json& c : json["chunks"]) {
            LevelChunkSettings chunk;
            if (!chunk.Deserialize(c, reader)) continue;
            chunk.chunkImage = ChunkIcon(chunk);
            levelsChunkSettings.push_back(std::move(chunk));
        }
    }
}

int LevelsManager::PlayableIndex(int stored) {
    if (levels.empty()) return -1;
    if (stored >= 0 && stored < LevelsCount()) return stored;
    // A stored number outside the list never leaves the player without a level.
    StatisticsManager* stats = StatisticsManager::Instance();
    int index = stats->IsCompleteGame().Value() ? Random::Range(0, LevelsCount()) : LevelsCount() - 1;
    if (outOfRangeWarned) return index;
    outOfRangeWarned = true;
    Log::Warning("Stored level number " + std::to_string(stored) + " is outside the level list of " +
                 std::to_string(LevelsCount()) + "; playing level " + std::to_string(index + 1));
    return index;
}

void LevelsManager::CreateLevel() {
    levelChangePending = false;
    int stored = StatisticsManager::Instance()->CurrentLevelNumber().Value();
    int index = PlayableIndex(stored);
    if (index < 0) {
        Log::Error("There are no levels to play");
        UiManager::Instance()->ShowScreen(UiScreenType::LoaderScreen, SceneShowType::Single, nullptr, {},
                                          UiTransitionType::None, true);
        return;
    }
    // Split blocks come from the block spawner, which must live while a level plays.
    if (!CubeSpawnManager::InstanceIfExist()) Instantiate(TemplateRef(kCubeSpawnManagerTemplate), GetTransform());
    FragmentPool::Warm();  // the pieces of the first blocks broken
    GameObject* instance = Instantiate(levels[index], GetTransform(), Vector3(0), Quat::Identity);
    BaseLevel* level = instance ? instance->GetComponent<BaseLevel>() : nullptr;
    if (!level) {
        if (instance) Destroy(instance);
        Log::Error("Level template " + levels[index].name + " has no level on it");
        return;
    }
    currentLevel = Ref<BaseLevel>(level);
    level->Initialize();
    Memory::WarmHeap(kLevelPlayHeap);
    if (!OnLevelCreated.Empty()) OnLevelCreated.Raise(dynamic_cast<Level*>(level));
}

int LevelsManager::RewardedGemsOnLevel(int levelNumber) const {
    const LevelChunkSettings* chunk = GetCurrentChunkSettings(levelNumber);
    return chunk && chunk->IsBonus(levelNumber) ? EconomySettings::Instance()->bonusLevelGems : 0;
}

void LevelsManager::NextLevel(bool isSkip, bool recordSkipped) {
    if (levelChangePending) return;  // a change behind the fade is already on its way
    StatisticsManager* stats = StatisticsManager::Instance();
    int played = stats->CurrentLevelNumber().Value() + 1;
    if (isSkip) {
        if (recordSkipped) {
            std::vector<int> skipped = stats->SkippedLevels().Value();
            skipped.push_back(played);
            stats->SkippedLevels().SetValueAndForceNotify(skipped);
        }
        AnalyticsManager::Instance()->SendEvent(AnalyticKeys::LevelSkip, played);
        AnalyticsManager::Instance()->SendFBEvent(AnalyticKeys::LevelSkip, {{Params::Value, played}});
    } else if (Level* level = dynamic_cast<Level*>(currentLevel.Get())) {
        stats->AddCoins(level->RewardedCoinsOnLevel(), "");
        if (int gems = RewardedGemsOnLevel(played)) stats->AddGems(gems, "");
    }
    if (stats->IsCompleteGame().Value())
        stats->CurrentLevelNumber().SetValueAndForceNotify(Random::Range(0, LevelsCount()));
    else
        stats->CurrentLevelNumber().Set(played);
    ShowGameScreenWithNewLevel();
}

void LevelsManager::ReplayLevel() {
    if (levelChangePending) return;
    ShowGameScreenWithNewLevel();
}

void LevelsManager::ShowGameScreenWithNewLevel() {
    levelChangePending = true;
    UiControlCallbacksInfo callbacks;
    Ref<LevelsManager> self(this);
    callbacks.beforeShowCallback.Add([self](UiControl*) {
        if (!self) return;
        self->DestroyLevel();
        self->CreateLevel();
    });
    UiManager::Instance()->ShowScreen(UiScreenType::GameScreen, SceneShowType::Single, nullptr, callbacks,
                                      UiTransitionType::FadeBlack, false);
}

void LevelsManager::DestroyLevel() {
    BaseLevel* level = currentLevel.Get();
    if (!level) return;
    level->Stop();
    Destroy(level->GetGameObject());
    currentLevel.Reset();
}

const LevelChunkSettings* LevelsManager::GetCurrentChunkSettings(int n) const {
    for (const auto& chunk : levelsChunkSettings)
        if (chunk.Contains(n)) return &chunk;
    return nullptr;
}

MiniMapLevelSettings LevelsManager::GetMiniMapSettings() const {
    StatisticsManager* stats = StatisticsManager::Instance();
    int current = stats->CurrentLevelNumber().Value() + 1;
    const std::vector<int>& skipped = stats->SkippedLevels().Value();
    bool complete = stats->IsCompleteGame().Value();
    MiniMapLevelSettings settings;
    const LevelChunkSettings* chunk = GetCurrentChunkSettings(current);
    if (!chunk) return settings;  // no chunk covers the level: an empty map
    settings.mapIconSprite = chunk->ChunkImage();
    auto isSkipped = [&](int i) { return std::find(skipped.begin(), skipped.end(), i) != skipped.end(); };
    for (int i = chunk->MinChunkLevel(); i <= chunk->MaxChunkLevel(); ++i) {
        Status status;
        if (i < current && !isSkipped(i))
            status = Status::Complete;
        else if (i == current)
            status = Status::Current;
        else if (isSkipped(i))
            status = Status::Failed;
        else
            status = complete ? Status::Complete : Status::None;
        settings.elementSettings.emplace_back(status, chunk->IsBonus(i));
    }
    return settings;
}

void LevelsManager::CustomFixedUpdate(float dt) {
    if (BaseLevel* level = currentLevel.Get()) level->CustomFixedUpdate(dt);
}

void LevelsManager::CustomLateUpdate(float dt) {
    if (BaseLevel* level = currentLevel.Get()) level->CustomLateUpdate(dt);
}

void LevelsManager::CustomUpdate(float dt) {
    if (BaseLevel* level = currentLevel.Get()) level->CustomUpdate(dt);
}
