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
    void NextLevel(bool isSkip);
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
    // Forgets the sequence and reads it again (the file was saved while the game runs).
    void ReloadSequence();
    // The template the live level was made from (empty before the first level).
    const TemplateRef& CurrentLevelTemplate() const { return currentTemplate; }

private:
    // The index of the level to create for a stored number, or -1 when there are no levels.
    int PlayableIndex(int stored);
    void ShowGameScreenWithNewLevel();

    Ref<BaseLevel> currentLevel;
    TemplateRef currentTemplate;
    bool levelChangePending = false;
    bool outOfRangeWarned = false;  // the fallback is logged once
};
