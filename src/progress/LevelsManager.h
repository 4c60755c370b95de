#pragma once
// The level sequence: keeps exactly one level alive, created from the template at the stored
// level number; advances after a win or a skip, replays, draws levels at random once the game
// is complete, and forwards the frame calls to the live level. Level changes happen behind a
// fade while a fresh game screen opens.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseLevel.h"
#include "core/Interfaces.h"
#include "core/SingletonComponent.h"
#include "platform/core/Event.h"
#include "platform/scene/Template.h"
#include "progress/LevelChunkSettings.h"
#include "progress/MiniMap.h"

class Level;
struct Sprite;

// What the level sequence asks of the layers above it: the builder that creates the manager
// (content/ManagerTemplates.cpp) fills these in. Each may be empty (the manager then skips it).
struct LevelsManagerHooks {
    // Registers the content's level files as templates; their names in file order.
    std::function<std::vector<std::string>()> registerLevels;
    // A chunk's icon on the chunk map (none for an empty image name).
    std::function<std::shared_ptr<Sprite>(const LevelChunkSettings&)> chunkIcon;
    // There is no level to play: the loader screen stays up.
    std::function<void()> showNoLevels;
    // Opens a fresh game screen behind a fade; `beforeShow` runs as it starts to show.
    std::function<void(std::function<void()> beforeShow)> showGameScreen;
};

// What a decided result stored, kept for the screens that show it afterwards.
struct LevelResultRecord {
    enum class Kind { Win, Skip };
    Kind kind = Kind::Win;
    int levelNumber = 0;           // the 0-based number of the level played
    int coins = 0;                 // paid by a win
    int gems = 0;                  // paid by a won bonus level
    bool listedAsSkipped = false;  // a skip that went into the skipped levels (a gem skip does not)
    std::string progressSkinKey;   // the skin in progress when the result was decided
    bool skinPrize = false;        // that skin was handed out with this win
    bool wasComplete = false;      // the game was complete before this result
    bool completedGame = false;    // this result completed the level list
};

class LevelsManager : public SingletonComponent<LevelsManager>,
                      public IFixedUpdatable,
                      public ILateUpdatable,
                      public IUpdatable {
public:
    Event<Level*> OnLevelCreated;
    LevelsManagerHooks hooks;
    std::vector<TemplateRef> levels;
    std::vector<LevelChunkSettings> levelsChunkSettings;

    int LevelsCount() const { return static_cast<int>(levels.size()); }
    BaseLevel* CurrentLevel() const { return currentLevel.Get(); }
    // True from a NextLevel or ReplayLevel request until its level exists.
    bool IsLevelChangePending() const { return levelChangePending; }

    void CreateLevel();
    // Moves on to the next level behind a fade; the win or skip is stored first unless it
    // already has been (a win is stored when it is decided, a skip when it is chosen). A skip
    // is listed among the skipped levels unless `listAsSkipped` is false (a skip paid with
    // gems: the level then counts as cleared on the chunk map).
    void NextLevel(bool isSkip, bool listAsSkipped = true);
    // Stores the live level's win or skip, once per level: one store transaction with the
    // level advance, and for a win its coins (and a bonus level's gems) and, at a chunk's last
    // level, the skin prize; for the last level of the list the completion too. Later calls
    // return the same record.
    const LevelResultRecord& RecordWin();
    const LevelResultRecord& RecordSkip(bool listAsSkipped = true);
    // The stored result of the live level, or null while none is stored.
    const LevelResultRecord* DecidedResult() const { return decided_ ? &record_ : nullptr; }
    // True once a level was to be created and the list held none that could be played.
    bool NoPlayableLevel() const { return noPlayableLevel_; }
    // The 0-based number of the live level (the stored number may have moved on past it).
    int PlayedLevelNumber() const { return playedLevel_; }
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
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Reads content/settings/LevelsManager.json: the level template names and the chunks.
    void LoadSequence();
    // Forgets the sequence and reads it again (the file was saved while the game runs).
    void ReloadSequence();
    // The template the live level was made from (empty before the first level).
    const TemplateRef& CurrentLevelTemplate() const { return currentTemplate; }

private:
    // The stored level number made a level of the list (logged when it was not), or -1 when
    // there are no levels.
    int SettleStoredLevel();
    void ShowGameScreenWithNewLevel();
    void Level_OnResultDecided(Level* level, bool win);
    const LevelResultRecord& Record(LevelResultRecord::Kind kind, bool listAsSkipped = true);

    Ref<BaseLevel> currentLevel;
    TemplateRef currentTemplate;
    bool levelChangePending = false;
    int playedLevel_ = 0;
    bool noPlayableLevel_ = false;
    bool decided_ = false;
    LevelResultRecord record_;
};
