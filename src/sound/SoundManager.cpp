/*
 * Turns game, shop and UI events into sounds and haptic pulses. Once an audio service exists,
 * TryStart loads or synthesizes the clips, follows the sound and vibration settings and subscribes
 * to the static events; LateUpdate retries this and later joins the levels manager. The handlers
 * then choose a clip, a stereo position from PanOfWorld or PanOfUi and a pitch, and pass them to
 * Play. Score events belong to one level, so that subscription moves whenever a level is created.
 * OnDestroy undoes the subscriptions.
 */
#include "sound/SoundManager.h"

#include <chrono>
#include <cmath>

#include "core/GameManager.h"
#include "gameplay/CannonAmmo.h"
#include "gameplay/Coin.h"
#include "gameplay/CubeObject.h"
#include "gameplay/Level.h"
#include "gameplay/TurtleEnemy.h"
#include "platform/core/Screen.h"
#include "platform/haptics/Haptics.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenPage.h"
#include "ui/UIValueCounter.h"
#include "ui/UiManager.h"

// Indexed by the sound ids: LoadClips fills clips[i] from Names[i], so moving an entry without its
// id would make the wrong sound play. The texts must also match the patch names in the settings.
const char* const SoundManager::Names[SoundManager::SoundCount] = {
    "shot",          "fire_shot", "wall",        "block_hit",     "block_break", "block_split", "turtle_hit",
    "turtle_defeat", "fire_hit",  "ammo_pickup", "coin_pickup",   "combo",       "warning",     "win",
    "lose",          "click",     "popup",       "roulette_tick", "purchase",    "coin_count"};

void SoundManager::Awake() {
    SingletonComponent<SoundManager>::Awake();
    // Cleared before TryStart, which fills both arrays when audio is already there; clearing
    // afterwards would wipe the loaded ids.
    for (ClipId& c : clips) c = NoClip;
    for (ClipId& c : blockHit) c = NoClip;
    TryStart();
}

void SoundManager::TryStart() {
    // Without an audio service there is nothing to make or play; one that comes later (a
    // test's) is joined at the end of the frame it appears.
    Audio* audio = Audio::Current();
    if (started || !audio) return;
    // Start-up happens once: LateUpdate calls this method again and again, and the flag keeps it
    // from adding clips and subscriptions twice.
    started = true;
    // LoadClips also reads the settings, so it has to run before the volume is taken from them.
    LoadClips(*audio);
    audio->SetVolume(settings.volume);
    if (StatisticsManager* stats = StatisticsManager::InstanceIfExist()) {
        // The callback looks the service up when it runs and holds no pointer to it, so a service
        // replaced or removed later does no harm.
        soundSwitch = stats->SoundEnabled().Subscribe([](const bool& on) {
            if (Audio* a = Audio::Current()) a->SetEnabled(on);
        });
        vibrationSwitch = stats->VibrationEnabled().Subscribe([](const bool& on) {
            if (Haptics* h = Haptics::Current()) h->SetEnabled(on);
        });
    }
    Subscribe();
}

void SoundManager::LoadClips(Audio& audio) {
    settings = SoundSettings::Load();
    // The clock starts after the settings are read, so synthesisMs covers only looking up, making
    // and adding clips.
    auto begin = std::chrono::steady_clock::now();
    for (const SynthPatch& patch : settings.clips) {
        // A clip already made (a second manager in the same run) is kept as it is.
        const bool variants = patch.variants > 1;
        // A patch with several variants is stored under numbered names, so its first one, such as
        // block_hit.0, stands for the whole set in this test.
        if (audio.FindClip(variants ? patch.name + ".0" : patch.name) != NoClip) continue;
        for (AudioClip& clip : SynthesizeClips(patch)) audio.AddClip(std::move(clip));
    }
    synthesisMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    for (int i = 0; i < SoundCount; ++i) {
        clips[i] = audio.FindClip(Names[i]);
        // BlockHit is left out of the warning because its clips normally exist only under numbered
        // names; they are checked separately below.
        if (clips[i] == NoClip && i != BlockHit) Log::Warning(std::string("Sounds: no clip named ") + Names[i]);
    }
    for (int v = 0; v < BlockHitVariants; ++v) {
        blockHit[v] = audio.FindClip(std::string(Names[BlockHit]) + "." + std::to_string(v));
        // A missing variant falls back to the plain block_hit clip, so a single unnumbered clip
        // can serve every strength of hit.
        if (blockHit[v] == NoClip) blockHit[v] = clips[BlockHit];
    }
    if (blockHit[0] == NoClip) Log::Warning("Sounds: no clip named block_hit.0");
}

// Each event joined here needs its partner in Unsubscribe, or it would go on calling a destroyed
// manager. The level events are joined elsewhere, because their sources appear later.
void SoundManager::Subscribe() {
    CannonBall::OnShot.Subscribe(this, &SoundManager::CannonBall_OnShot);
    CannonBall::OnContact.Subscribe(this, &SoundManager::CannonBall_OnContact);
    CubeObject::OnDestroyCube.Subscribe(this, &SoundManager::CubeObjectOnDestroyCube);
    CubeObject::OnSpawn.Subscribe(this, &SoundManager::CubeObject_OnSpawn);
    CubeObject::OnBlink.Subscribe(this, &SoundManager::CubeObject_OnBlink);
    TurtleEnemy::OnDestroyEnemy.Subscribe(this, &SoundManager::TurtleEnemy_OnDestroyEnemy);
    CannonAmmo::OnAmmoAmount.Subscribe(this, &SoundManager::CannonAmmo_OnAmmoAmount);
    Coin::OnCollected.Subscribe(this, &SoundManager::Coin_OnCollected);
    Level::OnLevelResult.Subscribe(this, &SoundManager::Level_OnLevelResult);
    Selectable::OnAnyClick.Subscribe(this, &SoundManager::Selectable_OnAnyClick);
    UiManager::OnScreenStartShow.Subscribe(this, &SoundManager::UiManager_OnScreenStartShow);
    ShopScreenPage::OnRouletteStep().Subscribe(this, &SoundManager::ShopScreenPage_OnRouletteStep);
    ShopScreenPage::OnItemPurchased().Subscribe(this, &SoundManager::ShopScreenPage_OnItemPurchased);
    UIValueCounter::OnValueCounted.Subscribe(this, &SoundManager::UIValueCounter_OnValueCounted);
}

void SoundManager::Unsubscribe() {
    CannonBall::OnShot.Unsubscribe(this);
    CannonBall::OnContact.Unsubscribe(this);
    CubeObject::OnDestroyCube.Unsubscribe(this);
    CubeObject::OnSpawn.Unsubscribe(this);
    CubeObject::OnBlink.Unsubscribe(this);
    TurtleEnemy::OnDestroyEnemy.Unsubscribe(this);
    CannonAmmo::OnAmmoAmount.Unsubscribe(this);
    Coin::OnCollected.Unsubscribe(this);
    Level::OnLevelResult.Unsubscribe(this);
    Selectable::OnAnyClick.Unsubscribe(this);
    UiManager::OnScreenStartShow.Unsubscribe(this);
    ShopScreenPage::OnRouletteStep().Unsubscribe(this);
    ShopScreenPage::OnItemPurchased().Unsubscribe(this);
    UIValueCounter::OnValueCounted.Unsubscribe(this);
    // The level may have been destroyed first; the Ref then gives null and there is nothing to
    // leave.
    if (Level* level = subscribedLevel.Get()) level->OnScoreChange.Unsubscribe(this);
    subscribedLevel.Reset();
    if (levelsManagerSubscribed)
        if (LevelsManager* levels = LevelsManager::InstanceIfExist()) levels->OnLevelCreated.Unsubscribe(this);
    levelsManagerSubscribed = false;
}

void SoundManager::LateUpdate() {
    TryStart();
    // The levels manager comes after this one in the start-up order: join it once it is there.
    if (!started || levelsManagerSubscribed || !Audio::Current()) return;
    if (LevelsManager* levels = LevelsManager::InstanceIfExist()) {
        levels->OnLevelCreated.Subscribe(this, &SoundManager::LevelsManager_OnLevelCreated);
        levelsManagerSubscribed = true;
        // A level created before the manager was joined has already raised its event, so its
        // handler is called by hand.
        if (Level* level = dynamic_cast<Level*>(levels->CurrentLevel())) LevelsManager_OnLevelCreated(level);
    }
}

void SoundManager::OnDestroy() {
    // Without a start nothing was subscribed. The two switches are tested on their own, since they
    // stay empty when there was no statistics manager.
    if (started) Unsubscribe();
    if (soundSwitch) soundSwitch->Dispose();
    if (vibrationSwitch) vibrationSwitch->Dispose();
    SingletonComponent<SoundManager>::OnDestroy();
}

// ---- playing -----------------------------------------------------------------------------

float SoundManager::Jitter() {
    jitterState = jitterState * 1664525u + 1013904223u;
    // The shift drops the low eight bits and the scale is one over two to the 24th, which brings
    // the rest into 0..1. With u at 0.75 and pitchJitter at 0.04 the factor is 1 + 0.04 * 0.5 =
    // 1.02.
    float u = static_cast<float>(jitterState >> 8) * (1.0f / 16777216.0f);  // 0..1
    return 1.0f + settings.pitchJitter * (2.0f * u - 1.0f);
}

void SoundManager::Play(ClipId clip, float pan, float gain, float pitch, bool jitter) {
    Audio* audio = Audio::Current();
    // The common exit for a missing service or clip, so the handlers need no checks of their own.
    if (!audio || clip == NoClip) return;
    PlayParams p;
    p.gain = gain;
    p.pan = pan;
    p.pitch = jitter ? pitch * Jitter() : pitch;
    audio->Play(clip, p);
}

float SoundManager::PanOfWorld(const Vector3& position) const {
    const float width = static_cast<float>(Screen::Width());
    if (width <= 0) return 0;
    float x = GameManager::WorldToScreenPoint(position).x / width;
    // Maps the screen to -1..1 and then narrows it by panWidth. At three quarters of the width x
    // is 0.75, giving 0.5, and a panWidth of 0.6 makes it 0.3. Points off screen are held at the
    // edge.
    return Mathf::Clamp(2.0f * x - 1.0f, -1.0f, 1.0f) * settings.panWidth;
}

float SoundManager::PanOfUi(const Component* source) const {
    if (!source) return 0;
    GameObject* go = source->GetGameObject();
    RectTransform* rect = go->GetComponent<RectTransform>();
    Canvas* canvas = go->GetComponentInParent<Canvas>();
    RectTransform* root = canvas ? canvas->GetRectTransform() : nullptr;
    // An element outside a canvas, or without a rectangle, has no place on the screen and sounds
    // from the middle.
    if (!rect || !root) return 0;
    Vector3 corners[4];
    root->GetWorldCorners(corners);
    const float left = corners[0].x, right = corners[2].x;
    if (right - left <= 0) return 0;
    // The centre of the element is measured against its canvas, from the left edge as 0 to the
    // right edge as 1.
    float x = (rect->WorldPoint(Vector2(0.5f, 0.5f)).x - left) / (right - left);
    return Mathf::Clamp(2.0f * x - 1.0f, -1.0f, 1.0f) * settings.panWidth;
}

float SoundManager::BlockPitch(CubeType type) const {
    // Type value 1 uses the first pitch and a lower value plays unchanged. Values past the list
    // share its last entry: with three pitches, value 5 gives index 4, which becomes 2.
    int i = static_cast<int>(type) - 1;
    if (i < 0 || settings.blockPitch.empty()) return 1;
    if (i >= static_cast<int>(settings.blockPitch.size())) i = static_cast<int>(settings.blockPitch.size()) - 1;
    return settings.blockPitch[static_cast<size_t>(i)];
}

void SoundManager::Pulse(const HapticPulse& pulse, bool important) {
    Haptics* haptics = Haptics::Current();
    if (!haptics) return;
    // Unscaled time goes with the pulse, so its timing does not follow a slowed or paused game.
    // Only the level result marks its pulse as important.
    haptics->Pulse(pulse.strength, pulse.milliseconds, Time::UnscaledTime(), important);
}

// ---- gameplay ----------------------------------------------------------------------------

void SoundManager::CannonBall_OnShot(CannonBall* ball, int index) {
    const bool fire = std::string_view(ball->KindName()) == "FireBall";
    // Later shots of a series rise in pitch up to a cap: with a step of 0.02, index 5 gives 1.1.
    float pitch = std::fmin(settings.shotPitchMax, 1.0f + settings.shotPitchStep * static_cast<float>(index));
    Play(fire ? FireShot : Shot, PanOfWorld(ball->GetTransform()->Position()), 1, pitch);
}

void SoundManager::CannonBall_OnContact(const CannonBall::Contact& contact) {
    const std::string_view kind = contact.kind;
    const float pan = PanOfWorld(contact.point);
    const bool fire = std::string_view(contact.ball->KindName()) == "FireBall";
    // The order decides: a fire ball on a wall sounds like any ball there, but on blocks and
    // turtles it has its own hit sound.
    if (kind == "wall") {
        Play(Wall, pan);
    } else if (fire) {
        Play(FireHit, pan);
    } else if (kind == "block") {
        CubeObject* cube = contact.other ? contact.other->GetComponent<CubeObject>() : nullptr;
        if (!cube) return;
        // Lower numbers ring brighter: the block is nearly broken.
        int left = cube->currenHealth;
        // Variant 0 is the dull hit for blocks with more than brightBelow left; the others are for
        // weaker blocks.
        int variant = 0;
        if (left <= settings.brightBelow && settings.brightBelow > 0) {
            // Fewer hits left bring t closer to 1. With brightBelow 10 and four variants, 5 left
            // gives t = 0.6, then 0.6 * 2 + 0.5 = 1.7, cut to 1, so variant 2; 1 left gives the
            // last, variant 3.
            float t = 1.0f - static_cast<float>(left - 1) / static_cast<float>(settings.brightBelow);
            variant = 1 + static_cast<int>(Mathf::Clamp01(t) * (BlockHitVariants - 2) + 0.5f);
        }
        Play(blockHit[variant], pan, 1, BlockPitch(cube->GetCubeType()));
    } else if (kind == "turtle") {
        Play(TurtleHit, pan);
    }
}

void SoundManager::CubeObjectOnDestroyCube(CubeObject* cube) {
    Play(BlockBreak, PanOfWorld(cube->GetTransform()->Position()), 1, BlockPitch(cube->GetCubeType()));
    Pulse(settings.breakPulse, false);
}

void SoundManager::CubeObject_OnSpawn(CubeObject* cube) {
    Play(BlockSplit, PanOfWorld(cube->GetTransform()->Position()), 1, BlockPitch(cube->GetCubeType()));
}

void SoundManager::CubeObject_OnBlink(CubeObject* cube) {
    Play(Warning, PanOfWorld(cube->GetTransform()->Position()), 1, 1, false);
}

void SoundManager::TurtleEnemy_OnDestroyEnemy(TurtleEnemy* turtle) {
    Play(TurtleDefeat, PanOfWorld(turtle->GetTransform()->Position()));
    Pulse(settings.breakPulse, false);
}

void SoundManager::CannonAmmo_OnAmmoAmount(Vector3 position) { Play(AmmoPickup, PanOfWorld(position)); }

void SoundManager::Coin_OnCollected(Vector3 position) { Play(CoinPickup, PanOfWorld(position)); }

void SoundManager::Level_OnLevelResult(bool won) {
    Play(won ? Win : Lose, 0, 1, 1, false);
    Pulse(won ? settings.winPulse : settings.losePulse, true);
}

void SoundManager::Level_OnScoreChange(int previous, int current) {
    // Sounds only when a rising score lands exactly on a multiple of comboEvery; a falling or
    // reset score is silent.
    if (current <= previous || current % settings.comboEvery != 0) return;
    int step = current / settings.comboEvery - 1;
    if (step > settings.comboMaxSteps) step = settings.comboMaxSteps;
    // Twelve semitones double the pitch. With comboEvery 10 and comboSemitones 2, a score of 40 is
    // step 3, six semitones up, about 1.41. Jitter is off so that the steps stay in tune.
    Play(Combo, 0, 1, std::pow(2.0f, static_cast<float>(step) * settings.comboSemitones / 12.0f), false);
}

void SoundManager::LevelsManager_OnLevelCreated(Level* level) {
    // Leaves the previous level first, so just one level feeds the combo sound. A null level only
    // ends the old subscription.
    if (Level* old = subscribedLevel.Get()) old->OnScoreChange.Unsubscribe(this);
    subscribedLevel = Ref<Level>(level);
    if (level) level->OnScoreChange.Subscribe(this, &SoundManager::Level_OnScoreChange);
}

// ---- screens -----------------------------------------------------------------------------

void SoundManager::Selectable_OnAnyClick(Selectable* selectable) { Play(Click, PanOfUi(selectable)); }

void SoundManager::UiManager_OnScreenStartShow(UiScreenType type) {
    if (ScreenGroup(type) == 2) Play(Popup, 0);
}

// Pitch runs from 1.15 at the first step through 1.025 halfway to 0.90 at the last. Jitter is off,
// as it would blur so small a fall.
void SoundManager::ShopScreenPage_OnRouletteStep(ShopScreenCell* cell, float progress) {
    // The ticks slow down with the roulette by themselves; they also fall a little in pitch.
    Play(RouletteTick, PanOfUi(cell), 1, 1.15f - 0.25f * progress, false);
}

void SoundManager::ShopScreenPage_OnItemPurchased() { Play(Purchase, 0, 1, 1, false); }

void SoundManager::UIValueCounter_OnValueCounted(UIValueCounter* counter, int previous, int value) {
    if (value <= previous) return;
    // One run of counting climbs in pitch; a pause starts the next run low again.
    const double now = Time::UnscaledTime();
    // A gap above 0.4 since the last counted value starts again at pitch 1. With a step of 0.05
    // the fourth value in a run plays at 1.15. The run is shared, so counters working at the same
    // time climb together.
    countRun = now - lastCountTime > 0.4 ? 0 : countRun + 1;
    lastCountTime = now;
    float pitch = std::fmin(settings.countPitchMax, 1.0f + settings.countPitchStep * static_cast<float>(countRun));
    Play(CoinCount, PanOfUi(counter), 1, pitch, false);
}
