#pragma once
// One attempt at a level: owns the cannon, the ball pools, the combo and the announcers; knows
// every block and turtle, counts progress toward the win, turns drags into aiming and firing,
// moves the contents toward the death line, and ends the attempt with one result.
#include <memory>
#include <string>
#include <vector>

#include "core/BaseLevel.h"
#include "core/Enums.h"
#include "gameplay/CannonBallPool.h"
#include "gameplay/ComboSystem.h"
#include "gameplay/EffectPool.h"
#include "gameplay/UiAnnouncerPool.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/reactive/ReactiveProperty.h"
#include "platform/tween/Tween.h"

class BoxCollider;
class Camera;
class Cannon;
class CannonBall;
class CubeObject;
class ParticleSystem;
class TurtleEnemy;

class TraceEvent;
class Level : public BaseLevel {
public:
    static constexpr float DefaultCameraFOV = 55;
    // Non-stop levels: a combo ends when no ball has touched anything for this long.
    static constexpr float NonStopComboEnd = 1.5f;
    // The ball label of a non-stop level: it fires without end while the finger is down.
    static inline const std::string EndlessBallLabel = "x\u221E";

    static inline Event<bool> OnLevelResult;
    // Raised the moment the attempt's result is decided (win true, loss false), before the
    // result's delay and OnLevelResult: the level sequence stores a win here, at once.
    static inline Event<Level*, bool> OnResultDecided;
    Event<float> OnProgressChange;
    Event<int, int> OnScoreChange;

    bool overrideCameraFOV = false;
    float cameraFOV = 55;
    bool isNonStop = true;
    float speed = 1;
    Ref<Transform> blocksTransform;
    Ref<Transform> cannonSpawnTransform;
    // What the game camera frames (set by the level's builder): the arena's box, the walls, and
    // the height of the drawn floor.
    Ref<BoxCollider> arenaCollider;
    Ref<Transform> wallsTransform;
    float floorHeight = 0;
    std::vector<Ref<CubeObject>> cubeObjects;
    std::vector<Ref<TurtleEnemy>> turtleEnemies;
    bool isLevelLose = false;
    int totalProgress = 0;
    int currentProgress = 0;
    int fireBallCount = 0;
    int cannonBallCount = 0;
    int currentCannonBallCount = 0;
    int collectedCoins = 0;
    bool isStarted = false;
    float scrollTime = 0;
    bool isEnableCannonRotate = false;
    Ref<Cannon> cannon;
    std::unique_ptr<ComboSystem> comboSystem;
    std::unique_ptr<CannonBallPool> cannonBallPool;
    std::unique_ptr<CannonBallPool> fireBallPool;
    std::unique_ptr<UiAnnouncerPool> announcerObjectPool;
    // The sparks of the balls' contacts.
    std::unique_ptr<EffectPool> contactEffectPool;
    std::unique_ptr<EffectPool> destroyEffectPool;  // the blocks' destroy effects
    std::unique_ptr<EffectPool> coinEffectPool;     // the coins' collect effects
    std::unique_ptr<EffectPool> ammoEffectPool;     // the ammo pickups' collect effects
    Ref<ParticleSystem> moveFx;
    RoutineHandle shotRoutine;
    std::vector<Ref<CannonBall>> cannonBalls;

    int CurrentProgress() const { return currentProgress; }
    void SetCurrentProgress(int value);
    int CurrentCannonBallCount() const { return currentCannonBallCount; }
    void SetCurrentCannonBallCount(int value);
    int RewardedCoinsOnLevel() const;
    bool IsNonStop() const { return isNonStop; }
    bool IsNeedTurn() const { return isNeedTurn.Value(); }
    void SetIsNeedTurn(bool value) { isNeedTurn.SetValueAndForceNotify(value); }
    ReactiveProperty<bool>& IsNeedTurnProperty() { return isNeedTurn; }
    // The arena's four floor corners in world space (empty without an arena).
    std::vector<Vector3> ArenaFloorCorners() const;
    // True once a win or a loss has been decided for this attempt.
    bool IsResultDecided() const { return resultDecided; }
    // True while a burst (turn mode) or the step after it runs, or a non-stop drag fires.
    bool IsBusy() const;

    // Game seconds a dead attempt may last: balls out, none returning and nothing hit. It is
    // then logged and ended as a loss, so that no content can hold the game in one attempt.
    static constexpr float DeadAttemptSeconds = 60;

    void Initialize() override;
    void Update() override;
    void CustomFixedUpdate(float deltaTime) override;
    void Win();
    void Lose();

    void CreateBall();
    void CreateAnnouncer(UiAnnouncerType type, const Vector3& position);
    void CheckProgress();

    void GameScreenOnOnBeginDragPosition(Vector3 position);
    void GameScreenOnOnEndDragPosition(Vector3 position);
    void GameScreenOnOnPositionChange(Vector3 position);
    void CannonAmmo_OnAmmoAmount(Vector3 position);
    void ShopEquippedItemsOnOnItemEquipped(ItemType itemType, std::string itemKey);
    void CubeObject_OnSpawn(CubeObject* cubeObject);
    void CubeObjectOnDestroyCube(CubeObject* cubeObject);
    void TurtleEnemy_OnDestroyEnemy(TurtleEnemy* turtleEnemy);
    void DeathLine_OnDeath();
    void Coin_OnCollected(Vector3 position);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Counts toward the win of one block of that size: the blocks of its whole split tree.
    static int ProgressOf(CubeType type);

private:
    Routine ShotRoutine();
    Routine NonStopRoutine();
    Routine WinRoutine();
    Routine LoseRoutine();
    void StopShotRoutine();
    void StopNonStopRoutine();
    void DecideResult(bool win, bool report);
    void SetScreenInput(bool enabled);
    bool CreateCannon(bool showBallCount);
    void FrameCamera(Camera* camera);
    // A screen that changed size or safe area (a rotation, a browser's bar, a resized window)
    // frames the camera anew, once the screens have laid themselves out for it (a frame later).
    void ReframeOnScreenChange();
    void TraceLevelCreated(Camera* camera);
    void TraceFraming(TraceEvent& event, Camera* camera);
    void ReportLevelStart();
    void ReportLevelComplete();
    void ReportLevelFail();
    // Play from the first shot to the result: heap allocations and the peak draw calls of one
    // frame, for the `result` trace event.
    void PrewarmPools();
    void BeginPlayMeter();
    void TraceResult(bool win);

    ReactiveProperty<bool> isNeedTurn{false};
    long long playAllocationsStart = -1;         // the allocation counter at the first shot
    long long resultBookkeepingAllocations = 0;  // made by DecideResult in play: not counted
    RoutineHandle nonStopRoutine;
    bool resultDecided = false;
    // The dead-attempt watchdog: game seconds in play with no ball returned and nothing hit.
    float deadTime_ = 0;
    int64_t watchedReturns_ = 0;
    int framedWidth_ = 0, framedHeight_ = 0;
    Rect framedSafeArea_;
    bool reframePending_ = false;
    bool dragging = false;
    bool zeroTotalWarned = false;
    bool inputBlocked = false;
    float comboQuiet = 0;  // non-stop: seconds of game time since the combo last grew
    void EndCombo();
    void ShowBallCount();
    Sequence moveSequence;
    std::vector<Ref<CubeObject>> loseCubes;
    std::vector<Ref<TurtleEnemy>> loseTurtles;
};
