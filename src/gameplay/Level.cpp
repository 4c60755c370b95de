#include "gameplay/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analytics/AnalyticKeys.h"
#include "analytics/AnalyticsManager.h"
#include "core/GameManager.h"
#include "core/GameSettings.h"
#include "gameplay/Cannon.h"
#include "gameplay/CannonAmmo.h"
#include "gameplay/CannonBall.h"
#include "gameplay/Coin.h"
#include "gameplay/CubeObject.h"
#include "gameplay/CubeSpawnManager.h"
#include "gameplay/DeathLine.h"
#include "gameplay/LevelFraming.h"
#include "gameplay/PlayInput.h"
#include "gameplay/CameraFOVUdapter.h"
#include "gameplay/TurtleEnemy.h"
#include "gameplay/UiAnnouncer.h"
#include "destruction/MeshDestroy.h"
#include "destruction/ObjectDisappearance.h"
#include "platform/tween/Tween.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/physics/Collider.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/render/Font.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/RenderModule.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopEquippedItems.h"
#include "shop/ShopManager.h"

namespace {
constexpr float kNonStopShotInterval = 0.2f;
constexpr float kLoseStepWait = 0.05f;
constexpr float kResultDelay = 0.5f;
constexpr float kDefaultTilt = 62;  // the game camera's tilt in content/scenes/main.json
constexpr int kPrewarmedAnnouncers = 8;
constexpr int kPrewarmedDestroyEffects = 12;
// A non-stop cannon fires every kNonStopShotInterval while the finger is down, whatever the
// burst: the shipped levels have up to 12 balls out at once.
constexpr int kPrewarmedNonStopBalls = 16;
// Tweens alive at once in the busiest levels: a shrink per flying piece, the blocks' hit and
// blink sequences, announcers and the game screen's animations.
constexpr int kPrewarmedTweens = 768;

// The cannon template of a skin (the equipped one when `equipped`): the shop resolves the key,
// or else the type's default item, to a cannon skin whose item template is the cannon.
bool TryGetCannonTemplate(const std::string& key, bool equipped, TemplateRef& out) {
    std::string itemKey = key;
    // Without a StatisticsManager the key passed in goes to the shop unchanged.
    if (equipped)
        if (StatisticsManager* stats = StatisticsManager::InstanceIfExist())
            stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, itemKey);
    ShopManager* shop = ShopManager::Instance();
    ShopItemBase* item = nullptr;
    if (!shop || !shop->TryGetCurrentOrDefaultShopItem(itemKey, ItemType::PlayerSkin, item)) return false;
    auto* skin = dynamic_cast<PlayerSkinShopItem*>(item);
    // The cast gives null for an item of another type, so a wrong catalogue entry counts as no
    // cannon. The out parameter is written only on success.
    if (!skin || skin->ItemTemplate().IsEmpty()) return false;
    out = skin->ItemTemplate();
    return true;
}

// Pixels with one decimal, for the trace's rectangles.
std::string Num(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
    return buffer;
}

// Reports go out only when the analytics facade runs (not in bare level runs and tests).
bool Reporting() { return AnalyticsManager::InstanceIfExist() != nullptr; }
}  // namespace

int Level::ProgressOf(CubeType type) {
    switch (type) {
        case CubeType::Small:
            return 1;
        case CubeType::Medium:
            return 3;
        case CubeType::Large:
            return 7;
        case CubeType::Extra:
            return 15;
        case CubeType::None:
            return 1;  // a block that never splits is its own split tree
    }
    return 1;
}

// ---- lifecycle ---------------------------------------------------------------------------

void Level::OnEnable() {
    PlayInput::OnBeginDragPosition.Subscribe(this, &Level::GameScreenOnOnBeginDragPosition);
    PlayInput::OnEndDragPosition.Subscribe(this, &Level::GameScreenOnOnEndDragPosition);
    PlayInput::OnPositionChange.Subscribe(this, &Level::GameScreenOnOnPositionChange);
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
    PlayInput::OnBeginDragPosition.Unsubscribe(this);
    PlayInput::OnEndDragPosition.Unsubscribe(this);
    PlayInput::OnPositionChange.Unsubscribe(this);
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
    if (destroyEffectPool) destroyEffectPool->DestroyAll();
    if (CubeObject::destroyEffects == destroyEffectPool.get()) CubeObject::destroyEffects = nullptr;
    destroyEffectPool.reset();
    if (coinEffectPool) coinEffectPool->DestroyAll();
    if (Coin::collectEffects == coinEffectPool.get()) Coin::collectEffects = nullptr;
    coinEffectPool.reset();
    if (ammoEffectPool) ammoEffectPool->DestroyAll();
    if (CannonAmmo::collectEffects == ammoEffectPool.get()) CannonAmmo::collectEffects = nullptr;
    ammoEffectPool.reset();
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
    if (camera) FrameCamera(camera);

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
    PrewarmPools();

    comboSystem = std::make_unique<ComboSystem>();
    comboSystem->OnValueChange.Subscribe([this](int previous, int current) {
        comboQuiet = 0;
        if (current > previous) deadTime_ = 0;  // a block or turtle was hit
        OnScoreChange.Raise(previous, current);
    });

    for (const Ref<CubeObject>& cube : cubeObjects)
        if (CubeObject* c = cube.Get()) totalProgress += ProgressOf(c->GetCubeType());
    totalProgress += static_cast<int>(turtleEnemies.size());
    if (totalProgress == 0) Log::Warning(GetGameObject()->Name() + ": the level has no blocks and no turtles");
    zeroTotalWarned = totalProgress == 0;

    TraceLevelCreated(camera);
}

std::vector<Vector3> Level::ArenaFloorCorners() const {
    std::vector<Vector3> corners;
    BoxCollider* box = arenaCollider.Get();
    if (!box) return corners;
    Transform* t = box->GetTransform();
    Vector3 half = box->Size() * 0.5f;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            Vector3 p = t->TransformPoint(Vector3(sx * half.x, 0, sz * half.z));
            corners.push_back(Vector3(p.x, floorHeight, p.z));
        }
    return corners;
}

// The camera keeps its tilt and frames the arena's floor, the tops of its walls and the cannon
// inside the part of the screen the game screen leaves free. The field of view widens on screens
// narrower than 9:16 (the same side view as there) and never goes below the level's own.
void Level::FrameCamera(Camera* camera) {
    framedWidth_ = Screen::Width();
    framedHeight_ = Screen::Height();
    framedSafeArea_ = Screen::SafeArea();
    reframePending_ = false;
    float fov = overrideCameraFOV ? cameraFOV : DefaultCameraFOV;
    std::vector<Vector3> points = ArenaFloorCorners();
    if (points.empty()) {
        camera->fieldOfView = fov;
        return;
    }
    // The aim reads the finger on a screen that looks down the level toward +z; a camera turned
    // some other way (a content fault) is turned back to the game's own tilt before it is framed.
    Vector3 forward = camera->GetTransform()->Forward();
    if (!(forward.y < -0.1f && forward.z > 0.1f)) {
        Log::Warning("The game camera does not look down the level toward +z: it is turned to look down it at " +
                     std::to_string(static_cast<int>(kDefaultTilt)) + " degrees");
        camera->GetTransform()->SetRotation(Quat::Euler(kDefaultTilt, 0, 0));
    }
    float xmin = INFINITY, xmax = -INFINITY, zmin = INFINITY, zmax = -INFINITY;
    for (const Vector3& p : points) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
    }
    // Wall corners count where they border the arena: a wall that runs on past it is cut there.
    if (Transform* walls = wallsTransform.Get())
        for (Transform* w : walls->Children()) {
            auto* box = w->GetGameObject()->GetComponent<BoxCollider>();
            if (!box) continue;
            Vector3 half = box->Size() * 0.5f;
            for (int i = 0; i < 8; ++i) {
                Vector3 p = w->TransformPoint(
                    Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z));
                p.x = Mathf::Clamp(p.x, xmin - 0.5f, xmax + 0.5f);
                p.z = Mathf::Clamp(p.z, zmin - 0.5f, zmax + 0.5f);
                p.y = std::max(p.y, floorHeight);
                points.push_back(p);
            }
        }
    if (Transform* spawn = cannonSpawnTransform.Get()) points.push_back(spawn->Position());
    float aspect = camera->Aspect();
    // The game camera's field-of-view adapter names the reference shape.
    Vector2 reference(1280, 720);
    if (auto* adapter = camera->GetComponent<CameraFOVUdapter>()) reference = adapter->defaultResolution;
    float framed = LevelFraming::AdaptedFov(DefaultCameraFOV, aspect, fov, reference);
    if (!LevelFraming::Fit(*camera, points, PlayInput::Area().free, framed)) camera->fieldOfView = fov;
}

void Level::ReframeOnScreenChange() {
    const Rect safe = Screen::SafeArea();
    if (Screen::Width() == framedWidth_ && Screen::Height() == framedHeight_ && safe.x == framedSafeArea_.x &&
        safe.y == framedSafeArea_.y && safe.width == framedSafeArea_.width && safe.height == framedSafeArea_.height)
        return;
    if (!reframePending_) {  // the top bar moves with the screens' layout, which runs after this
        reframePending_ = true;
        return;
    }
    Camera* camera = nullptr;
    if (GameManager* gm = GameManager::InstanceIfExist()) camera = gm->GameCamera();
    if (!camera) camera = Camera::Main();
    if (!camera) return;
    FrameCamera(camera);
    if (Cannon* c = cannon.Get()) c->UpdateScreenPosition();
    if (!Trace::Enabled()) return;
    TraceEvent event("level_reframed");
    event.Field("name", GetGameObject()->Name());
    TraceFraming(event, camera);
}

void Level::TraceLevelCreated(Camera* camera) {
    if (!Trace::Enabled()) return;
    TraceEvent event("level_created");
    event.Field("name", GetGameObject()->Name())
        .Field("number", AnalyticsManager::ReportedLevelNumber())
        .Field("total", totalProgress)
        .Field("non_stop", isNonStop);
    if (camera) TraceFraming(event, camera);
}

// The arena's floor and the cannon as drawn, and the top bar's edge, in pixels.
void Level::TraceFraming(TraceEvent& event, Camera* camera) {
    std::vector<Vector3> corners = ArenaFloorCorners();
    if (!corners.empty()) {
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const Vector3& c : corners) {
            Vector3 s = camera->WorldToScreenPoint(c);
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
        event.RawField("arena_px", "[" + Num(x0) + "," + Num(y0) + "," + Num(x1) + "," + Num(y1) + "]");
    }
    Cannon* c = cannon.Get();
    Transform* root = c ? (c->RootTransform() ? c->RootTransform() : c->GetTransform()) : nullptr;
    if (root) {
        Vector3 s = camera->WorldToScreenPoint(root->Position());
        event.RawField("cannon_px", "[" + Num(s.x) + "," + Num(s.y) + "]");
    }
    event.Field("hud_bottom_px", PlayInput::Area().hudBottom);
    event.Field("fov", camera->fieldOfView);
}

// What play makes per shot, contact, split and announcement is made here, so that play
// allocates nothing: a burst's balls of either kind (an ammo pickup adds one), the contact
// sparks, the announcers and every half the level's blocks can split into.
void Level::PrewarmPools() {
    std::vector<CannonAmmo*> ammo;
    GetGameObject()->GetComponentsInChildren<CannonAmmo>(ammo, true);
    int balls = cannonBallCount + static_cast<int>(ammo.size());
    if (isNonStop) balls = std::max(balls, kPrewarmedNonStopBalls);
    if (cannonBallPool) cannonBallPool->Prewarm(balls);
    if (fireBallPool) fireBallPool->Prewarm(balls);
    if (contactEffectPool) contactEffectPool->Prewarm(contactEffectPool->maxInstances);
    if (announcerObjectPool) announcerObjectPool->Prewarm(kPrewarmedAnnouncers);
    int count[5] = {0, 0, 0, 0, 0};  // by CubeType: None, Small, Medium, Large, Extra
    TemplateRef destroyFx;
    for (const Ref<CubeObject>& cube : cubeObjects)
        if (CubeObject* c = cube.Get()) {
            ++count[std::clamp(static_cast<int>(c->GetCubeType()), 0, 4)];
            if (!destroyFx) destroyFx = c->destroyFX;
        }
    if (destroyFx) {
        destroyEffectPool = std::make_unique<EffectPool>(destroyFx, GetTransform()->Parent());
        destroyEffectPool->Prewarm(kPrewarmedDestroyEffects);
        CubeObject::destroyEffects = destroyEffectPool.get();
    }
    // The pickups' collect effects, one ready per pickup (a burst collects several at once).
    std::vector<Coin*> coins;
    GetGameObject()->GetComponentsInChildren<Coin>(coins, true);
    const GameSettings* settings = GameSettings::Instance();
    if (!coins.empty() && settings->FXCoinCollect()) {
        coinEffectPool = std::make_unique<EffectPool>(settings->FXCoinCollect(), GetTransform()->Parent());
        coinEffectPool->Prewarm(std::min(static_cast<int>(coins.size()), coinEffectPool->maxInstances));
        Coin::collectEffects = coinEffectPool.get();
    }
    if (!ammo.empty() && settings->FXAmmoCollect()) {
        ammoEffectPool = std::make_unique<EffectPool>(settings->FXAmmoCollect(), GetTransform()->Parent());
        ammoEffectPool->Prewarm(std::min(static_cast<int>(ammo.size()), ammoEffectPool->maxInstances));
        CannonAmmo::collectEffects = ammoEffectPool.get();
    }
    const int large = 2 * count[4];
    const int medium = 2 * count[3] + 2 * large;
    const int small = 2 * count[2] + 2 * medium;
    if (CubeSpawnManager* spawner = CubeSpawnManager::InstanceIfExist()) spawner->Prewarm(small, medium, large);
    cubeObjects.reserve(cubeObjects.size() + small + medium + large);
    ObjectDisappearance::Warm();
    // The glyphs labels in play may show (health numbers, the cannon's count, announcers, the
    // level's texts), baked now rather than at first sight: printable ASCII, the middle dot of
    // the content's texts and the endless cannon's infinity, once per run.
    for (bool bold : {false, true})
        if (Font* font = Font::Default(bold)) {
            for (uint32_t glyph = 32; glyph < 127; ++glyph) font->GetGlyph(glyph);
            for (uint32_t glyph : {0xB7u, 0x221Eu}) font->GetGlyph(glyph);
        }
    // Turtles come into view in play: their skinned meshes are baked once now.
    if (RenderModule* render = RenderModule::Current()) {
        std::vector<SkinnedMeshRenderer*> skins;
        GetGameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(skins, true);
        for (SkinnedMeshRenderer* skin : skins) render->PrepareSkin(*skin);
    }
    // Destroy and collect effects and destruction containers go under the parent of the block
    // or pickup they come from: room for them there.
    const int extraChildren =
        kPrewarmedDestroyEffects + ObjectDisappearance::WarmContainers + static_cast<int>(coins.size() + ammo.size());
    auto makeRoomUnder = [extraChildren](Transform* t) {
        if (Transform* parent = t ? t->Parent() : nullptr)
            if (parent->Children().capacity() < size_t(parent->ChildCount() + extraChildren))
                parent->ReserveChildren(parent->ChildCount() + extraChildren);
    };
    for (const Ref<CubeObject>& cube : cubeObjects)
        if (CubeObject* c = cube.Get()) makeRoomUnder(c->GetTransform());
    for (Coin* coin : coins) makeRoomUnder(coin->GetTransform());
    for (CannonAmmo* pickup : ammo) makeRoomUnder(pickup->GetTransform());
    Tweens::Prewarm(kPrewarmedTweens, MeshDestroy::MaxFragments);
    turtleEnemies.reserve(turtleEnemies.size() + 8);
    loseCubes.reserve(cubeObjects.capacity());
    loseTurtles.reserve(turtleEnemies.capacity());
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
    if (showBallCount) ShowBallCount();
    return true;
}

// ---- properties --------------------------------------------------------------------------

void Level::SetCurrentProgress(int value) {
    currentProgress = value;
    float fraction = 0;
    // An empty level has no meaningful fraction, so it reads 0 instead of dividing by zero.
    // Otherwise 2 of 5 gives 0.4.
    if (totalProgress != 0) {
        fraction = static_cast<float>(value) / static_cast<float>(totalProgress);
    } else if (!zeroTotalWarned) {
        zeroTotalWarned = true;
        Log::Warning(GetGameObject()->Name() + ": total progress is 0; progress reads 0");
    }
    if (Trace::Enabled()) TraceEvent("progress").Field("current", value).Field("total", totalProgress);
    // Listeners get the new fraction before CheckProgress can decide the win, so a full bar is
    // announced first.
    OnProgressChange.Raise(fraction);
    CheckProgress();
}

void Level::SetCurrentCannonBallCount(int value) {
    currentCannonBallCount = value;
    ShowBallCount();
}

void Level::ShowBallCount() {
    Cannon* c = cannon.Get();
    if (!c) return;
    if (isNonStop)
        c->UpdateBallLabel(EndlessBallLabel);
    else
        c->UpdateBallCount(currentCannonBallCount);
}

// Base reward plus the coins picked up: with a base of 10 and 3 coins worth 5 each, the result is
// 25.
int Level::RewardedCoinsOnLevel() const {
    GameSettings* settings = GameSettings::Instance();
    return settings->RewardCoinsOnLevel() + collectedCoins * settings->CoinCollectValue();
}

// The shot routine spans the burst, the flight of the balls and the step. The turn flag is tested
// too, so a step counts as busy even with no scheduler to ask.
bool Level::IsBusy() const {
    RoutineScheduler* routines = RoutineScheduler::Current();
    bool shooting = routines && shotRoutine && routines->IsRunning(shotRoutine);
    return shooting || isNeedTurn.Value();
}

// ---- dead-attempt watchdog ---------------------------------------------------------------

// Counts game time while balls are being fired or awaited (a burst, its step, a non-stop
// drag); a returned ball or a hit starts the count again, idle time only pauses it.
void Level::Update() {
    ReframeOnScreenChange();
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
    // Turn mode ends its combo after each burst; here the balls never stop, so a combo ends when
    // the balls have touched nothing for a while: it turns into fire balls and its panel hides.
    if (comboSystem && comboSystem->ComboValue() != 0 && !resultDecided) {
        comboQuiet += deltaTime;
        if (comboQuiet >= NonStopComboEnd) EndCombo();
    }
    if (Transform* blocks = blocksTransform.Get())
        blocks->SetPosition(blocks->Position() + Vector3(0, 0, -speed * deltaTime));
}

// ---- input -------------------------------------------------------------------------------

void Level::GameScreenOnOnBeginDragPosition(Vector3 position) {
    if (Trace::Enabled()) TraceEvent("drag_begin").Field("x", position.x).Field("y", position.y);
    if (resultDecided) return;
    // The attempt starts with the first drag, not with loading, so the start report is sent once
    // and only if the player touches the screen.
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
        // A second begin without an end would otherwise leave two routines firing side by side.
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
    // Only a press that showed the trajectory fires: a tap alone (an end with no begin) would
    // waste the turn in the last turn's direction.
    bool aimed = dragging;
    dragging = false;
    if (isNonStop) {
        StopNonStopRoutine();
        return;
    }
    if (!aimed) {
        if (Trace::Enabled()) TraceEvent("tap_ignored").Field("x", position.x).Field("y", position.y);
        return;
    }
    if (shotRoutine && RoutineScheduler::Current()->IsRunning(shotRoutine)) return;
    shotRoutine = StartRoutine(ShotRoutine());
}

void Level::SetScreenInput(bool enabled) {
    inputBlocked = !enabled;
    PlayInput::SetEnabled(enabled, this);
}

// ---- firing ------------------------------------------------------------------------------

void Level::CreateBall() {
    Cannon* c = cannon.Get();
    if (!c) return;
    c->Shot();
    const bool fire = fireBallCount > 0;
    if (fire) --fireBallCount;
    CannonBallPool* pool = fire ? fireBallPool.get() : cannonBallPool.get();
    CannonBall* ball = pool ? pool->Rent() : nullptr;
    if (!ball) return;  // no ball template: the pool has said so once
    if (playAllocationsStart < 0) BeginPlayMeter();
    Transform* spawner = c->BallSpawner();
    Transform* root = c->RootTransform();
    Vector3 origin = spawner ? spawner->Position() : c->GetTransform()->Position();
    Vector3 direction = root ? -root->Right() : Vec3::Forward;
    ball->GetTransform()->SetPositionAndRotation(origin, Quat::Identity);
    ball->contactEffects = contactEffectPool.get();
    ball->Play(direction, comboSystem.get());
    CannonBall::OnShot.Raise(ball, cannonBallCount - currentCannonBallCount);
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

    EndCombo();
    shotRoutine = {};
}

void Level::EndCombo() {
    int cost = GameSettings::Instance()->FireBallCost();
    fireBallCount = cost > 0 ? comboSystem->ComboValue() / cost : 0;
    if (Trace::Enabled() && comboSystem->ComboValue() != 0)
        TraceEvent("combo_end").Field("combo", comboSystem->ComboValue()).Field("fire_balls", fireBallCount);
    comboSystem->Reset();
    comboQuiet = 0;
}

// Fires until it is stopped from outside. It does not lower the ball count, so a non-stop level
// never runs out.
Routine Level::NonStopRoutine() {
    while (true) {
        CreateBall();
        co_await WaitForSeconds(kNonStopShotInterval);
    }
}

// Cuts a turn short and does the tidying its routine will no longer reach. Between turns the
// handle is empty and nothing happens.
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
    // The stopped routine may have blocked input and can no longer give it back.
    SetScreenInput(true);
}

// Can be called at any time: an empty handle returns at once.
void Level::StopNonStopRoutine() {
    if (!nonStopRoutine) return;
    StopRoutine(nonStopRoutine);
    nonStopRoutine = {};
}

// ---- progress and result -----------------------------------------------------------------

void Level::CheckProgress() {
    if (currentProgress != totalProgress || resultDecided) return;
    DecideResult(true, /*report*/ true);
    StartRoutine(WinRoutine());
}

void Level::DecideResult(bool win, bool report) {
    // The one-off bookkeeping of a result (its analytics reports, the progress saved, a skin
    // prize's new cannon) is left out of the play meter: it runs once per level, not per frame.
    const long long allocationsBefore = Memory::AllocationCount();
    if (report) {
        if (win)
            ReportLevelComplete();
        else
            ReportLevelFail();
    }
    resultDecided = true;
    StopNonStopRoutine();
    if (dragging)
        if (Cannon* c = cannon.Get()) c->ClearTrajectory(Vector3(0));
    dragging = false;
    OnResultDecided.Raise(this, win);
    if (playAllocationsStart >= 0) resultBookkeepingAllocations += Memory::AllocationCount() - allocationsBefore;
}

void Level::Win() {
    if (resultDecided) return;
    DecideResult(true, /*report*/ false);
    StartRoutine(WinRoutine());
}

Routine Level::WinRoutine() {
    StopShotRoutine();
    co_await WaitForSeconds(kResultDelay);
    TraceResult(true);
    OnLevelResult.Raise(true);
}

void Level::Lose() { DeathLine_OnDeath(); }

void Level::DeathLine_OnDeath() {
    if (isLevelLose || resultDecided) return;
    isLevelLose = true;
    DecideResult(false, /*report*/ true);
    StartRoutine(LoseRoutine());
}

Routine Level::LoseRoutine() {
    StopShotRoutine();
    // Walk copies: shattering changes the lists, and entries may already be gone.
    loseCubes = cubeObjects;
    // Nearest first, in list order where equal: a stable insertion sort, which needs no buffer
    // (std::stable_sort allocates one).
    auto nearer = [](const Ref<CubeObject>& a, const Ref<CubeObject>& b) {
        float za = a ? a->GetTransform()->Position().z : 0;
        float zb = b ? b->GetTransform()->Position().z : 0;
        return za < zb;
    };
    for (auto it = loseCubes.begin(); it != loseCubes.end(); ++it)
        std::rotate(std::upper_bound(loseCubes.begin(), it, *it, nearer), it, it + 1);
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
    TraceResult(false);
    OnLevelResult.Raise(false);
}

void Level::BeginPlayMeter() {
    playAllocationsStart = Memory::AllocationCount();
    if (RenderModule* render = RenderModule::Current()) render->BeginPeakDrawCalls();
}

void Level::TraceResult(bool win) {
    const long long allocations =
        playAllocationsStart < 0 ? 0 : Memory::AllocationCount() - playAllocationsStart - resultBookkeepingAllocations;
    RenderModule* render = RenderModule::Current();
    const int drawCalls = render && playAllocationsStart >= 0 ? render->EndPeakDrawCalls() : 0;
    if (!Trace::Enabled()) return;
    TraceEvent e("result");
    e.Field("win", win);
    if (win) e.Field("coins", RewardedCoinsOnLevel());
    e.Field("allocs_in_play", static_cast<int64_t>(allocations)).Field("max_draw_calls", drawCalls);
}

// ---- contents ----------------------------------------------------------------------------

void Level::CubeObject_OnSpawn(CubeObject* cubeObject) { cubeObjects.push_back(Ref<CubeObject>(cubeObject)); }

// Takes the block off the live list and counts it as one step, whatever its size; its pieces count
// when they are destroyed themselves.
void Level::CubeObjectOnDestroyCube(CubeObject* cubeObject) {
    CreateAnnouncer(UiAnnouncerType::Block, cubeObject->GetTransform()->Position());
    for (size_t i = 0; i < cubeObjects.size(); ++i) {
        if (cubeObjects[i].Get() == cubeObject) {
            cubeObjects.erase(cubeObjects.begin() + static_cast<long>(i));
            break;
        }
    }
    // Comes last, so that progress listeners and the win check see the list without this block.
    SetCurrentProgress(currentProgress + 1);
}

// Works as for blocks, except that the level itself destroys the turtle's object.
void Level::TurtleEnemy_OnDestroyEnemy(TurtleEnemy* turtleEnemy) {
    CreateAnnouncer(UiAnnouncerType::Block, turtleEnemy->GetTransform()->Position());
    for (size_t i = 0; i < turtleEnemies.size(); ++i) {
        if (turtleEnemies[i].Get() == turtleEnemy) {
            turtleEnemies.erase(turtleEnemies.begin() + static_cast<long>(i));
            break;
        }
    }
    // The position has been read and the list entry removed by now, so nothing here needs the
    // turtle any more.
    Destroy(turtleEnemy->GetGameObject());
    SetCurrentProgress(currentProgress + 1);
}

void Level::CannonAmmo_OnAmmoAmount(Vector3 position) {
    CreateAnnouncer(UiAnnouncerType::Ammo, position);
    // Raises the full burst size only; the burst in progress keeps its count.
    cannonBallCount += 1;
}

void Level::Coin_OnCollected(Vector3 position) {
    CreateAnnouncer(UiAnnouncerType::Coin, position);
    // Paid out through RewardedCoinsOnLevel.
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
    // Appended behind the animation, so the announcer goes back to the pool only when it has
    // finished playing.
    animation.AppendCallback([announcer, pool] { pool->Return(announcer); });
    animation.Play();
}

// ---- skins -------------------------------------------------------------------------------

void Level::ShopEquippedItemsOnOnItemEquipped(ItemType itemType, std::string itemKey) {
    if (itemType != ItemType::PlayerSkin) return;
    TemplateRef cannonTemplate;
    // A trial look-up: if the new skin has no usable cannon, the present one stays. CreateCannon
    // then looks up the equipped skin again by itself.
    if (!TryGetCannonTemplate(itemKey, false, cannonTemplate)) return;
    if (Cannon* old = cannon.Get()) Destroy(old->GetGameObject());
    // Cleared at once, so that a failed CreateCannon leaves no reference to the cannon being
    // destroyed.
    cannon.Reset();
    CreateCannon(true);
}

// ---- reports -----------------------------------------------------------------------------

// Every report names the level being played, numbered from 1, before anything changes it.
void Level::ReportLevelStart() {
    if (!Reporting()) return;
    // Read once, so that every service in this report gets the same number.
    int n = AnalyticsManager::ReportedLevelNumber();
    AnalyticsManager::Instance()->SendGAProgressionEvent(GAProgressionStatus::Start, AnalyticsManager::LevelName(n));
    AnalyticsManager::StandardLevelStart(n);
}

// Sent by CheckProgress just before the result is decided.
void Level::ReportLevelComplete() {
    if (!Reporting()) return;
    int n = AnalyticsManager::ReportedLevelNumber();
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    analytics->SendEvent(AnalyticKeys::LevelComplete, n);
    analytics->SendFBEvent(AnalyticKeys::LevelComplete, AnalyticsManager::ValueParams(n));
    analytics->SendGAProgressionEvent(GAProgressionStatus::Complete, AnalyticsManager::LevelName(n));
    AnalyticsManager::StandardLevelComplete(n);
}

// Sent for a loss by the death line and by Lose alike, since both take the same path.
void Level::ReportLevelFail() {
    if (!Reporting()) return;
    int n = AnalyticsManager::ReportedLevelNumber();
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    analytics->SendEvent(AnalyticKeys::LevelLose, n);
    analytics->SendFBEvent(AnalyticKeys::LevelLose, AnalyticsManager::ValueParams(n));
    analytics->SendGAProgressionEvent(GAProgressionStatus::Fail, AnalyticsManager::LevelName(n));
    AnalyticsManager::StandardLevelFail(n);
}
