#pragma once
// The tweening library: tweens that move a property of an object from its current value to an
// end value over a duration with an easing, sequences that play tweens and callbacks on one
// timeline, and delayed calls.
//
//   Tweens::Move(transform, Vector3(0, 2, 0), 0.5f).SetEase(Ease::OutBack).SetId(this);
//
//   Sequence pulse = Tweens::CreateSequence();
//   pulse.Append(Tweens::Scale(label, 1.15f, 0.05f))
//        .Append(Tweens::Scale(label, 1.0f, 0.05f))
//        .SetAutoKill(false);                  // kept after completion, reused:
//   if (pulse.IsComplete()) pulse.Restart(); else pulse.Play();
//
//   Tweens::DelayedCall(2, [] { ... }, /*ignoreTimeScale*/ true).SetId("DelayCall");
//   Tweens::Kill("DelayCall");                // stops without completing
//
// Rules (the behaviour of the mobile tweening libraries game developers know):
// * A new tween plays at once (Settings().defaultAutoPlay) and starts at the first update after
//   its delay: only then does it read its start value from the target. Tweens created during an
//   update start advancing at the next update.
// * A tween is killed when it completes (auto-kill) unless SetAutoKill(false); a kept tween can
//   be Restart-ed, Rewind-ed, played backwards... until Kill. Play() on a complete tween does
//   nothing: Restart() it.
// * Handles (Tween, Sequence) are small values that know when their tween is gone: every
//   operation on a killed tween's handle does nothing and every query reads false / 0.
// * A tween whose target is destroyed (or whose scene object is being destroyed) dies at its
//   next update without completing; no tween ever writes to a destroyed object. Inside a
//   sequence such a tween just stops writing; the sequence plays on.
// * Kill(id or target) stops tweens without completing them (no OnComplete), unless asked.
// * Easing `Ease::Unset` means the library default, Settings().defaultEase (OutQuad unless a
//   setting changes it), read when the tween is created.
//
// Time. Tweens advance by the scaled frame time, or by the unscaled time after
// SetUpdate(true) (ignore the time scale). Who advances them is an explicit mode:
// * TweenUpdateMode::Automatic (the default): TweenModule, which the library adds to the current
//   Engine when the first tween is created, calls ManualUpdate at the start of every frame's
//   update phase (before any component's Update). Tests and tools rely on this.
// * TweenUpdateMode::Manual: nothing advances tweens but explicit ManualUpdate(scaled,
//   unscaled) calls. The application core sets this mode at start-up and calls ManualUpdate
//   first thing in each frame.
// Everything runs on the main thread. Updating running tweens allocates nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenTargets.h"

class Object;
class Transform;

namespace tween_detail {
struct TweenCore;
struct Access;
}  // namespace tween_detail

// How a tween with several loops repeats: from the start again, back and forth, or each pass
// continuing from where the last one ended.
enum class TweenLoopType { Restart, Yoyo, Incremental };

enum class TweenUpdateMode { Automatic, Manual };

// An owner tag: an object address or a name ("DelayCall"). Empty matches nothing.
struct TweenId {
    const void* object = nullptr;
    std::string name;

    TweenId() = default;
    TweenId(const void* o) : object(o) {}
    TweenId(const char* n) : name(n ? n : "") {}
    TweenId(std::string n) : name(std::move(n)) {}
    bool Empty() const { return object == nullptr && name.empty(); }
    bool operator==(const TweenId& other) const { return object == other.object && name == other.name; }
};

struct TweenSettings {
    Ease defaultEase = Ease::OutQuad;
    EaseParams defaultEaseParams;
    bool defaultAutoPlay = true;
    bool defaultAutoKill = true;
    TweenLoopType defaultLoopType = TweenLoopType::Restart;
};

// The operations every tween and sequence handle shares.
class TweenHandle {
public:
    TweenHandle() = default;

    // Alive: created and not killed.
    bool IsActive() const { return Core() != nullptr; }
    explicit operator bool() const { return IsActive(); }
    // Playing: alive, not paused, not complete (a tween waiting out its delay is playing).
    bool IsPlaying() const;
    bool IsComplete() const;
    bool IsBackwards() const;
    float Duration(bool includeLoops = true) const;  // -1 for infinite loops with includeLoops
    float Elapsed(bool includeLoops = true) const;   // without the delay
    float ElapsedPercentage(bool includeLoops = true) const;
    float Delay() const;
    int Loops() const;
    int CompletedLoops() const;
    TweenId Id() const;

    // Resumes in the current direction; does nothing on a complete tween.
    void Play();
    void Pause();
    void TogglePause();
    void PlayForward();
    // Plays toward the start (also from the end of a complete tween); stops there, paused.
    void PlayBackwards();
    // Back to the start and pause; with `includeDelay` the delay runs again on the next play.
    void Rewind(bool includeDelay = true);
    // Rewind and play.
    void Restart(bool includeDelay = true);
    // Jumps to the end and fires OnComplete (then auto-kills). Sequences fire their inner
    // callbacks only `withCallbacks`. Tweens with infinite loops cannot complete: nothing happens.
    void Complete(bool withCallbacks = false);
    // Moves to `elapsed` seconds (loops included, delay excluded) without callbacks.
    void Goto(float elapsed, bool andPlay = false);
    // Stops the tween for good, without completing it unless `complete`.
    void Kill(bool complete = false);

    bool operator==(const TweenHandle& other) const { return core_ == other.core_ && generation_ == other.generation_; }

protected:
    friend class Tweens;
    friend class Sequence;
    friend struct tween_detail::Access;
    TweenHandle(tween_detail::TweenCore* core, uint32_t generation) : core_(core), generation_(generation) {}
    tween_detail::TweenCore* Core() const;

    void DoSetEase(Ease ease);
    void DoSetEaseParams(const EaseParams& params);
    void DoSetEaseCurve(const AnimationCurve& curve);
    void DoSetDelay(float delay);
    void DoSetLoops(int loops, TweenLoopType type);
    void DoSetAutoKill(bool autoKill);
    void DoSetId(TweenId id);
    void DoSetUpdate(bool ignoreTimeScale);
    void DoSetTimeScale(float scale);
    void DoSetRelative(bool relative);
    void DoFrom();
    void DoOnStart(std::function<void()> f);
    void DoOnUpdate(std::function<void()> f);
    void DoOnStepComplete(std::function<void()> f);
    void DoOnComplete(std::function<void()> f);
    void DoOnKill(std::function<void()> f);

    tween_detail::TweenCore* core_ = nullptr;
    uint32_t generation_ = 0;
};

// Chainable settings; each returns the handle itself. Settings on a dead handle do nothing.
template <class Self>
class TweenOps : public TweenHandle {
public:
    using TweenHandle::TweenHandle;
    // An easing of the Penner set; Ease::Unset means the library default.
    Self& SetEase(Ease ease) { return DoSetEase(ease), self(); }
    Self& SetEase(Ease ease, const EaseParams& params) { return DoSetEase(ease), DoSetEaseParams(params), self(); }
    // Easing by a designer curve, read over the curve's own time range (first to last key).
    Self& SetEase(const AnimationCurve& curve) { return DoSetEaseCurve(curve), self(); }
    // Seconds before the tween starts (only for a tween not yet started; ignored inside sequences'
    // running timelines once they started).
    Self& SetDelay(float seconds) { return DoSetDelay(seconds), self(); }
    // `loops` passes in all; -1 = forever. Loop type defaults to Settings().defaultLoopType.
    Self& SetLoops(int loops) { return DoSetLoops(loops, Tweens_DefaultLoopType()), self(); }
    Self& SetLoops(int loops, TweenLoopType type) { return DoSetLoops(loops, type), self(); }
    Self& SetAutoKill(bool autoKill = true) { return DoSetAutoKill(autoKill), self(); }
    Self& SetId(const void* id) { return DoSetId(TweenId(id)), self(); }
    Self& SetId(const char* id) { return DoSetId(TweenId(id)), self(); }
    Self& SetId(const std::string& id) { return DoSetId(TweenId(id)), self(); }
    // true: advance by unscaled (real) time, ignoring the time scale.
    Self& SetUpdate(bool ignoreTimeScale) { return DoSetUpdate(ignoreTimeScale), self(); }
    // Own speed factor (1 = normal).
    Self& SetTimeScale(float scale) { return DoSetTimeScale(scale), self(); }
    // The end value is an offset from the start value (rotation: applied after the start).
    Self& SetRelative(bool relative = true) { return DoSetRelative(relative), self(); }
    // Swaps the ends: the tween goes from the given value to the target's current one; the
    // target jumps to the given value at once.
    Self& From() { return DoFrom(), self(); }
    Self& OnStart(std::function<void()> f) { return DoOnStart(std::move(f)), self(); }
    Self& OnUpdate(std::function<void()> f) { return DoOnUpdate(std::move(f)), self(); }
    Self& OnStepComplete(std::function<void()> f) { return DoOnStepComplete(std::move(f)), self(); }
    Self& OnComplete(std::function<void()> f) { return DoOnComplete(std::move(f)), self(); }
    Self& OnKill(std::function<void()> f) { return DoOnKill(std::move(f)), self(); }

private:
    Self& self() { return static_cast<Self&>(*this); }
    static TweenLoopType Tweens_DefaultLoopType();
};

class Tween : public TweenOps<Tween> {
public:
    Tween() = default;

private:
    friend class Tweens;
    friend class Sequence;
    friend struct tween_detail::Access;
    Tween(tween_detail::TweenCore* core, uint32_t generation) : TweenOps<Tween>(core, generation) {}
};

// A timeline of tweens, intervals and callbacks. Build it before it first plays (it starts at
// the first update after creation); changes after that are refused with a warning. A tween
// added to a sequence belongs to it: it no longer plays on its own and dies with it.
class Sequence : public TweenOps<Sequence> {
public:
    Sequence() = default;
    operator Tween() const { return Tween(core_, generation_); }

    // At the current end of the timeline.
    Sequence& Append(const TweenHandle& tween);
    // At the start, pushing everything else later.
    Sequence& Prepend(const TweenHandle& tween);
    // At the same time as the last tween (or callback) added.
    Sequence& Join(const TweenHandle& tween);
    // At `time` seconds.
    Sequence& Insert(float time, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& JoinCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

private:
    friend class Tweens;
    Sequence(tween_detail::TweenCore* core, uint32_t generation) : TweenOps<Sequence>(core, generation) {}
    bool CanEdit() const;
};

class Tweens {
public:
    // Position (world) of a transform; one axis alone; local position.
    static Tween Move(Transform* target, const Vector3& to, float duration);
    static Tween MoveX(Transform* target, float to, float duration);
    static Tween MoveY(Transform* target, float to, float duration);
    static Tween MoveZ(Transform* target, float to, float duration);
    static Tween LocalMove(Transform* target, const Vector3& to, float duration);
    static Tween LocalMoveX(Transform* target, float to, float duration);
    static Tween LocalMoveY(Transform* target, float to, float duration);
    static Tween LocalMoveZ(Transform* target, float to, float duration);
    // Local scale, per axis or uniform.
    static Tween Scale(Transform* target, const Vector3& to, float duration);
    static Tween Scale(Transform* target, float to, float duration);
    static Tween ScaleX(Transform* target, float to, float duration);
    static Tween ScaleY(Transform* target, float to, float duration);
    static Tween ScaleZ(Transform* target, float to, float duration);
    // Rotation (world or local) to Euler angles in degrees, along the shorter arc.
    static Tween Rotate(Transform* target, const Vector3& toEuler, float duration);
    static Tween LocalRotate(Transform* target, const Vector3& toEuler, float duration);
    static Tween RotateQuaternion(Transform* target, const Quaternion& to, float duration);
    // A rigid body's position (the target must also be an Object).
    static Tween BodyMove(ITweenBodyTarget* body, const Vector3& to, float duration);
    // A material's named colour property ("_Color" is the main colour). The tween dies with
    // the material. Give a renderer its own copy first if others share the material.
    static Tween MaterialColor(const MaterialPtr& material, const Color& to, float duration,
                               const std::string& property = "_Color");
    static Tween MaterialFade(const MaterialPtr& material, float toAlpha, float duration,
                              const std::string& property = "_Color");
    // UI: opacity of a label, an image or a canvas group; fill amount of an image; tint colour.
    static Tween Fade(ITweenAlphaTarget* target, float to, float duration);
    static Tween FillAmount(ITweenFillTarget* target, float to, float duration);
    static Tween GraphicColor(ITweenColorTarget* target, const Color& to, float duration);
    // Any value through a getter and a setter. With `lifetime` the tween dies with that object.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                    const Object* lifetime = nullptr);
    static Tween To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& to,
                    float duration, const Object* lifetime = nullptr);
    static Tween To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& to,
                    float duration, const Object* lifetime = nullptr);

    static Sequence CreateSequence();
    // Calls `callback` after `delay` seconds (real time when `ignoreTimeScale`).
    static Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = false);

    // Stop (kill without completing, unless `complete`) every tween whose id is the object or
    // whose target is the object; a tween inside a sequence that targets it stops writing.
    // Returns how many tweens were affected.
    static int Kill(const void* idOrTarget, bool complete = false);
    static int Kill(const char* id, bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const void* idOrTarget);
    static int Complete(const char* id);
    static int Pause(const void* idOrTarget);
    static int Pause(const char* id);
    static int Play(const void* idOrTarget);
    static int Play(const char* id);
    static int Restart(const void* idOrTarget);
    static int Restart(const char* id);
    // Whether a live tween has this id or target (playing only, when `alsoPaused` is false).
    static bool IsTweening(const void* idOrTarget, bool alsoPaused = false);
    static bool IsTweening(const char* id, bool alsoPaused = false);
    // Makes room for `tweens` tweens alive at once, each with room for `sequenceItems` items
    // should it be a sequence, so that creating and playing them allocates nothing (closures
    // larger than two pointers aside). For a level's creation; what is made is kept.
    static void Prewarm(int tweens, size_t sequenceItems);
    // Live top-level tweens and sequences (nested ones not counted).
    static int ActiveCount();
    static int PlayingCount();

    // Advances every playing tween: by `scaledDelta`, or `unscaledDelta` for tweens that
    // ignore the time scale.
    static void ManualUpdate(float scaledDelta, float unscaledDelta);
    static void SetUpdateMode(TweenUpdateMode mode);
    static TweenUpdateMode UpdateMode();
    // Library defaults; changes affect tweens created afterwards.
    static TweenSettings& Settings();
    // Kills everything and restores the settings and the mode (a new Engine does this).
    static void Reset();
};

// Drives the library in TweenUpdateMode::Automatic (see the top of this file).
class TweenModule : public EngineModule {
public:
    void OnBeforeUpdate() override;
};

template <class Self>
TweenLoopType TweenOps<Self>::Tweens_DefaultLoopType() {
    return Tweens::Settings().defaultLoopType;
}
