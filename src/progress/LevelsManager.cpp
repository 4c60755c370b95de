/*
 * Runs the cycle of levels: it loads the list and its chunks, creates the level at the stored
 * number, records its result once and replaces it behind the game screen. Record moves the stored
 * number on while the finished level is still alive, so playedLevel_, not the stored number,
 * identifies the live level. The replacement comes later, when the callback given to
 * showGameScreen runs DestroyLevel and then CreateLevel. Stored numbers and list indices count
 * from 0, chunk ranges and skipped levels from 1, so conversions by one appear throughout.
 */
#include "progress/LevelsManager.h"

#include "analytics/AnalyticsManager.h"
#include "core/AssetSingleton.h"
#include "destruction/FragmentPool.h"
#include "gameplay/CubeSpawnManager.h"
#include "gameplay/Level.h"
#include "shop/EconomySettings.h"
#include "shop/PlayerSkinShopItem.h"
#include "platform/assets/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "progress/CustomPlayerPrefs.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinManager.h"
#include "util/CommonUtility.h"

void LevelsManager::LoadSequence() {
    const std::string relative = "settings/LevelsManager.json";
    const std::string file = Content::PathOf(relative);
    // Registration has to come first, because the Templates::Exists test below refuses names that
    // are not yet registered.
    std::vector<std::string> registered = hooks.registerLevels ? hooks.registerLevels() : std::vector<std::string>{};
    std::string text, error;
    Json json;
    if (!Content::ReadText(relative, text) || !ParseJson(text, json, &error) || !json.is_object()) {
        // The error text is still empty when the file could not be read, so that case falls back
        // without an error here.
        if (!error.empty()) Log::Error(file + ": " + error);
        // Without a sequence file every shipped level is played in file order, in one chunk.
        for (const auto& name : registered) levels.emplace_back(name);
        return;
    }
    JsonReader reader(file);
    std::vector<std::string> names;
    if (reader.Read(json, "levels", names)) {
        for (const auto& name : names) {
            // The prefix is optional in the file: "Boss" becomes "Level/Boss", and "Level/Boss"
            // stays as it is.
            std::string templateName = name.rfind("Level/", 0) == 0 ? name : "Level/" + name;
            if (!Templates::Exists(templateName)) {
                reader.Error("levels", "names a level that is not playable: " + name);
                // A refused name takes no place in the list, so later levels move up: with A, B, C
                // and no template for B, C is level 2, and chunk ranges apply to that numbering.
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
            if (hooks.chunkIcon) chunk.chunkImage = hooks.chunkIcon(chunk);
            levelsChunkSettings.push_back(std::move(chunk));
        }
    }
}

// LoadSequence only appends, hence the clearing. The live level keeps running; the stored number
// is checked against the new list when the next level is created.
void LevelsManager::ReloadSequence() {
    levels.clear();
    levelsChunkSettings.clear();
    LoadSequence();
}

void LevelsManager::Start() { SettleStoredLevel(); }

// Returns an index that is valid in levels and writes to the store only when the number has to
// change. With 50 levels, 49 is returned as it is, 50 marks the game complete and draws a level,
// and -3 becomes 0.
int LevelsManager::SettleStoredLevel() {
    if (levels.empty()) return -1;
    StatisticsManager* stats = StatisticsManager::Instance();
    int stored = stats->CurrentLevelNumber().Value();
    if (stored >= 0 && stored < LevelsCount()) return stored;
    // A number the sequence cannot have written: past the last level the list counts as
    // completed (levels are drawn at random from then on); below 0 play starts again at 1.
    CustomPlayerPrefs::Transaction transaction;
    // The completion flag and the new number are saved together when the transaction ends on
    // return.
    int index = 0;
    if (stored >= LevelsCount()) {
        if (!stats->IsCompleteGame().Value()) stats->IsCompleteGame().SetValueAndForceNotify(true);
        index = Random::Range(0, LevelsCount());
        Log::Warning("Stored level number " + std::to_string(stored) + " is past the last of " +
                     std::to_string(LevelsCount()) + " levels; the game counts as complete and plays level " +
                     std::to_string(index + 1));
    } else {
        Log::Warning("Stored level number " + std::to_string(stored) + " is not a level; playing level 1");
    }
    stats->CurrentLevelNumber().Set(index);
    return index;
}

void LevelsManager::CreateLevel() {
    // Cleared before anything can fail, so that NextLevel and ReplayLevel accept requests again
    // even if no level comes of this call.
    levelChangePending = false;
    int index = SettleStoredLevel();
    if (index < 0) {
        noPlayableLevel_ = true;
        Log::Error("There are no levels to play");
        if (hooks.showNoLevels) hooks.showNoLevels();
        return;
    }
    // Split blocks come from the block spawner, which must live while a level plays.
    if (!CubeSpawnManager::InstanceIfExist()) Instantiate(TemplateRef(kCubeSpawnManagerTemplate), GetTransform());
    FragmentPool::Warm();  // the pieces of the first blocks broken
    GameObject* instance = Instantiate(levels[index], GetTransform(), Vector3(0), Quat::Identity);
    BaseLevel* level = instance ? instance->GetComponent<BaseLevel>() : nullptr;
    if (!level) {
        // An instance without a level component would otherwise stay in the scene unowned. The
        // fields below are set only once a level is found, so until then they still describe the
        // previous one.
        if (instance) Destroy(instance);
        Log::Error("Level template " + levels[index].name + " has no level on it");
        return;
    }
    currentLevel = Ref<BaseLevel>(level);
    currentTemplate = levels[index];
    playedLevel_ = index;
    decided_ = false;
    record_ = LevelResultRecord();
    // Initialize runs after the result state is reset and currentLevel is set, so a result decided
    // from here on is matched to this level.
    level->Initialize();
    Memory::WarmHeap(kLevelPlayHeap);
    // Listeners receive null when the live level is a BaseLevel but not a Level.
    if (!OnLevelCreated.Empty()) OnLevelCreated.Raise(dynamic_cast<Level*>(level));
}

int LevelsManager::RewardedGemsOnLevel(int levelNumber) const {
    const LevelChunkSettings* chunk = GetCurrentChunkSettings(levelNumber);
    return chunk && chunk->IsBonus(levelNumber) ? EconomySettings::Instance()->bonusLevelGems : 0;
}

void LevelsManager::NextLevel(bool isSkip, bool listAsSkipped) {
    if (levelChangePending) return;  // a change behind the fade is already on its way
    // A win has normally been stored already by Level_OnResultDecided; isSkip and listAsSkipped
    // then have no effect.
    if (!decided_) isSkip ? RecordSkip(listAsSkipped) : RecordWin();
    ShowGameScreenWithNewLevel();
}

const LevelResultRecord& LevelsManager::RecordWin() { return Record(LevelResultRecord::Kind::Win); }
const LevelResultRecord& LevelsManager::RecordSkip(bool listAsSkipped) {
    return Record(LevelResultRecord::Kind::Skip, listAsSkipped);
}

void LevelsManager::OnEnable() { Level::OnResultDecided.Subscribe(this, &LevelsManager::Level_OnResultDecided); }
void LevelsManager::OnDisable() { Level::OnResultDecided.Unsubscribe(this); }

void LevelsManager::Level_OnResultDecided(Level* level, bool win) {
    // The event is shared by all Level objects, so others than the live one are filtered out. A
    // loss stores nothing and leaves the level open to a replay or a skip.
    if (win && level && level == currentLevel.Get()) RecordWin();
}

const LevelResultRecord& LevelsManager::Record(LevelResultRecord::Kind kind, bool listAsSkipped) {
    // The first result stands: a skip requested after a stored win returns the win's record and
    // changes nothing.
    if (decided_) return record_;
    // Set before the notifications below, so a listener that calls back into Record cannot pay the
    // result twice.
    decided_ = true;
    StatisticsManager* stats = StatisticsManager::Instance();
    PlayerSkinManager* skins = PlayerSkinManager::InstanceIfExist();
    record_ = LevelResultRecord();
    record_.kind = kind;
    record_.levelNumber = playedLevel_;
    record_.wasComplete = stats->IsCompleteGame().Value();
    // The skin the chunk works toward: none when every skin is owned.
    PlayerSkinShopItem* progress = skins ? skins->GetPlayerSkinShopItem() : nullptr;
    // Taken before the prize is handed out, since OpenAndEquipCurrentSkin changes which skins are
    // owned.
    record_.progressSkinKey = progress ? progress->ContentKey() : std::string();
    int played = playedLevel_ + 1;

    CustomPlayerPrefs::Transaction transaction;
    if (kind == LevelResultRecord::Kind::Skip) {
        if (listAsSkipped) {
            // A level skipped twice is listed twice; GetMiniMapSettings only asks whether a number
            // is present, so duplicates do no harm there.
            std::vector<int> skipped = stats->SkippedLevels().Value();
            skipped.push_back(played);
            stats->SkippedLevels().SetValueAndForceNotify(skipped);
            record_.listedAsSkipped = true;
        }
        AnalyticsManager::Instance()->SendEvent(AnalyticKeys::LevelSkip, played);
        AnalyticsManager::Instance()->SendFBEvent(AnalyticKeys::LevelSkip, {{Params::Value, played}});
    } else {
        // A live level that is not a Level pays no coins.
        if (Level* level = dynamic_cast<Level*>(currentLevel.Get())) record_.coins = level->RewardedCoinsOnLevel();
        stats->AddCoins(record_.coins, "");
        record_.gems = RewardedGemsOnLevel(played);
        if (record_.gems > 0) stats->AddGems(record_.gems, "");
        // The prize of a chunk's last level: the skin in progress, owned and equipped.
        const LevelChunkSettings* chunk = GetCurrentChunkSettings(played);
        // For a chunk of levels 1 to 10, index 9 gives played = 10 and earns the prize. Once the
        // game is complete, levels come up at random, and wasComplete keeps a repeated last level
        // from paying again.
        if (chunk && played == chunk->MaxChunkLevel() && !record_.wasComplete && skins &&
            !record_.progressSkinKey.empty()) {
            skins->OpenAndEquipCurrentSkin();
            record_.skinPrize = true;
        }
    }
    // A skip of the last level completes the game as well as a win does.
    if (!record_.wasComplete && played == LevelsCount()) {
        stats->IsCompleteGame().SetValueAndForceNotify(true);
        record_.completedGame = true;
    }
    // The flag is read afresh rather than from wasComplete, so the result that completes the game
    // already draws at random; with 50 levels, storing played = 50 would point past the last
    // index. Before completion, played, counted from 1, is also the 0-based index of the next
    // level: after index 4, 5 is stored.
    if (stats->IsCompleteGame().Value())
        stats->CurrentLevelNumber().SetValueAndForceNotify(Random::Range(0, LevelsCount()));
    else
        stats->CurrentLevelNumber().Set(played);
    // Committed before tracing, so the event reports a result that is already stored.
    transaction.Commit();
    if (Trace::Enabled()) {
        TraceEvent ev("result_stored");
        ev.Field("kind", kind == LevelResultRecord::Kind::Win ? "win" : "skip").Field("number", played);
        ev.Field("coins", record_.coins)
            .Field("gems", record_.gems)
            .Field("skin_prize", std::string_view(record_.skinPrize ? record_.progressSkinKey : ""));
        ev.Field("next", CommonUtility::SaturatingAdd(stats->CurrentLevelNumber().Value(), 1));
    }
    return record_;
}

// Records nothing. CreateLevel goes by the stored number, so the same level returns while no
// result is recorded; after one, the level that Record chose is created.
void LevelsManager::ReplayLevel() {
    if (levelChangePending) return;
    ShowGameScreenWithNewLevel();
}

void LevelsManager::ShowGameScreenWithNewLevel() {
    levelChangePending = true;
    // The callback may run after the manager is gone; the reference then tests false and nothing
    // is touched.
    Ref<LevelsManager> self(this);
    if (!hooks.showGameScreen) return;
    hooks.showGameScreen([self] {
        if (!self) return;
        // The old level must go first, because CreateLevel overwrites currentLevel without
        // destroying what it referred to.
        self->DestroyLevel();
        self->CreateLevel();
    });
}

void LevelsManager::DestroyLevel() {
    BaseLevel* level = currentLevel.Get();
    if (!level) return;
    level->Stop();
    Destroy(level->GetGameObject());
    // Dropping the reference at once ends the frame calls to the level and makes a second
    // DestroyLevel do nothing. The record stays readable until the next level is created.
    currentLevel.Reset();
}

const LevelChunkSettings* LevelsManager::GetCurrentChunkSettings(int n) const {
    // Where ranges overlap, the earlier chunk in the file wins.
    for (const auto& chunk : levelsChunkSettings)
        if (chunk.Contains(n)) return &chunk;
    return nullptr;
}

MiniMapLevelSettings LevelsManager::GetMiniMapSettings() const {
    StatisticsManager* stats = StatisticsManager::Instance();
    int current = CommonUtility::SaturatingAdd(stats->CurrentLevelNumber().Value(), 1);
    const std::vector<int>& skipped = stats->SkippedLevels().Value();
    bool complete = stats->IsCompleteGame().Value();
    MiniMapLevelSettings settings;
    const LevelChunkSettings* chunk = GetCurrentChunkSettings(current);
    if (!chunk) return settings;  // no chunk covers the level: an empty map
    settings.mapIconSprite = chunk->ChunkImage();
    auto isSkipped = [&](int i) { return std::find(skipped.begin(), skipped.end(), i) != skipped.end(); };
    // The order of the tests matters: the current level shows as current even if it was skipped
    // before. For levels 1 to 4 with current 3 and level 2 skipped, the map reads Complete,
    // Failed, Current, None; in a completed game the last is Complete.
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

// Between levels there is no live level, and the frame calls pass without effect.
void LevelsManager::CustomFixedUpdate(float dt) {
    if (BaseLevel* level = currentLevel.Get()) level->CustomFixedUpdate(dt);
}

void LevelsManager::CustomLateUpdate(float dt) {
    if (BaseLevel* level = currentLevel.Get()) level->CustomLateUpdate(dt);
}

void LevelsManager::CustomUpdate(float dt) {
    if (BaseLevel* level = currentLevel.Get()) level->CustomUpdate(dt);
}
