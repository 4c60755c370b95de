#pragma once
// Hears the game and plays it: listens to the class-wide events of play (shots, contacts,
// breaks, splits, pickups, the combo, the warning blink, results) and of the screens (clicks,
// popups, roulette steps, purchases, coins counting into a counter), and turns each into a
// sound with a gain, a pitch and the pan of its place on the screen, and a few into a
// vibration. Gameplay code never calls the audio itself.
//
// The clips are synthesised from content/settings/Sounds.json when the manager wakes. The
// player's sound and vibration switches are followed as they change.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/SingletonComponent.h"
#include "gameplay/CannonBall.h"
#include "platform/audio/Audio.h"
#include "platform/reactive/Disposable.h"
#include "sound/SoundSettings.h"

class Component;
class CubeObject;
class Level;
class ShopScreenCell;
class TurtleEnemy;
class UIValueCounter;
class Selectable;

class SoundManager : public SingletonComponent<SoundManager> {
public:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    const SoundSettings& Settings() const { return settings; }
    // Milliseconds that synthesising every clip took at wake-up.
    double SynthesisMilliseconds() const { return synthesisMs; }

    // Event handlers.
    void CannonBall_OnShot(CannonBall* ball, int index);
    void CannonBall_OnContact(const CannonBall::Contact& contact);
    void CubeObjectOnDestroyCube(CubeObject* cube);
    void CubeObject_OnSpawn(CubeObject* cube);
    void CubeObject_OnBlink(CubeObject* cube);
    void TurtleEnemy_OnDestroyEnemy(TurtleEnemy* turtle);
    void CannonAmmo_OnAmmoAmount(Vector3 position);
    void Coin_OnCollected(Vector3 position);
    void Level_OnLevelResult(bool won);
    void Level_OnScoreChange(int previous, int current);
    void LevelsManager_OnLevelCreated(Level* level);
    void Selectable_OnAnyClick(Selectable* selectable);
    void UiManager_OnScreenStartShow(UiScreenType type);
    void ShopScreenPage_OnRouletteStep(ShopScreenCell* cell, float progress);
    void ShopScreenPage_OnItemPurchased();
    void UIValueCounter_OnValueCounted(UIValueCounter* counter, int previous, int value);

private:
    enum Sound {
        Shot,
        FireShot,
        Wall,
        BlockHit,
        BlockBreak,
        BlockSplit,
        TurtleHit,
        TurtleDefeat,
        FireHit,
        AmmoPickup,
        CoinPickup,
        Combo,
        Warning,
        Win,
        Lose,
        Click,
        Popup,
        RouletteTick,
        Purchase,
        CoinCount,
        SoundCount
    };
    static const char* const Names[SoundCount];
    static constexpr int BlockHitVariants = 4;

    void TryStart();
    void LoadClips(Audio& audio);
    void Subscribe();
    void Unsubscribe();
    void Play(ClipId clip, float pan, float gain = 1, float pitch = 1, bool jitter = true);
    void Play(Sound sound, float pan, float gain = 1, float pitch = 1, bool jitter = true) {
        Play(clips[sound], pan, gain, pitch, jitter);
    }
    float PanOfWorld(const Vector3& position) const;
    float PanOfUi(const Component* source) const;
    float BlockPitch(CubeType type) const;
    float Jitter();
    void Pulse(const HapticPulse& pulse, bool important);

    SoundSettings settings;
    ClipId clips[SoundCount];
    ClipId blockHit[BlockHitVariants];
    double synthesisMs = 0;
    DisposablePtr soundSwitch;
    DisposablePtr vibrationSwitch;
    Ref<Level> subscribedLevel;
    bool started = false;
    bool levelsManagerSubscribed = false;
    uint32_t jitterState = 0x9e3779b9u;  // own random numbers: the game's stay as they were
    double lastCountTime = -1;
    int countRun = 0;
};
