#include "gameplay/Level.h"

#include <algorithm>

#include "analytics/AnalyticKeys.h"
#include "analytics/AnalyticsManager.h"
#include "core/GameManager.h"
#include "core/GameSettings.h"
#include "gameplay/Cannon.h"
#include "gameplay/CannonAmmo.h"
#include "gameplay/CannonBall.h"
#include "gameplay/Coin.h"
#include "gameplay/CubeObject.h"
#include "gameplay/DeathLine.h"
#include "gameplay/TurtleEnemy.h"
#include "gameplay/UiAnnouncer.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "progress/StatisticsManager.h"
#include "screens/GameScreen.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopEquippedItems.h"
#include "shop/ShopManager.h"
#include "ui/UiManager.h"

namespace {
constexpr float kNonStopShotInterval = 0.2f;
constexpr float kLoseStepWait = 0.05f;
constexpr float kResultDelay = 0.5f;

// The cannon template of a skin (the equipped one when `equipped`): the shop resolves the key,
// or else the type's default item, to a cannon skin whose item template is the cannon.
bool TryGetCannonTemplate(const std::string& key, bool equipped, TemplateRef& out) {
    std::string itemKey = key;
    if (equipped)
        if (StatisticsManager* stats = StatisticsManager::InstanceIfExist())
            stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, itemKey);
    ShopManager* shop = ShopManager::Instance();
    ShopItemBase* item = nullptr;
    if (!shop || !shop->TryGetCurrentOrDefaultShopItem(itemKey, ItemType::PlayerSkin, item)) return false;
    auto* skin = dynamic_cast<PlayerSkinShopItem*>(item);
    if (!skin || skin->ItemTemplate().IsEmpty()) return false;
    out = skin->ItemTemplate();
    return true;
}

// Reports go out only when the analytics facade runs (not in bare level runs and tests).
bool Reporting() { return AnalyticsManager::InstanceIfExist() != nullptr; }
}  // namespace

int Level::ProgressOf(CubeType type) {
    switch (type) {
        case CubeType::Small: return 1;
        case CubeType::Medium: return 3;
        case CubeType::Large: return 7;
        case CubeType::Extra: return 15;
        case CubeType::None: return 1;  // a block that never splits is its own split tree
    }
    return 1;
}

// ---- lifecycle ---------------------------------------------------------------------------

void Level::OnEnable() {
    GameScreen::OnBeginDragPosition.Subscribe(this, &Level::GameScreenOnOnBeginDragPosition);
    GameScreen::OnEndDragPosition.Subscribe(this, &Level::GameScreenOnOnEndDragPosition);
    GameScreen::OnPositionChange.Subscribe(this, &Level::GameScreenOnOnPositionChange);
    CannonAmmo::OnAmmoAmount.Subscribe(this, &Level::CannonAmmo_OnAmmoAmount);
    ShopEquippedItems::OnItemEquipped().Subscribe(
        [this](ItemType type, const std::string& key) { ShopEquippedItemsOnOnItemEquipped(type, key); }, this);
    CubeObject::OnSpawn.Subscribe(this, &Level::CubeObject_OnSpawn);
    CubeObject::OnDestroyCube.Subscribe(this, &Level::CubeObjectOnDestroyCube);
    TurtleEnemy::OnDestroyEnemy.Subscribe(this, &Level::TurtleEnemy_OnDestroyEnemy);
    DeathLine::OnDeath.Subscribe(this, &Level::DeathLine_OnDeath);
    Coin::OnCollected.Subscribe(this, &Level::Coin_OnCollected);
}

void Level::OnDisable() {
    GameScreen::OnBeginDragPosition.Unsubscribe(this);
    GameScreen::OnEndDragPosition.Unsubscribe(this);
    GameScreen::OnPositionChange.Unsubscribe(this);
    CannonAmmo::OnAmmoAmount.Unsubscribe(this);
    ShopEquippedItems::OnItemEquipped().Unsubscribe(this);
    CubeObject::OnSpawn.Unsubscribe(this);
    CubeObject::OnDestroyCube.Unsubscribe(this);
    TurtleEnemy::OnDestroyEnemy.Unsubscribe(this);
    DeathLine::OnDeath.Unsubscribe(this);
    Coin::OnCollected.Unsubscribe(this);
    // Routines stop with the component; their handles must not look alive.
    shotRoutine = {};
    nonStopRoutine = {};
    if (inputBlocked) SetScreenInput(true);
}

void Level::OnDestroy() {
    // Nothing the level made may touch the next level: every ball (stored or in flight) and
    // every announcer goes with it.
    if (cannonBallPool) cannonBallPool->DestroyAll();
    if (fireBallPool) fireBallPool->DestroyAll();
    if (announcerObjectPool) announcerObjectPool->DestroyAll();
    if (contactEffectPool) contactEffectPool->DestroyAll();
    cannonBallPool.reset();
    fireBallPool.reset();
    announcerObjectPool.reset();
    contactEffectPool.reset();
    if (moveSequence) moveSequence.Kill();
}

// ---- initialisation ----------------------------------------------------------------------

void Level::Initialize() {
    GameSettings* settings = GameSettings::Instance();

    Camera* camera = nullptr;
    if (GameManager* gm = GameManager::InstanceIfExist()) camera = gm->GameCamera();
    if (!camera) camera = Camera::Main();
    if (camera) camera->fieldOfView = overrideCameraFOV ? cameraFOV : DefaultCameraFOV;

    CreateCannon(false);

    cannonBallCount = settings->CannonShotsCount();
    SetCurrentCannonBallCount(cannonBallCount);
    scrollTime = settings->ScrollTime();
    isEnableCannonRotate = settings->IsEnableCannonRotate();

    if (settings->VfxScroll()) {
        if (GameObject* fx = Instantiate(settings->VfxScroll(), GetTransform()))
            moveFx = Ref<ParticleSystem>(fx->GetComponentInChildren<ParticleSystem>(true));
    }

    Transform* poolParent = GetTransform()->Parent();
    cannonBallPool = std::make_unique<CannonBallPool>(settings->CannonBall(), poolParent);
    fireBallPool = std::make_unique<CannonBallPool>(settings->FireBall(), poolParent);
    announcerObjectPool = std::make_unique<UiAnnouncerPool>(settings->AnnouncerTemplate(), poolParent);
    if (settings->FxCollisionWithBlocks())
        contactEffectPool = std::make_unique<EffectPool>(settings->FxCollisionWithBlocks(), poolParent);
    cannonBalls.reserve(64);

    comboSystem = std::make_unique<ComboSystem>();
    comboSystem->OnValueChange.Subscribe([this](int previous, int current) {
        if (current > previous) deadTime_ = 0;  // a block or turtle was hit
        OnScoreChange.Raise(previous, current);
    });

    for (const Ref<CubeObject>& cube : cubeObjects)
        if (CubeObject* c = cube.Get()) totalProgress += ProgressOf(c->GetCubeType());
    totalProgress += static_cast<int>(turtleEnemies.size());
    if (totalProgress == 0) Log::Warning(GetGameObject()->Name() + ": the level has no blocks and no turtles");
    zeroTotalWarned = totalProgress == 0;

    if (Trace::Enabled())
        TraceEvent("level_created")
            .Field("name", GetGameObject()->Name())
            .Field("number", AnalyticsManager::ReportedLevelNumber())
            .Field("total", totalProgress)
            .Field("non_stop", isNonStop);
}

bool Level::CreateCannon(bool showBallCount) {
    TemplateRef cannonTemplate;
    if (!TryGetCannonTemplate("", true, cannonTemplate)) {
        Log::Error("No cannon skin in the shop catalogue: the level has no cannon");
        return false;
    }
    Transform* spawn = cannonSpawnTransform.Get();
    if (!spawn) spawn = GetTransform();
    GameObject* instance = Instantiate(cannonTemplate, spawn);
    if (!instance) return false;
    Cannon* created = instance->GetComponent<Cannon>();
    if (!created) {
        Log::Error("Cannon template \"" + cannonTemplate.name + "\" has no Cannon");
        Destroy(instance);
        return false;
    }
    cannon = Ref<Cannon>(created);
    created->Initialize();
    if (showBallCount) created->UpdateBallCount(currentCannonBallCount);
    return true;
}

// ---- properties --------------------------------------------------------------------------

void Level::SetCurrentProgress(int value) {
    currentProgress = value;
    float fraction = 0;
    if (totalProgress != 0) {
        fraction = static_cast<float>(value) / static_cast<float>(totalProgress);
    } else if (!zeroTotalWarned) {
        zeroTotalWarned = true;
        Log::Warning(GetGameObject()->Name() + ": total progress is 0; progress reads 0");
    }
    if (Trace::Enabled()) TraceEvent("progress").Field("current", value).Field("total", totalProgress);
    OnProgressChange.Raise(fraction);
    CheckProgress();
}

void Level::SetCurrentCannonBallCount(int value) {
    currentCannonBallCount = value;
    if (Cannon* c = cannon.Get()) c->UpdateBallCount(value);
}

int Level::RewardedCoinsOnLevel() const {
    GameSettings* settings = GameSettings::Instance();
    return settings->RewardCoinsOnLevel() + collectedCoins * settings->CoinCollectValue();
}

bool Level::IsBusy() const {
    RoutineScheduler* routines = RoutineScheduler::Current();
    bool shooting = routines && shotRoutine && routines->IsRunning(shotRoutine);
    return shooting || isNeedTurn.Value();
}

// ---- dead-attempt watchdog ---------------------------------------------------------------

// Counts game time while balls are being fired or awaited (a burst, its step, a non-stop
// drag); a returned ball or a hit starts the count again, idle time only pauses it.
void Level::Update() {
    if (resultDecided) return;
    int64_t returns = CannonBall::ReturnCount();
    if (returns != watchedReturns_) {
        watchedReturns_ = returns;
        deadTime_ = 0;
    }
    if (!IsBusy() && !nonStopRoutine) return;
    deadTime_ += Time::DeltaTime();
    if (deadTime_ < DeadAttemptSeconds) return;
    Log::Warning("Level " + GetGameObject()->Name() + ": no ball returned and nothing was hit for " +
                 std::to_string(static_cast<int>(DeadAttemptSeconds)) + " s of play; the attempt is lost");
    if (Trace::Enabled()) TraceEvent("dead_attempt").Field("seconds", deadTime_);
    // As if the contents had reached the death line: the loss, and every ball in flight back.
    DeathLine::OnDeath.Raise();
    Lose();
}

// ---- physics step ------------------------------------------------------------------------

void Level::CustomFixedUpdate(float deltaTime) {
    if (!isNonStop) return;
    if (Transform* blocks = blocksTransform.Get())
        blocks->SetPosition(blocks->Position() + Vector3(0, 0, -speed * deltaTime));
}

// ---- input -------------------------------------------------------------------------------

void Level::GameScreenOnOnBeginDragPosition(Vector3 position) {
    if (Trace::Enabled()) TraceEvent("drag_begin").Field("x", position.x).Field("y", position.y);
    if (resultDecided) return;
    if (!isStarted) {
        isStarted = true;
        ReportLevelStart();
    }
    Cannon* c = cannon.Get();
    if (!c) return;
    c->ClearTrajectory(position);  // a second begin without an end must not stack dots
    c->CreateTrajectory(position);
    dragging = true;
    if (isNonStop) {
        StopNonStopRoutine();
        nonStopRoutine = StartRoutine(NonStopRoutine());
    }
}

void Level::GameScreenOnOnPositionChange(Vector3 position) {
    if (resultDecided) return;
    if (Cannon* c = cannon.Get()) c->UpdateTrajectory(position);
}

void Level::GameScreenOnOnEndDragPosition(Vector3 position) {
    if (Trace::Enabled()) TraceEvent("drag_end").Field("x", position.x).Field("y", position.y);
    if (resultDecided) return;
    Cannon* c = cannon.Get();
    if (!c) return;
    c->ClearTrajectory(position);
    dragging = false;
    if (shotRoutine && RoutineScheduler::Current()->IsRunning(shotRoutine)) return;
    if (isNonStop) {
        StopNonStopRoutine();
    } else {
        shotRoutine = StartRoutine(ShotRoutine());
    }
}

void Level::SetScreenInput(bool enabled) {
    inputBlocked = !enabled;
    if (UiManager* ui = UiManager::InstanceIfExist()) ui->SetInput(enabled, this);
}

// ---- firing ------------------------------------------------------------------------------

void Level::CreateBall() {
    Cannon* c = cannon.Get();
    if (!c) return;
    c->Shot();
    int taken = fireBallCount--;
    CannonBallPool* pool = taken > 0 ? fireBallPool.get() : cannonBallPool.get();
    CannonBall* ball = pool ? pool->Rent() : nullptr;
    if (!ball) return;  // no ball template: the pool has said so once
    Transform* spawner = c->BallSpawner();
    Transform* root = c->RootTransform();
    Vector3 origin = spawner ? spawner->Position() : c->GetTransform()->Position();
    Vector3 direction = root ? -root->Right() : Vec3::Forward;
    ball->GetTransform()->SetPositionAndRotation(origin, Quat::Identity);
    ball->contactEffects = contactEffectPool.get();
    ball->Play(direction, comboSystem.get());
    if (Trace::Enabled())
        TraceEvent("shot")
            .Field("ball", ball->Id())
            .Field("kind", ball->KindName())
            .Field("position", origin)
            .Field("direction", direction);
    if (!isNonStop) cannonBalls.push_back(Ref<CannonBall>(ball));
}

Routine Level::ShotRoutine() {
    GameSettings* settings = GameSettings::Instance();
    if (!isEnableCannonRotate) SetScreenInput(false);
    while (currentCannonBallCount > 0) {
        CreateBall();
        SetCurrentCannonBallCount(currentCannonBallCount - 1);
        co_await WaitForSeconds(settings->TimeBetweenShot());
    }
    co_await WaitWhile([this] {
        for (const Ref<CannonBall>& ball : cannonBalls)
            if (CannonBall* b = ball.Get(); b && b->GetGameObject()->ActiveInHierarchy()) return true;
        return false;
    });

    cannonBalls.clear();
    SetCurrentCannonBallCount(cannonBallCount);
    SetIsNeedTurn(true);
    for (const Ref<TurtleEnemy>& turtle : turtleEnemies)
        if (TurtleEnemy* t = turtle.Get()) t->PlayWalk();
    if (Transform* blocks = blocksTransform.Get()) {
        if (moveSequence) moveSequence.Kill();
        moveSequence = Tweens::CreateSequence();
        moveSequence.Append(Tweens::MoveZ(blocks, blocks->Position().z - speed, scrollTime));
    }
    if (ParticleSystem* fx = moveFx.Get()) fx->Play();
    if (Trace::Enabled()) TraceEvent("turn_step").Field("speed", speed).Field("duration", scrollTime);
    co_await WaitForSeconds(scrollTime);

    for (const Ref<TurtleEnemy>& turtle : turtleEnemies)
        if (TurtleEnemy* t = turtle.Get()) t->StopWalk();
    SetIsNeedTurn(false);
    if (ParticleSystem* fx = moveFx.Get()) fx->Stop();
    if (!isEnableCannonRotate) SetScreenInput(true);

    int cost = settings->FireBallCost();
    fireBallCount = cost > 0 ? comboSystem->ComboValue() / cost : 0;
    comboSystem->Reset();
    shotRoutine = {};
}

Routine Level::NonStopRoutine() {
    while (true) {
        CreateBall();
        co_await WaitForSeconds(kNonStopShotInterval);
    }
}

void Level::StopShotRoutine() {
    if (!shotRoutine) return;
    StopRoutine(shotRoutine);
    shotRoutine = {};
    if (isNeedTurn.Value()) {  // stopped during the step: leave no walk or effect running
        for (const Ref<TurtleEnemy>& turtle : turtleEnemies)
            if (TurtleEnemy* t = turtle.Get()) t->StopWalk();
        SetIsNeedTurn(false);
        if (ParticleSystem* fx = moveFx.Get()) fx->Stop();
    }
    SetScreenInput(true);
}

void Level::StopNonStopRoutine() {
    if (!nonStopRoutine) return;
    StopRoutine(nonStopRoutine);
    nonStopRoutine = {};
}

// ---- progress and result -----------------------------------------------------------------

void Level::CheckProgress() {
    if (currentProgress != totalProgress || resultDecided) return;
    ReportLevelComplete();
    DecideResult(true);
    StartRoutine(WinRoutine());
}

void Level::DecideResult(bool win) {
    resultDecided = true;
    StopNonStopRoutine();
    if (dragging)
        if (Cannon* c = cannon.Get()) c->ClearTrajectory(Vector3(0));
    dragging = false;
    OnResultDecided.Raise(this, win);
}

void Level::Win() {
    if (resultDecided) return;
    DecideResult(true);
    StartRoutine(WinRoutine());
}

Routine Level::WinRoutine() {
    StopShotRoutine();
    co_await WaitForSeconds(kResultDelay);
    if (Trace::Enabled()) TraceEvent("result").Field("win", true).Field("coins", RewardedCoinsOnLevel());
    OnLevelResult.Raise(true);
}

void Level::Lose() { DeathLine_OnDeath(); }

void Level::DeathLine_OnDeath() {
    if (isLevelLose || resultDecided) return;
    ReportLevelFail();
    isLevelLose = true;
    DecideResult(false);
    StartRoutine(LoseRoutine());
}

Routine Level::LoseRoutine() {
    StopShotRoutine();
    // Walk copies: shattering changes the lists, and entries may already be gone.
    loseCubes = cubeObjects;
    std::stable_sort(loseCubes.begin(), loseCubes.end(), [](const Ref<CubeObject>& a, const Ref<CubeObject>& b) {
        float za = a ? a->GetTransform()->Position().z : 0;
        float zb = b ? b->GetTransform()->Position().z : 0;
        return za < zb;
    });
    loseTurtles = turtleEnemies;
    for (const Ref<CubeObject>& cube : loseCubes) {
        CubeObject* c = cube.Get();
        if (!c || c->GetGameObject()->IsDestroying()) continue;
        c->LoseHit();
        co_await WaitForSeconds(kLoseStepWait);
    }
    for (const Ref<TurtleEnemy>& turtle : loseTurtles) {
        TurtleEnemy* t = turtle.Get();
        if (!t || t->GetGameObject()->IsDestroying()) continue;
        t->LoseHit();
        co_await WaitForSeconds(kLoseStepWait);
    }
    co_await WaitForSeconds(kResultDelay);
    if (Trace::Enabled()) TraceEvent("result").Field("win", false);
    OnLevelResult.Raise(false);
}

// ---- contents ----------------------------------------------------------------------------

void Level::CubeObject_OnSpawn(CubeObject* cubeObject) { cubeObjects.push_back(Ref<CubeObject>(cubeObject)); }

void Level::CubeObjectOnDestroyCube(CubeObject* cubeObject) {
    CreateAnnouncer(UiAnnouncerType::Block, cubeObject->GetTransform()->Position());
    for (size_t i = 0; i < cubeObjects.size(); ++i) {
        if (cubeObjects[i].Get() == cubeObject) {
            cubeObjects.erase(cubeObjects.begin() + static_cast<long>(i));
            break;
        }
    }
    SetCurrentProgress(currentProgress + 1);
}

void Level::TurtleEnemy_OnDestroyEnemy(TurtleEnemy* turtleEnemy) {
    CreateAnnouncer(UiAnnouncerType::Block, turtleEnemy->GetTransform()->Position());
    for (size_t i = 0; i < turtleEnemies.size(); ++i) {
        if (turtleEnemies[i].Get() == turtleEnemy) {
            turtleEnemies.erase(turtleEnemies.begin() + static_cast<long>(i));
            break;
        }
    }
    Destroy(turtleEnemy->GetGameObject());
    SetCurrentProgress(currentProgress + 1);
}

void Level::CannonAmmo_OnAmmoAmount(Vector3 position) {
    CreateAnnouncer(UiAnnouncerType::Ammo, position);
    cannonBallCount += 1;
}

void Level::Coin_OnCollected(Vector3 position) {
    CreateAnnouncer(UiAnnouncerType::Coin, position);
    collectedCoins += 1;
}

void Level::CreateAnnouncer(UiAnnouncerType type, const Vector3& position) {
    if (!announcerObjectPool) return;
    UiAnnouncer* announcer = announcerObjectPool->Rent();
    if (!announcer) return;
    announcer->Initialize(type);
    announcer->GetTransform()->SetPosition(position);
    Sequence animation = announcer->PlayAnimation();
    // The animation dies with its announcer, and every announcer dies with the level, so both
    // pointers are alive whenever it completes.
    UiAnnouncerPool* pool = announcerObjectPool.get();
    animation.AppendCallback([announcer, pool] { pool->Return(announcer); });
    animation.Play();
}

// ---- skins -------------------------------------------------------------------------------

void Level::ShopEquippedItemsOnOnItemEquipped(ItemType itemType, std::string itemKey) {
    if (itemType != ItemType::PlayerSkin) return;
    TemplateRef cannonTemplate;
    if (!TryGetCannonTemplate(itemKey, false, cannonTemplate)) return;
    if (Cannon* old = cannon.Get()) Destroy(old->GetGameObject());
    cannon.Reset();
    CreateCannon(true);
}

// ---- reports -----------------------------------------------------------------------------

// Every report names the level being played, numbered from 1, before anything changes it.
void Level::ReportLevelStart() {
    if (!Reporting()) return;
    int n = AnalyticsManager::ReportedLevelNumber();
    AnalyticsManager::Instance()->SendGAProgressionEvent(GAProgressionStatus::Start, AnalyticsManager::LevelName(n));
    AnalyticsManager::StandardLevelStart(n);
}

void Level::ReportLevelComplete() {
    if (!Reporting()) return;
    int n = AnalyticsManager::ReportedLevelNumber();
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    analytics->SendEvent(AnalyticKeys::LevelComplete, n);
    analytics->SendFBEvent(AnalyticKeys::LevelComplete, AnalyticsManager::ValueParams(n));
    analytics->SendGAProgressionEvent(GAProgressionStatus::Complete, AnalyticsManager::LevelName(n));
    AnalyticsManager::StandardLevelComplete(n);
}

void Level::ReportLevelFail() {
    if (!Reporting()) return;
    int n = AnalyticsManager::ReportedLevelNumber();
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    analytics->SendEvent(AnalyticKeys::LevelLose, n);
    analytics->SendFBEvent(AnalyticKeys::LevelLose, AnalyticsManager::ValueParams(n));
    analytics->SendGAProgressionEvent(GAProgressionStatus::Fail, AnalyticsManager::LevelName(n));
    AnalyticsManager::StandardLevelFail(n);
}
