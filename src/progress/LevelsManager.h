#pragma once
// The level sequence: keeps exactly one level alive, created from the template at the stored
// level number; advances after a win or a skip, replays, draws levels at random once the game
// is complete, and forwards the frame calls to the live level. Level changes happen behind a
// fade while a fresh game screen opens.
#include <optional>
#include <vector>

#include "core/BaseLevel.h"
#include "core/Interfaces.h"
#include "core/SingletonComponent.h"
#include "platform/core/Event.h"
#include "platform/scene/Template.h"
#include "progress/LevelChunkSettings.h"
#include "progress/MiniMap.h"

class Level;

class LevelsManager : public SingletonComponent<LevelsManager>,
                      public IFixedUpdatable,
                      public ILateUpdatable,
                      public IUpdatable {
public:
    Event<Level*> OnLevelCreated;
    std::vector<TemplateRef> levels;
    std::vector<LevelChunkSettings> levelsChunkSettings;

    int LevelsCount() const { return static_cast<int>(levels.size()); }
    BaseLevel* CurrentLevel() const { return currentLevel.Get(); }
    // True from a NextLevel or ReplayLevel request until its level exists.
    bool IsLevelChangePending() const { return levelChangePending; }

    void CreateLevel();
    // A skip is listed among the skipped levels unless `recordSkipped` is false (a skip paid
    // with gems: the level then counts as cleared on the chunk map).
    void NextLevel(bool isSkip, bool recordSkipped = true);
    // The gems a won level pays with its coins: the economy's bonus-level payout for a bonus
    // level (N counted from 1), else 0.
    int RewardedGemsOnLevel(int levelNumber) const;
    void ReplayLevel();
    void DestroyLevel();
    // The first chunk that holds level number N (counted from 1), or null.
    const LevelChunkSettings* GetCurrentChunkSettings(int currentLevelNumber) const;
    MiniMapLevelSettings GetMiniMapSettings() const;

    void CustomFixedUpdate(float deltaTime) override;
    void CustomLateUpdate(float deltaTime) override;
    void CustomUpdate(float deltaTime) override;

    // Reads content/settings/LevelsManager.json: the level template names and the chunks.
    void LoadSequence();

private:
    // The index of the level to create for a stored number, or -1 when there are no levels.
    int PlayableIndex(int stored);
    void ShowGameScreenWithNewLevel();

    Ref<BaseLevel> currentLevel;
    bool levelChangePending = false;
    bool outOfRangeWarned = false;  // the fallback is logged once
};
