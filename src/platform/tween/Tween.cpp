/*
 * Creates, advances and kills tweens, sequences of tweens and delayed calls. A factory in Tweens
 * takes a core from a shared library, fills it in and returns a handle holding the core's pointer
 * and generation; the frame update then steps the playing top-level cores, and GotoCore works out
 * the loop pass, writes the eased value and fires callbacks. A sequence owns the time of its
 * children and moves them through the same GotoCore. Callbacks may kill or create tweens at nearly
 * any point, so code that has run one checks the generation before touching the core again. Killed
 * cores are reused once no walk over the active list is running.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace tween_detail {

// A Tweener writes values to a target, a Sequence moves its items, and a Callback just lets time
// pass until its onComplete fires.
enum class CoreKind : uint8_t { Tweener, Sequence, Callback };

// Selects which target field of the core is valid and how ReadValue and Write use it. None has no
// target: such a tween still runs its time and its callbacks.
enum class TargetKind : uint8_t {
    None,
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    LocalScale,
    LocalScaleAxis,
    Rotation,
    LocalRotation,
    Body,
    MaterialColor,
    MaterialAlpha,
    Alpha,
    Fill,
    GraphicColor,
    Custom,
};

// One entry on a sequence's timeline. The generation is the child's at the time it was added, so a
// child killed since then is recognised and skipped. `start` is where the child's delay begins,
// not where its motion begins.
struct SequenceItem {
    TweenCore* core = nullptr;  // null for a callback
    uint32_t generation = 0;
    double start = 0;
    std::function<void()> callback;
};

// Fields in the order an update reads them, so that a running tween touches few cache lines.
struct TweenCore {
    // Raised by each kill. Handles, active entries and sequence items carry a copy, and a mismatch
    // means that their tween is gone even if the core now serves another one.
    uint32_t generation = 1;
    bool alive = false;
    // Set while KillCore runs, so that a kill from inside onKill returns at once.
    bool killing = false;
    CoreKind kind = CoreKind::Tweener;
    TargetKind target = TargetKind::None;

    // Control.
    bool playing = false;
    bool backwards = false;
    bool complete = false;
    bool started = false;         // OnStart fired (top level: the delay has run out once)
    bool valuesCaptured = false;  // start and end values known
    bool autoKill = true;
    bool ignoreTimeScale = false;
    bool relative = false;
    bool from = false;
    bool targetDead = false;  // inside a sequence: stop writing
    TweenLoopType loopType = TweenLoopType::Restart;
    Ease ease = Ease::OutQuad;
    int axis = 0;
    int loops = 1;
    int completedLoops = 0;
    float delay = 0;
    float elapsedDelay = 0;
    float timeScale = 1;
    TweenCore* parent = nullptr;
    // Seconds of one pass, without loops or delay.
    double duration = 0;
    // Seconds played so far over the passes together, without the delay.
    double elapsed = 0;

    // Target and values.
    Transform* transform = nullptr;
    Ref<GameObject> owner;  // the target's scene object: a tween stops when it is being destroyed
    // `change` is end minus start, so a value is startValue + change * eased, and incremental
    // loops can add whole multiples of it.
    Vector4 startValue{0}, change{0};
    Quaternion startRot = Quat::Identity, endRot = Quat::Identity;
    EaseParams easeParams;
    std::shared_ptr<AnimationCurve> curve;
    // Set for a bound object that is neither a Transform nor a GameObject; `owner` covers the
    // scene object in the other cases.
    Ref<Object> life;
    std::function<void()> onUpdate, onStepComplete, onComplete;

    // Sequence.
    std::vector<SequenceItem> items;
    // Where Join and JoinCallback place their item.
    double lastItemStart = 0;
    // With -1 the forward test `from < start` also holds for a callback placed at 0.
    double position = -1;  // applied timeline position within the pass; -1 before the start
    int pass = 0;

    // Cold.
    ITweenBodyTarget* body = nullptr;
    ITweenAlphaTarget* alphaTarget = nullptr;
    ITweenFillTarget* fillTarget = nullptr;
    ITweenColorTarget* colorTarget = nullptr;
    std::weak_ptr<Material> material;
    std::string property;
    std::function<Vector4()> getter;
    std::function<void(const Vector4&)> setter;
    // The caller's end value, which may be an offset (relative) or the starting point (from).
    // CaptureValues turns it into startValue and endValue.
    Vector4 endParam{0};  // as given
    Vector4 endValue{0};
    Quaternion endRotParam = Quat::Identity;
    TweenId id;
    // Compared by address when tweens are looked up by target; it is not dereferenced here.
    const void* targetKey = nullptr;
    std::function<void()> onStart, onKill;
};

// Lets the free functions in this file build a Tween from a core.
struct Access {
    static Tween Make(TweenCore* c, uint32_t generation) { return Tween(c, generation); }
};

}  // namespace tween_detail

using tween_detail::CoreKind;
using tween_detail::SequenceItem;
using tween_detail::TargetKind;
using tween_detail::TweenCore;

namespace {

// The total of an endless tween. No elapsed time reaches it, so neither the clamp nor the
// completion test in GotoCore takes effect.
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// An entry may outlive its tween, and its core may already be in use again under a newer
// generation, so check it with Alive before use.
struct ActiveEntry {
    TweenCore* core;
    uint32_t generation;
};

// The state shared by the whole tween system. A core is in `all` for good and moves from `active`
// through `pendingFree` to `freeList` as it dies.
struct Library {
    // Cores live in blocks, in creation order, and are never freed: handles stay safe to ask.
    std::vector<std::unique_ptr<TweenCore[]>> blocks;
    std::vector<TweenCore*> all;
    std::vector<TweenCore*> freeList;
    // Killed cores wait here while a walk is running, so that a core the walk still refers to is
    // not handed to a new tween.
    std::vector<TweenCore*> pendingFree;
    std::vector<ActiveEntry> active;
    TweenSettings settings;
    TweenUpdateMode mode = TweenUpdateMode::Automatic;
    TweenModule module;
    Engine* installedOn = nullptr;
    // A depth rather than a flag: a callback fired by an update may itself start a walk, for
    // example through Tweens::Pause.
    int updating = 0;
    bool activeDirty = false;  // some entry of `active` is dead or nested
    size_t staleEntries = 0;   // entries that died or nested since the last compaction
};

// Built on first use, so callers during static initialisation get a ready library.
Library& Lib() {
    static Library lib;
    return lib;
}

// Registers Tweens::Reset during static initialisation; the variable exists just to run the
// lambda.
[[maybe_unused]] const bool kResetRegistered = [] {
    StaticState::OnReset([] { Tweens::Reset(); });
    return true;
}();

// The core may be dead or reused, yet reading it is valid because its block is not freed while the
// library exists.
bool Alive(const TweenCore* c, uint32_t generation) { return c && c->alive && c->generation == generation; }

// Hooks the library into the current engine when a tween is made. Without an engine nothing is
// recorded, so the next tween tries again; later calls for the same engine return early.
void EnsureModule() {
    Library& lib = Lib();
    Engine* engine = Engine::Current();
    if (!engine || engine == lib.installedOn) return;
    lib.installedOn = engine;
    if (!engine->FindModule<TweenModule>()) engine->AddModule(&lib.module);
}

// A core never used before, at the end of the last block.
TweenCore* AddCore() {
    Library& lib = Lib();
    constexpr size_t kBlock = 64;
    // A multiple of 64 means that the last block is full, or that there is none yet. With 130
    // cores the next one is slot 2 of the third block. Blocks are separate allocations, so adding
    // one does not move existing cores.
    if (lib.all.size() % kBlock == 0) lib.blocks.push_back(std::make_unique<TweenCore[]>(kBlock));
    TweenCore* c = &lib.blocks.back()[lib.all.size() % kBlock];
    lib.all.push_back(c);
    return c;
}

// Takes a used core if one is free, otherwise a fresh one, and applies the library defaults. Later
// changes to the settings do not reach tweens that already exist.
TweenCore* NewCore(CoreKind kind) {
    Library& lib = Lib();
    TweenCore* c;
    if (!lib.freeList.empty()) {
        c = lib.freeList.back();
        lib.freeList.pop_back();
        // Must survive the reset below: a fresh core starts at generation 1, and old handles would
        // match again.
        uint32_t generation = c->generation;
        std::vector<SequenceItem> items = std::move(c->items);  // keep the capacity
        *c = TweenCore();
        c->generation = generation;
        items.clear();
        c->items = std::move(items);
    } else {
        c = AddCore();
    }
    c->alive = true;
    c->kind = kind;
    c->ease = lib.settings.defaultEase == Ease::Unset ? Ease::OutQuad : lib.settings.defaultEase;
    c->easeParams = lib.settings.defaultEaseParams;
    c->autoKill = lib.settings.defaultAutoKill;
    c->playing = lib.settings.defaultAutoPlay;
    c->loopType = lib.settings.defaultLoopType;
    // Sequences' children are listed here too until they are adopted; the next compaction then
    // drops them.
    lib.active.push_back({c, c->generation});
    EnsureModule();
    return c;
}

double TotalDuration(const TweenCore& c);

// The time a sequence item takes on its parent's timeline.
double Span(const TweenCore& c) {
    // An endless child counts as one pass, since an infinite span would leave no place for later
    // items. A delay of 0.5 with three loops of 1 second gives 3.5.
    int loops = c.loops < 0 ? 1 : c.loops;
    return c.delay + c.duration * loops;
}

double TotalDuration(const TweenCore& c) {
    if (c.loops < 0) return kInfinite;
    return c.duration * c.loops;
}

// Starts from the present duration and so can only grow it. That keeps gaps from AppendInterval:
// items ending at 2 plus an interval of 1 stay at 3. Children are measured again because their
// delay or loops may have changed since they were added.
void RecomputeSequenceDuration(TweenCore& s) {
    double d = s.duration;
    for (const SequenceItem& item : s.items)
        if (item.core && Alive(item.core, item.generation))
            d = std::max(d, item.start + Span(*item.core));
        else if (!item.core)
            d = std::max(d, item.start);
    s.duration = d;
}

// ---- Targets -------------------------------------------------------------------------------

bool TargetAlive(const TweenCore& c) {
    // Tells whether the target can still be read and written; callers ask this before using the
    // raw target pointers.
    switch (c.target) {
        case TargetKind::None:
            return true;
        case TargetKind::MaterialColor:
        case TargetKind::MaterialAlpha:
            return !c.material.expired();
        default:
            break;
    }
    // WasSet separates "bound, and now gone" from "not bound to an object"; an unbound tween is
    // not stopped by this test.
    if (c.life.WasSet() && !c.life) return false;
    if (c.owner.WasSet()) {
        GameObject* go = c.owner.Get();
        if (!go || go->IsDestroying()) return false;
    }
    return true;
}

// Gives the current value in a common four-component form. Single numbers sit in x, which is also
// where Write looks for them.
Vector4 ReadValue(TweenCore& c) {
    switch (c.target) {
        case TargetKind::Position:
            return Vector4(c.transform->Position(), 0);
        case TargetKind::LocalPosition:
            return Vector4(c.transform->LocalPosition(), 0);
        case TargetKind::PositionAxis:
            return Vector4(c.transform->Position()[c.axis], 0, 0, 0);
        case TargetKind::LocalPositionAxis:
            return Vector4(c.transform->LocalPosition()[c.axis], 0, 0, 0);
        case TargetKind::LocalScale:
            return Vector4(c.transform->LocalScale(), 0);
        case TargetKind::LocalScaleAxis:
            return Vector4(c.transform->LocalScale()[c.axis], 0, 0, 0);
        case TargetKind::Body:
            return Vector4(c.body->GetTweenPosition(), 0);
        case TargetKind::MaterialColor: {
            auto m = c.material.lock();
            Color col = m ? m->GetColor(c.property) : Color();
            return Vector4(col.r, col.g, col.b, col.a);
        }
        case TargetKind::MaterialAlpha: {
            auto m = c.material.lock();
            return Vector4(m ? m->GetColor(c.property).a : 1, 0, 0, 0);
        }
        case TargetKind::Alpha:
            return Vector4(c.alphaTarget->GetTweenAlpha(), 0, 0, 0);
        case TargetKind::Fill:
            return Vector4(c.fillTarget->GetTweenFill(), 0, 0, 0);
        case TargetKind::GraphicColor: {
            Color col = c.colorTarget->GetTweenColor();
            return Vector4(col.r, col.g, col.b, col.a);
        }
        case TargetKind::Custom:
            return c.getter ? c.getter() : Vector4(0);
        default:
            return Vector4(0);
    }
}

Quaternion ReadRotation(TweenCore& c) {
    return c.target == TargetKind::Rotation ? c.transform->Rotation() : c.transform->LocalRotation();
}

// Reads the start value and works out the end (once per tween).
void CaptureValues(TweenCore& c) {
    // Runs when the tween first starts, after the delay, or earlier through DoFrom. With a dead
    // target the values stay uncaptured, and Write then does nothing.
    if (c.valuesCaptured || c.kind != CoreKind::Tweener || !TargetAlive(c)) return;
    c.valuesCaptured = true;
    if (c.target == TargetKind::Rotation || c.target == TargetKind::LocalRotation) {
        Quaternion current = ReadRotation(c);
        // Multiplying on the right applies the given rotation in the target's own, already rotated
        // frame.
        Quaternion given = c.relative ? current * c.endRotParam : c.endRotParam;
        c.startRot = c.from ? given : current;
        c.endRot = c.from ? current : given;
        return;
    }
    Vector4 current = ReadValue(c);
    // A current value of 2 and a parameter of 3 give start 2 and end 5 when relative. With `from`
    // set as well, the tween runs from 5 to 2, so change is -3.
    Vector4 given = c.relative ? current + c.endParam : c.endParam;
    c.startValue = c.from ? given : current;
    c.endValue = c.from ? current : given;
    c.change = c.endValue - c.startValue;
}

// Expects values captured by CaptureValues. `eased` may lie outside 0..1 for the back and elastic
// curves or a custom curve, and the value then goes past its ends.
void Write(TweenCore& c, float eased, int pass) {
    if (c.kind != CoreKind::Tweener || !c.valuesCaptured || c.targetDead) return;
    if (c.target == TargetKind::Rotation || c.target == TargetKind::LocalRotation) {
        Quaternion q = glm::normalize(glm::slerp(c.startRot, c.endRot, eased));
        if (c.target == TargetKind::Rotation)
            c.transform->SetRotation(q);
        else
            c.transform->SetLocalRotation(q);
        return;
    }
    Vector4 v = c.startValue + c.change * eased;
    // Each finished pass shifts the value by one full change: from 0 with change 3, halfway
    // through pass index 2, the result is 1.5 + 6 = 7.5.
    if (c.loopType == TweenLoopType::Incremental && pass > 0) v += c.change * static_cast<float>(pass);
    switch (c.target) {
        case TargetKind::Position:
            c.transform->SetPosition(Vector3(v));
            break;
        case TargetKind::LocalPosition:
            c.transform->SetLocalPosition(Vector3(v));
            break;
        case TargetKind::PositionAxis: {
            // The other two components are read afresh at each write, so separate tweens can drive
            // different axes of one transform together.
            Vector3 p = c.transform->Position();
            p[c.axis] = v.x;
            c.transform->SetPosition(p);
            break;
        }
        case TargetKind::LocalPositionAxis: {
            Vector3 p = c.transform->LocalPosition();
            p[c.axis] = v.x;
            c.transform->SetLocalPosition(p);
            break;
        }
        case TargetKind::LocalScale:
            c.transform->SetLocalScale(Vector3(v));
            break;
        case TargetKind::LocalScaleAxis: {
            Vector3 s = c.transform->LocalScale();
            s[c.axis] = v.x;
            c.transform->SetLocalScale(s);
            break;
        }
        case TargetKind::Body:
            c.body->SetTweenPosition(Vector3(v));
            break;
        case TargetKind::MaterialColor:
            if (auto m = c.material.lock()) m->SetColor(c.property, Color(v.x, v.y, v.z, v.w));
            break;
        case TargetKind::MaterialAlpha:
            if (auto m = c.material.lock()) {
                // The colour is read again so that just the alpha changes and another tween may
                // drive the rest.
                Color col = m->GetColor(c.property);
                col.a = v.x;
                m->SetColor(c.property, col);
            }
            break;
        case TargetKind::Alpha:
            c.alphaTarget->SetTweenAlpha(v.x);
            break;
        case TargetKind::Fill:
            c.fillTarget->SetTweenFill(v.x);
            break;
        case TargetKind::GraphicColor:
            c.colorTarget->SetTweenColor(Color(v.x, v.y, v.z, v.w));
            break;
        case TargetKind::Custom:
            if (c.setter) c.setter(v);
            break;
        default:
            break;
    }
}

// A custom curve takes precedence over the named ease.
float EvaluateEase(const TweenCore& c, float t) {
    if (c.curve) {
        const AnimationCurve& curve = *c.curve;
        if (curve.Empty()) return t;
        // Stretches progress over the curve's key times, which need not be 0..1. With keys from 2
        // to 6, progress 0.25 reads the curve at 3.
        float t0 = curve.Keys().front().time, t1 = curve.Keys().back().time;
        return curve.Evaluate(t0 + (t1 - t0) * std::clamp(t, 0.0f, 1.0f));
    }
    return EaseEvaluate(c.ease, t, c.easeParams);
}

void KillCore(TweenCore& c);

// Runs a callback; false when the tween died during it.
bool Fire(TweenCore& c, const std::function<void()>& f) {
    if (!f) return true;
    // A callback can kill this tween, and its core can even be taken by a new tween before the
    // call returns. The generation taken here reveals both cases.
    uint32_t generation = c.generation;
    // A copy: the callback may kill the tween, which clears its callbacks.
    std::function<void()> keep = f;
    keep();
    return Alive(&c, generation);
}

// Where a point in elapsed time falls within the loops.
struct Pass {
    int pass;         // 0-based pass index
    double position;  // within the pass, 0..duration
    int completed;    // completed loops
};

// With duration 2 and 3 loops, e = 5 gives pass 2, position 1, completed 2. A boundary belongs to
// the pass that begins there: e = 4 gives pass 2, position 0.
Pass PassAt(const TweenCore& c, double e) {
    Pass p{0, 0, 0};
    double total = TotalDuration(c);
    // A zero duration would divide by zero below. A finite tween counts its loops as done at once,
    // on the last pass; an endless one stays at the start of pass 0.
    if (c.duration <= 0) {
        p.completed = e >= total ? std::max(1, c.loops) : 0;
        p.pass = std::max(0, p.completed - 1);
        p.position = 0;
        return p;
    }
    // The end stays on the last pass at full position. Without this case e = 6 of the example
    // above would become pass 3, position 0, and show the start value.
    if (e >= total) {
        p.completed = c.loops;
        p.pass = c.loops - 1;
        p.position = c.duration;
        return p;
    }
    double loop = std::floor(e / c.duration);
    p.completed = static_cast<int>(loop);
    p.pass = p.completed;
    p.position = e - loop * c.duration;
    return p;
}

bool GotoCore(TweenCore& c, double e, bool own, bool inner);
void ResetChildrenState(TweenCore& s);

// Moves a sequence's children from timeline position `from` to `to` within one pass.
bool MoveChildren(TweenCore& s, double from, double to, bool callbacks) {
    // Each callback below may kill the sequence, which clears its items, so the loops return false
    // before touching another item.
    uint32_t generation = s.generation;
    if (to >= from) {
        for (size_t i = 0; i < s.items.size(); ++i) {
            SequenceItem& item = s.items[i];
            if (!item.core) {
                // Open at `from` and closed at `to`, so consecutive steps fire a callback once:
                // one at 0.5 fires in the step from 0.4 to 0.5 and not in the step that leaves
                // 0.5.
                if (callbacks && item.callback && from < item.start && item.start <= to) {
                    // A copy, because killing the sequence from inside the callback clears the
                    // stored function.
                    std::function<void()> cb = item.callback;
                    cb();
                    if (!Alive(&s, generation)) return false;
                }
                continue;
            }
            TweenCore* child = item.core;
            if (!Alive(child, item.generation) || to < item.start) continue;
            double span = Span(*child);
            // Converts to the child's own time, delay included, and clamps it. A large step past
            // the child thus still lands on its exact end.
            double localFrom = std::clamp(from - item.start, 0.0, span);
            double localTo = std::clamp(to - item.start, 0.0, span);
            // Nothing moved, for example because the child has already finished. A child that has
            // not started goes on, since one with a span of 0 has equal ends yet must still run
            // once.
            if (localTo == localFrom && child->started) continue;
            double childE = localTo - child->delay;
            // The child is still in its delay and has not captured values, so its target is left
            // alone. On a later pass, a started child is held at its start instead.
            if (childE < 0 && !child->started) continue;
            GotoCore(*child, std::max(0.0, childE), callbacks, callbacks);
            if (!Alive(&s, generation)) return false;
        }
    } else {
        // Backwards the items are undone in reverse order, so where several children write to one
        // target, the one added first writes last.
        for (size_t k = s.items.size(); k-- > 0;) {
            SequenceItem& item = s.items[k];
            if (!item.core) {
                // The mirror of the forward test: closed at `to`, open at `from`, so the point
                // just left does not fire again.
                if (callbacks && item.callback && to <= item.start && item.start < from) {
                    std::function<void()> cb = item.callback;
                    cb();
                    if (!Alive(&s, generation)) return false;
                }
                continue;
            }
            TweenCore* child = item.core;
            // A child that has not started has written nothing, so there is nothing to undo.
            if (!Alive(child, item.generation) || !child->started) continue;
            double span = Span(*child);
            double localFrom = std::clamp(from - item.start, 0.0, span);
            double localTo = std::clamp(to - item.start, 0.0, span);
            if (localTo == localFrom) continue;
            GotoCore(*child, std::max(0.0, localTo - child->delay), callbacks, callbacks);
            if (!Alive(&s, generation)) return false;
        }
    }
    return true;
}

// Moves a tween or sequence to `e` seconds of its own timeline (loops included, delay not).
// `own`: fire its own callbacks; `inner`: fire a sequence's inner callbacks. False when the
// tween died on the way.
bool GotoCore(TweenCore& c, double e, bool own, bool inner) {
    // The common path for updates, jumps, completion and sequence children. `c` must not be used
    // by a caller after a false result without checking it again.
    uint32_t generation = c.generation;
    double total = TotalDuration(c);
    if (e < 0) e = 0;
    if (e > total) e = total;
    // Happens once per tween, even when callbacks are off; from here on a sequence refuses edits.
    // Values are captured before onStart, so a target moved inside onStart does not shift the
    // start value.
    if (!c.started) {
        c.started = true;
        // Children may have been given another delay or loop count after they were added, so the
        // length is settled here, before the first move.
        if (c.kind == CoreKind::Sequence) RecomputeSequenceDuration(c), total = TotalDuration(c);
        CaptureValues(c);
        if (own && !Fire(c, c.onStart)) return false;
    }
    // A top-level tween dies with its target. A nested one is muted but stays, so that its part of
    // the sequence keeps its time and its callbacks.
    if (c.kind == CoreKind::Tweener && !c.targetDead && !TargetAlive(c)) {
        if (!c.parent) {
            KillCore(c);
            return false;
        }
        c.targetDead = true;
    }
    // Taken before the move, so that the callbacks further down react to the change and not to the
    // state.
    int previousCompleted = c.completedLoops;
    bool wasComplete = c.complete;
    Pass p = PassAt(c, e);
    // With Yoyo, odd pass indices run from end to start.
    bool reversed = c.loopType == TweenLoopType::Yoyo && (p.pass % 2) == 1;

    if (c.kind == CoreKind::Sequence) {
        double local = reversed ? c.duration - p.position : p.position;
        if (p.pass != c.pass) {
            bool forward = p.pass > c.pass;
            // Finish the pass that was running, then enter the new one.
            bool oldReversed = c.loopType == TweenLoopType::Yoyo && (c.pass % 2) == 1;
            // The side on which the old pass ends: the full duration when it ran forward and time
            // moves forward, or when both are reversed; 0 when just one of them is.
            double oldEnd = forward != oldReversed ? c.duration : 0;
            if (!MoveChildren(c, c.position, oldEnd, inner)) return false;
            if (c.loopType == TweenLoopType::Yoyo) {
                // The next yoyo pass begins where the old one ended, so the children need no jump.
                c.position = oldEnd;
            } else {
                double newStart = forward ? 0 : c.duration;
                // Restarting passes jump the children back to the other end without callbacks,
                // since this is no motion the user asked for.
                MoveChildren(c, oldEnd, newStart, false);
                if (!Alive(&c, generation)) return false;
                // A new pass from the start replays everything, callbacks at 0 included.
                if (forward) ResetChildrenState(c);
                // Going forward, -1 lets callbacks at 0 fire again; going backwards, the new pass
                // begins at its end.
                c.position = forward ? -1 : newStart;
            }
            c.pass = p.pass;
        }
        if (!MoveChildren(c, c.position, local, inner)) return false;
        c.position = local;
    } else {
        // A tween without duration goes straight to its end value.
        float t = c.duration > 0 ? static_cast<float>(p.position / c.duration) : 1.0f;
        if (reversed) t = 1 - t;
        if (c.kind == CoreKind::Tweener) Write(c, EvaluateEase(c, t), p.pass);
    }
    // Stored before the callbacks, so a handle queried inside them reports the new state.
    c.elapsed = e;
    c.completedLoops = p.completed;
    c.complete = e >= total;
    if (own) {
        if (!Fire(c, c.onUpdate)) return false;
        // Fires once per step even if a long step finishes several loops, and not when moving
        // backwards.
        if (p.completed > previousCompleted && !Fire(c, c.onStepComplete)) return false;
        // Fires on the transition to complete, so moving again to the end does not repeat it.
        if (c.complete && !wasComplete && !Fire(c, c.onComplete)) return false;
    }
    return true;
}

// Makes the children ready to play again without writing to their targets. `started` and the
// captured values are kept: the new pass reuses the first start values and does not fire onStart
// again.
void ResetChildrenState(TweenCore& s) {
    for (SequenceItem& item : s.items) {
        TweenCore* child = item.core;
        if (!child || !Alive(child, item.generation)) continue;
        child->elapsed = 0;
        child->completedLoops = 0;
        child->complete = false;
        child->pass = 0;
        child->position = -1;
        if (child->kind == CoreKind::Sequence) ResetChildrenState(*child);
    }
}

// Puts the target back to its start value and leaves the tween paused; Restart sets it playing
// afterwards. The tween dies here if it is top level and its target is gone.
void RewindCore(TweenCore& c, bool includeDelay) {
    if (c.kind == CoreKind::Sequence) {
        if (c.started) {
            // Back to the start of the current pass, then to the timeline's start.
            if (c.position > 0) MoveChildren(c, c.position, 0, false);
            ResetChildrenState(c);
        }
        c.position = -1;
        c.pass = 0;
    } else if (c.kind == CoreKind::Tweener && c.valuesCaptured && !c.targetDead) {
        if (!TargetAlive(c)) {
            if (!c.parent) {
                KillCore(c);
                return;
            }
            c.targetDead = true;
        } else {
            Write(c, EvaluateEase(c, 0), 0);
        }
    }
    c.elapsed = 0;
    c.completedLoops = 0;
    c.complete = false;
    c.playing = false;
    c.backwards = false;
    // Without this the tween replays at once, because its delay still counts as served.
    if (includeDelay) c.elapsedDelay = 0;
}

// Decides what becomes of a top-level tween after a move. Reaching the end forward can kill it,
// while running back to 0 just pauses it, so it can be played again.
void AfterStep(TweenCore& c) {
    if (!c.alive || c.parent) return;
    if (!c.backwards && c.complete) {
        c.playing = false;
        if (c.autoKill) KillCore(c);
    } else if (c.backwards && c.elapsed <= 0 && c.started) {
        c.playing = false;
    }
}

// Advances one top-level tween by a scaled time step. The delay is served when moving forward;
// backward motion does not wait for it.
void StepTop(TweenCore& c, double dt) {
    uint32_t generation = c.generation;
    if (!c.backwards) {
        if (c.elapsedDelay < c.delay) {
            c.elapsedDelay += static_cast<float>(dt);
            if (c.elapsedDelay < c.delay) return;
            // The part of the step beyond the delay goes to the timeline. With a delay of 1, 0.95
            // served and a step of 0.1, the tween begins 0.05 seconds in, so timing does not
            // depend on the frame rate.
            dt = c.elapsedDelay - c.delay;
            c.elapsedDelay = c.delay;
        }
        if (!GotoCore(c, c.elapsed + dt, true, true)) return;
    } else {
        if (!GotoCore(c, c.elapsed - dt, true, true)) return;
    }
    if (Alive(&c, generation)) AfterStep(c);
}

// Ends a tween and its children, and makes every handle to it stale. The core goes to pendingFree
// and is reusable after FlushFree.
void KillCore(TweenCore& c) {
    if (!c.alive || c.killing) return;
    c.killing = true;
    if (c.onKill) {
        // Moved out first so that it runs once. The tween is still alive during the call, so its
        // handle still answers there.
        std::function<void()> f = std::move(c.onKill);
        c.onKill = nullptr;
        f();
    }
    for (SequenceItem& item : c.items)
        if (item.core && Alive(item.core, item.generation)) {
            item.core->parent = nullptr;  // let it die as a top-level tween would
            KillCore(*item.core);
        }
    c.alive = false;
    c.killing = false;
    // From here on, copies of the old generation no longer match.
    ++c.generation;
    // Release what the tween holds now; the core itself is reused later.
    c.onStart = c.onUpdate = c.onStepComplete = c.onComplete = nullptr;
    c.getter = nullptr;
    c.setter = nullptr;
    c.curve.reset();
    c.life.Reset();
    c.owner.Reset();
    c.material.reset();
    // Callback items may hold captured objects; clearing the vector keeps its capacity for the
    // core's next use.
    for (SequenceItem& item : c.items) item.callback = nullptr;
    c.items.clear();
    Lib().pendingFree.push_back(&c);
    Lib().activeDirty = true;
    ++Lib().staleEntries;
}

// Hands killed cores back for reuse and drops dead entries from `active`. A kill outside an
// update compacts only once the dead entries are half of the list, so that tearing down n
// tweens one by one costs O(n), not O(n^2); updates skip dead entries meanwhile.
void FlushFree(bool compactNow = true) {
    Library& lib = Lib();
    // A walk is in progress further up the call stack; the outermost one calls this again when it
    // has finished.
    if (lib.updating > 0) return;
    // With 100 entries, the first 49 single kills leave the list alone and the 50th compacts it.
    if (lib.activeDirty && (compactNow || lib.staleEntries * 2 >= lib.active.size())) {
        lib.activeDirty = false;
        lib.staleEntries = 0;
        size_t out = 0;
        // Compacts in place and keeps the order, so tweens are still updated in the order they
        // were created. Adopted children are dropped as well, since their sequence steps them.
        for (size_t i = 0; i < lib.active.size(); ++i) {
            const ActiveEntry& e = lib.active[i];
            if (!Alive(e.core, e.generation) || e.core->parent) continue;
            lib.active[out++] = e;
        }
        lib.active.resize(out);
    }
    // Cores are released even when the list was not compacted: their old entries carry an outdated
    // generation, so reuse cannot revive them.
    for (TweenCore* c : lib.pendingFree) lib.freeList.push_back(c);
    lib.pendingFree.clear();
}

// ---- Creation helpers ------------------------------------------------------------------------

Tween MakeTween(TweenCore* c) { return tween_detail::Access::Make(c, c->generation); }

// Ties the tween to an object's life. With null the tween has no such tie and runs until it ends
// or is killed.
void BindObject(TweenCore& c, const Object* object) {
    if (!object) return;
    // A transform lives inside its scene object, so the object's life covers it.
    if (auto* t = dynamic_cast<const Transform*>(object)) {
        c.owner = Ref<GameObject>(t->GetGameObject());
        return;
    }
    if (auto* go = dynamic_cast<const GameObject*>(object)) {
        c.owner = Ref<GameObject>(const_cast<GameObject*>(go));
        return;
    }
    // Other objects are watched themselves, and a component also through its scene object, so the
    // tween stops when either goes away.
    c.life = Ref<Object>(const_cast<Object*>(object));
    if (auto* comp = dynamic_cast<const Component*>(object)) c.owner = Ref<GameObject>(comp->GetGameObject());
}

// Common setup for the transform factories; `axis` matters for the single-axis kinds.
TweenCore* TransformTween(Transform* target, TargetKind kind, const Vector4& to, float duration, int axis = 0) {
    TweenCore* c = NewCore(CoreKind::Tweener);
    c->target = kind;
    c->axis = axis;
    c->transform = target;
    c->targetKey = target;
    c->endParam = to;
    c->duration = duration;
    BindObject(*c, target);
    // With no transform the kind becomes None, so nothing dereferences the pointer, while duration
    // and callbacks still work.
    if (!target) c->targetDead = true, c->target = TargetKind::None;
    return c;
}

TweenCore* RotationTween(Transform* target, TargetKind kind, const Quaternion& to, float duration) {
    // The vector end value is a filler here; CaptureValues reads endRotParam for the rotation
    // kinds.
    TweenCore* c = TransformTween(target, kind, Vector4(0), duration);
    c->endRotParam = to;
    return c;
}

// Builds a tween for a target known through an interface. The cross-cast to Object is needed to
// watch the target's life, so a target that is no Object is refused. Callers check the resulting
// kind before they store the interface pointer.
template <class I>
TweenCore* InterfaceTween(I* target, TargetKind kind, const Vector4& to, float duration) {
    TweenCore* c = NewCore(CoreKind::Tweener);
    c->duration = duration;
    c->endParam = to;
    const Object* object = dynamic_cast<const Object*>(target);
    if (!target || !object) {
        if (target) Log::Error("Tween target does not derive from Object; the tween does nothing");
        c->target = TargetKind::None;
        return c;
    }
    c->target = kind;
    c->targetKey = object;
    BindObject(*c, object);
    return c;
}

Vector4 ToV4(const Color& c) { return Vector4(c.r, c.g, c.b, c.a); }

}  // namespace

// ---- TweenHandle -----------------------------------------------------------------------------

TweenCore* TweenHandle::Core() const { return Alive(core_, generation_) ? core_ : nullptr; }

bool TweenHandle::IsPlaying() const {
    TweenCore* c = Core();
    if (!c) return false;
    // A child's own `playing` flag is off, so the outermost sequence answers for it.
    if (c->parent) {
        TweenCore* root = c->parent;
        while (root->parent) root = root->parent;
        return root->playing && !root->complete;
    }
    return c->playing && !c->complete;
}
bool TweenHandle::IsComplete() const {
    TweenCore* c = Core();
    return c && c->complete;
}
bool TweenHandle::IsBackwards() const {
    TweenCore* c = Core();
    return c && c->backwards;
}
// The length leaves out the delay; -1 stands for endless loops.
float TweenHandle::Duration(bool includeLoops) const {
    TweenCore* c = Core();
    if (!c) return 0;
    // Children may have changed since they were added, and the stored length is settled only at
    // the start.
    if (c->kind == CoreKind::Sequence && !c->started) RecomputeSequenceDuration(*c);
    if (!includeLoops) return static_cast<float>(c->duration);
    return c->loops < 0 ? -1.0f : static_cast<float>(TotalDuration(*c));
}
// Within one pass the time counts upward even on a reversed yoyo pass.
float TweenHandle::Elapsed(bool includeLoops) const {
    TweenCore* c = Core();
    if (!c) return 0;
    if (includeLoops) return static_cast<float>(c->elapsed);
    return static_cast<float>(PassAt(*c, c->elapsed).position);
}
// With duration 2, 4 loops and 5 seconds elapsed, this gives 5 / 8 = 0.625 with loops and 1 / 2 =
// 0.5 without.
float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    TweenCore* c = Core();
    if (!c) return 0;
    double total = includeLoops ? TotalDuration(*c) : c->duration;
    // No ratio exists for a zero or infinite total: endless loops report 0, and a zero length
    // reports 1 once complete.
    if (!(total > 0) || std::isinf(total))
        return includeLoops && std::isinf(total) ? 0.0f : (c->complete ? 1.0f : 0.0f);
    double e = includeLoops ? c->elapsed : PassAt(*c, c->elapsed).position;
    return static_cast<float>(e / total);
}
float TweenHandle::Delay() const {
    TweenCore* c = Core();
    return c ? c->delay : 0;
}
int TweenHandle::Loops() const {
    TweenCore* c = Core();
    return c ? c->loops : 0;
}
int TweenHandle::CompletedLoops() const {
    TweenCore* c = Core();
    return c ? c->completedLoops : 0;
}
TweenId TweenHandle::Id() const {
    TweenCore* c = Core();
    return c ? c->id : TweenId();
}

namespace {
// Control calls on a tween inside a sequence are refused: the sequence drives it.
TweenCore* TopLevel(TweenCore* c, const char* what) {
    // A dead handle is ignored quietly; a nested tween gets a warning.
    if (!c) return nullptr;
    if (c->parent) {
        Log::Warning(std::string("Tween: ") + what + " ignored on a tween inside a sequence");
        return nullptr;
    }
    return c;
}
}  // namespace

void TweenHandle::Play() {
    // A finished tween stays stopped unless it is set to run backwards; Restart is the way to
    // replay it.
    if (TweenCore* c = TopLevel(Core(), "Play"))
        if (!c->complete || c->backwards) c->playing = true;
}
void TweenHandle::Pause() {
    if (TweenCore* c = TopLevel(Core(), "Pause")) c->playing = false;
}
void TweenHandle::TogglePause() {
    if (TweenCore* c = TopLevel(Core(), "TogglePause")) {
        if (c->playing)
            c->playing = false;
        else
            Play();
    }
}
void TweenHandle::PlayForward() {
    if (TweenCore* c = TopLevel(Core(), "PlayForward")) {
        c->backwards = false;
        if (!c->complete) c->playing = true;
    }
}
void TweenHandle::PlayBackwards() {
    if (TweenCore* c = TopLevel(Core(), "PlayBackwards")) {
        // Nothing has been played yet, so there is nothing to run back.
        if (c->elapsed <= 0) return;
        c->backwards = true;
        // Cleared so that the tween counts as playing and fires onComplete again if it later
        // returns to the end.
        c->complete = false;
        c->playing = true;
    }
}
void TweenHandle::Rewind(bool includeDelay) {
    if (TweenCore* c = TopLevel(Core(), "Rewind")) RewindCore(*c, includeDelay);
}
void TweenHandle::Restart(bool includeDelay) {
    TweenCore* c = TopLevel(Core(), "Restart");
    if (!c) return;
    // Rewinding kills a tween whose target is gone, so the core is checked before it is set
    // playing.
    uint32_t generation = c->generation;
    RewindCore(*c, includeDelay);
    if (Alive(c, generation)) c->playing = true;
}
void TweenHandle::Complete(bool withCallbacks) {
    TweenCore* c = TopLevel(Core(), "Complete");
    // An endless tween has no end to jump to.
    if (!c || c->loops < 0 || c->complete) return;
    uint32_t generation = c->generation;
    // Marks the delay as served, so the jump does not leave it pending.
    c->elapsedDelay = c->delay;
    c->backwards = false;
    // The tween's own callbacks fire either way; `withCallbacks` governs those inside a sequence.
    if (!GotoCore(*c, TotalDuration(*c), true, withCallbacks)) return;
    if (Alive(c, generation)) AfterStep(*c);
}
void TweenHandle::Goto(float elapsed, bool andPlay) {
    TweenCore* c = TopLevel(Core(), "Goto");
    if (!c) return;
    uint32_t generation = c->generation;
    c->elapsedDelay = c->delay;
    // Jumps silently: neither its own nor inner callbacks fire, and AfterStep is not called, so
    // auto-kill does not apply.
    if (!GotoCore(*c, elapsed, false, false)) return;
    if (!Alive(c, generation)) return;
    // A tween sent to its end by Goto stays (paused) until killed.
    c->playing = andPlay && !c->complete;
}
void TweenHandle::Kill(bool complete) {
    TweenCore* c = Core();
    if (!c) return;
    // The child cannot be removed without changing the sequence's timing.
    if (c->parent) {
        // Inside a sequence: stop writing, the sequence plays on.
        c->targetDead = true;
        return;
    }
    // Jumps to the end first, with the tween's own callbacks but without a sequence's inner ones.
    // Such a callback may already have killed it.
    if (complete && c->loops >= 0 && !c->complete) {
        uint32_t generation = c->generation;
        GotoCore(*c, TotalDuration(*c), true, false);
        if (!Alive(c, generation)) return;
    }
    KillCore(*c);
    FlushFree(false);
}

void TweenHandle::DoSetEase(Ease ease) {
    if (TweenCore* c = Core()) {
        // Unset means the library default; if that is Unset too, OutQuad applies, as in NewCore.
        if (ease == Ease::Unset) ease = Tweens::Settings().defaultEase;
        if (ease == Ease::Unset) ease = Ease::OutQuad;
        c->ease = ease;
        // EvaluateEase prefers a curve, so a leftover one would hide the ease set here.
        c->curve.reset();
    }
}
void TweenHandle::DoSetEaseParams(const EaseParams& params) {
    if (TweenCore* c = Core()) c->easeParams = params;
}
void TweenHandle::DoSetEaseCurve(const AnimationCurve& curve) {
    // Keeps its own copy, so the caller's curve can change or go away.
    if (TweenCore* c = Core()) c->curve = std::make_shared<AnimationCurve>(curve);
}
void TweenHandle::DoSetDelay(float delay) {
    if (TweenCore* c = Core()) {
        // Negative and NaN delays become 0.
        c->delay = delay > 0 ? delay : 0;
        if (c->elapsedDelay > c->delay) c->elapsedDelay = c->delay;
    }
}
void TweenHandle::DoSetLoops(int loops, TweenLoopType type) {
    TweenCore* c = Core();
    if (!c) return;
    // The loop count shapes the total length and pass numbers that are already in use once the
    // tween runs.
    if (c->started) {
        Log::Warning("Tween: SetLoops ignored on a tween that has started");
        return;
    }
    // -1 is the sole value for endless loops; 0 and lower numbers mean one pass.
    if (loops == 0 || loops < -1) loops = 1;
    if (loops < 0 && c->parent) {
        Log::Warning("Tween: infinite loops inside a sequence play once");
        loops = 1;
    }
    c->loops = loops;
    c->loopType = type;
}
void TweenHandle::DoSetAutoKill(bool autoKill) {
    if (TweenCore* c = Core()) c->autoKill = autoKill;
}
void TweenHandle::DoSetId(TweenId id) {
    if (TweenCore* c = Core()) c->id = std::move(id);
}
void TweenHandle::DoSetUpdate(bool ignoreTimeScale) {
    if (TweenCore* c = Core()) c->ignoreTimeScale = ignoreTimeScale;
}
void TweenHandle::DoSetTimeScale(float scale) {
    // A scale of 0 freezes the tween while it still counts as playing; negative scales end up
    // there too.
    if (TweenCore* c = Core()) c->timeScale = scale > 0 ? scale : 0;
}
void TweenHandle::DoSetRelative(bool relative) {
    if (TweenCore* c = Core())
        if (!c->valuesCaptured) c->relative = relative;
}
// Captures now rather than after the delay and writes the start value at once, so the target jumps
// there immediately. Since capturing fixes the values, relative mode has to be set before this
// call.
void TweenHandle::DoFrom() {
    TweenCore* c = Core();
    if (!c || c->kind != CoreKind::Tweener || c->valuesCaptured) return;
    c->from = true;
    CaptureValues(*c);
    if (c->valuesCaptured) Write(*c, EvaluateEase(*c, 0), 0);
}
// This and the setters below replace the previous callback rather than add to it.
void TweenHandle::DoOnStart(std::function<void()> f) {
    if (TweenCore* c = Core()) c->onStart = std::move(f);
}
void TweenHandle::DoOnUpdate(std::function<void()> f) {
    if (TweenCore* c = Core()) c->onUpdate = std::move(f);
}
void TweenHandle::DoOnStepComplete(std::function<void()> f) {
    if (TweenCore* c = Core()) c->onStepComplete = std::move(f);
}
void TweenHandle::DoOnComplete(std::function<void()> f) {
    if (TweenCore* c = Core()) c->onComplete = std::move(f);
}
void TweenHandle::DoOnKill(std::function<void()> f) {
    if (TweenCore* c = Core()) c->onKill = std::move(f);
}

// ---- Sequence --------------------------------------------------------------------------------

bool Sequence::CanEdit() const {
    // Once started, children have captured values and positions have been applied, so moving items
    // would break the timeline.
    TweenCore* c = Core();
    if (!c) return false;
    if (c->started) {
        Log::Warning("Sequence: cannot be changed once it has started");
        return false;
    }
    return true;
}

namespace {
bool Adoptable(TweenCore* s, TweenCore* child) {
    if (!child) {
        Log::Warning("Sequence: a killed or empty tween cannot be added");
        return false;
    }
    // A child has one parent and must begin under its control, with its values not yet captured.
    if (child->parent || child->started || child == s) {
        Log::Warning("Sequence: a tween that is nested or has started cannot be added");
        return false;
    }
    // Checks the whole chain of ancestors: a cycle would make GotoCore recurse and the search for
    // the root loop without end.
    for (TweenCore* p = s->parent; p; p = p->parent)
        if (p == child) {
            Log::Warning("Sequence: a sequence cannot hold its own parent");
            return false;
        }
    return true;
}

void Adopt(TweenCore* s, TweenCore* child, double at) {
    child->parent = s;
    // The child's entry in the active list is obsolete now, but a walk may be using that list, so
    // it is just counted for the next compaction.
    Lib().activeDirty = true;
    ++Lib().staleEntries;
    child->playing = false;
    if (child->loops < 0) {
        Log::Warning("Tween: infinite loops inside a sequence play once");
        child->loops = 1;
    }
    // An inner sequence must know its length before the outer one measures its span.
    if (child->kind == CoreKind::Sequence) RecomputeSequenceDuration(*child);
    s->items.push_back({child, child->generation, at, nullptr});
    s->lastItemStart = at;
    RecomputeSequenceDuration(*s);
}
}  // namespace

Sequence& Sequence::Append(const TweenHandle& tween) {
    if (!CanEdit()) return *this;
    TweenCore* s = Core();
    TweenCore* child = tween.Core();
    if (!Adoptable(s, child)) return *this;
    // Refreshes the end first: a child added earlier may have been given a longer delay or more
    // loops since.
    RecomputeSequenceDuration(*s);
    Adopt(s, child, s->duration);
    return *this;
}
Sequence& Sequence::Prepend(const TweenHandle& tween) {
    if (!CanEdit()) return *this;
    TweenCore* s = Core();
    TweenCore* child = tween.Core();
    if (!Adoptable(s, child)) return *this;
    if (child->kind == CoreKind::Sequence) RecomputeSequenceDuration(*child);
    // Measured before anything moves, because existing items shift by the full span of the
    // newcomer, its delay included.
    double span = Span(*child);
    for (SequenceItem& item : s->items) item.start += span;
    s->duration += span;
    // This also sets the last item start to 0, so a Join that follows runs alongside the prepended
    // tween.
    Adopt(s, child, 0);
    return *this;
}
Sequence& Sequence::Join(const TweenHandle& tween) {
    if (!CanEdit()) return *this;
    TweenCore* s = Core();
    TweenCore* child = tween.Core();
    if (!Adoptable(s, child)) return *this;
    // After appending A (2 seconds) and then B, a joined C starts at 2 together with B.
    Adopt(s, child, s->lastItemStart);
    return *this;
}
Sequence& Sequence::Insert(float time, const TweenHandle& tween) {
    if (!CanEdit()) return *this;
    TweenCore* s = Core();
    TweenCore* child = tween.Core();
    if (!Adoptable(s, child)) return *this;
    // Overlap with other items is allowed; the sequence grows if the tween ends later than the
    // present end.
    Adopt(s, child, time > 0 ? time : 0);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (!CanEdit() || !(seconds > 0)) return *this;
    TweenCore* s = Core();
    RecomputeSequenceDuration(*s);
    // The gap is stored as extra length with no item, so the next Append starts after it.
    s->duration += seconds;
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    if (!CanEdit() || !(seconds > 0)) return *this;
    TweenCore* s = Core();
    for (SequenceItem& item : s->items) item.start += seconds;
    // Moves along with the items, so Join still finds the last one.
    s->lastItemStart += seconds;
    s->duration += seconds;
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (!CanEdit()) return *this;
    TweenCore* s = Core();
    // Brings the length up to date, so the callback lands behind children whose timing changed
    // after they were added.
    RecomputeSequenceDuration(*s);
    return InsertCallback(static_cast<float>(s->duration), std::move(callback));
}
Sequence& Sequence::JoinCallback(std::function<void()> callback) {
    if (!CanEdit()) return *this;
    return InsertCallback(static_cast<float>(Core()->lastItemStart), std::move(callback));
}
Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (!CanEdit()) return *this;
    TweenCore* s = Core();
    double at = time > 0 ? time : 0;
    // The null core marks the item as a callback.
    s->items.push_back({nullptr, 0, at, std::move(callback)});
    s->lastItemStart = at;
    RecomputeSequenceDuration(*s);
    return *this;
}

// ---- Tweens ----------------------------------------------------------------------------------

Tween Tweens::Move(Transform* t, const Vector3& to, float d) {
    return MakeTween(TransformTween(t, TargetKind::Position, Vector4(to, 0), d));
}
// For the single-axis factories the last argument picks the component (0, 1 or 2 for x, y, z), and
// the end value travels in x.
Tween Tweens::MoveX(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::PositionAxis, Vector4(to, 0, 0, 0), d, 0));
}
Tween Tweens::MoveY(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::PositionAxis, Vector4(to, 0, 0, 0), d, 1));
}
Tween Tweens::MoveZ(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::PositionAxis, Vector4(to, 0, 0, 0), d, 2));
}
Tween Tweens::LocalMove(Transform* t, const Vector3& to, float d) {
    return MakeTween(TransformTween(t, TargetKind::LocalPosition, Vector4(to, 0), d));
}
Tween Tweens::LocalMoveX(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::LocalPositionAxis, Vector4(to, 0, 0, 0), d, 0));
}
Tween Tweens::LocalMoveY(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::LocalPositionAxis, Vector4(to, 0, 0, 0), d, 1));
}
Tween Tweens::LocalMoveZ(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::LocalPositionAxis, Vector4(to, 0, 0, 0), d, 2));
}
Tween Tweens::Scale(Transform* t, const Vector3& to, float d) {
    return MakeTween(TransformTween(t, TargetKind::LocalScale, Vector4(to, 0), d));
}
Tween Tweens::Scale(Transform* t, float to, float d) { return Scale(t, Vector3(to), d); }
Tween Tweens::ScaleX(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::LocalScaleAxis, Vector4(to, 0, 0, 0), d, 0));
}
Tween Tweens::ScaleY(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::LocalScaleAxis, Vector4(to, 0, 0, 0), d, 1));
}
Tween Tweens::ScaleZ(Transform* t, float to, float d) {
    return MakeTween(TransformTween(t, TargetKind::LocalScaleAxis, Vector4(to, 0, 0, 0), d, 2));
}
// Euler angles become one quaternion and the tween slerps to it, taking the shorter way: from 0 to
// 350 degrees about one axis it turns back by 10.
Tween Tweens::Rotate(Transform* t, const Vector3& toEuler, float d) {
    return MakeTween(RotationTween(t, TargetKind::Rotation, Quat::Euler(toEuler), d));
}
Tween Tweens::LocalRotate(Transform* t, const Vector3& toEuler, float d) {
    return MakeTween(RotationTween(t, TargetKind::LocalRotation, Quat::Euler(toEuler), d));
}
Tween Tweens::RotateQuaternion(Transform* t, const Quaternion& to, float d) {
    return MakeTween(RotationTween(t, TargetKind::Rotation, to, d));
}
Tween Tweens::BodyMove(ITweenBodyTarget* body, const Vector3& to, float d) {
    TweenCore* c = InterfaceTween(body, TargetKind::Body, Vector4(to, 0), d);
    // Stored only if InterfaceTween accepted the target; otherwise the kind is None and the
    // pointer is not needed.
    if (c->target == TargetKind::Body) c->body = body;
    return MakeTween(c);
}
Tween Tweens::MaterialColor(const MaterialPtr& material, const Color& to, float d, const std::string& property) {
    TweenCore* c = NewCore(CoreKind::Tweener);
    c->duration = d;
    c->endParam = ToV4(to);
    c->property = property;
    // Held weakly, so the tween does not keep the material alive and stops when it is gone.
    c->material = material;
    c->targetKey = material.get();
    c->target = material ? TargetKind::MaterialColor : TargetKind::None;
    return MakeTween(c);
}
Tween Tweens::MaterialFade(const MaterialPtr& material, float toAlpha, float d, const std::string& property) {
    // Reuses the colour setup, then switches the kind. That works because the values are not read
    // until the tween starts.
    Tween t = MaterialColor(material, Color(), d, property);
    if (TweenCore* c = t.Core()) {
        c->endParam = Vector4(toAlpha, 0, 0, 0);
        if (material) c->target = TargetKind::MaterialAlpha;
    }
    return t;
}
Tween Tweens::Fade(ITweenAlphaTarget* target, float to, float d) {
    TweenCore* c = InterfaceTween(target, TargetKind::Alpha, Vector4(to, 0, 0, 0), d);
    if (c->target == TargetKind::Alpha) c->alphaTarget = target;
    return MakeTween(c);
}
Tween Tweens::FillAmount(ITweenFillTarget* target, float to, float d) {
    TweenCore* c = InterfaceTween(target, TargetKind::Fill, Vector4(to, 0, 0, 0), d);
    if (c->target == TargetKind::Fill) c->fillTarget = target;
    return MakeTween(c);
}
Tween Tweens::GraphicColor(ITweenColorTarget* target, const Color& to, float d) {
    TweenCore* c = InterfaceTween(target, TargetKind::GraphicColor, ToV4(to), d);
    if (c->target == TargetKind::GraphicColor) c->colorTarget = target;
    return MakeTween(c);
}

namespace {
// Without a lifetime object the caller must make sure that whatever the functions capture outlives
// the tween, or kill it through its handle.
TweenCore* CustomTween(const Vector4& to, float d, const Object* lifetime) {
    TweenCore* c = NewCore(CoreKind::Tweener);
    c->duration = d;
    c->endParam = to;
    c->target = TargetKind::Custom;
    c->targetKey = lifetime;
    BindObject(*c, lifetime);
    return c;
}
}  // namespace

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float d,
                 const Object* lifetime) {
    TweenCore* c = CustomTween(Vector4(to, 0, 0, 0), d, lifetime);
    // Wrapped only if set, since calling an empty function would throw. Without a getter the tween
    // starts from 0.
    if (getter) c->getter = [g = std::move(getter)] { return Vector4(g(), 0, 0, 0); };
    if (setter) c->setter = [s = std::move(setter)](const Vector4& v) { s(v.x); };
    return MakeTween(c);
}
Tween Tweens::To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& to,
                 float d, const Object* lifetime) {
    TweenCore* c = CustomTween(Vector4(to, 0), d, lifetime);
    if (getter) c->getter = [g = std::move(getter)] { return Vector4(g(), 0); };
    if (setter) c->setter = [s = std::move(setter)](const Vector4& v) { s(Vector3(v)); };
    return MakeTween(c);
}
Tween Tweens::To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& to, float d,
                 const Object* lifetime) {
    TweenCore* c = CustomTween(ToV4(to), d, lifetime);
    if (getter) c->getter = [g = std::move(getter)] { return ToV4(g()); };
    if (setter) c->setter = [s = std::move(setter)](const Vector4& v) { s(Color(v.x, v.y, v.z, v.w)); };
    return MakeTween(c);
}

// The sequence is already in the active list and, unless auto-play is off, starts at the next
// update, so its items should be added before then.
Sequence Tweens::CreateSequence() {
    TweenCore* c = NewCore(CoreKind::Sequence);
    return Sequence(c, c->generation);
}

Tween Tweens::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    TweenCore* c = NewCore(CoreKind::Callback);
    // The wait is the tween's duration, not its delay, so its progress can be queried and Complete
    // fires the callback early.
    c->duration = delay > 0 ? delay : 0;
    c->ignoreTimeScale = ignoreTimeScale;
    c->onComplete = std::move(callback);
    // Overrides the library default, so a finished call is cleaned up even where other tweens are
    // kept.
    c->autoKill = true;
    return MakeTween(c);
}

namespace {
// Applies the action to matching top-level tweens and returns how many matched. Nested ones are
// left to their sequence.
template <class Match, class Action>
int ForEachTopLevel(Match match, Action action) {
    Library& lib = Lib();
    int n = 0;
    ++lib.updating;  // keep cores from being reused while walking
    // Fixed at the start, so tweens created by callbacks during the walk are not visited.
    size_t count = lib.active.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, because a new tween can make the list reallocate.
        ActiveEntry e = lib.active[i];
        if (!Alive(e.core, e.generation) || e.core->parent || !match(*e.core)) continue;
        action(tween_detail::Access::Make(e.core, e.generation));
        ++n;
    }
    --lib.updating;
    FlushFree(false);
    return n;
}

// Looks at both the id object and the target. Null matches nothing, which keeps tweens without a
// target out.
bool MatchesObject(const TweenCore& c, const void* p) { return p && (c.id.object == p || c.targetKey == p); }
bool MatchesName(const TweenCore& c, const char* name) { return name && *name && c.id.name == name; }
}  // namespace

int Tweens::Kill(const void* idOrTarget, bool complete) {
    if (!idOrTarget) return 0;
    // Tweens inside sequences that write to the target stop writing.
    int nested = 0;
    // Walks every core, because children are dropped from the active list once adopted.
    for (TweenCore* owned : Lib().all) {
        TweenCore& c = *owned;
        if (c.alive && c.parent && c.targetKey == idOrTarget && !c.targetDead) {
            c.targetDead = true;
            ++nested;
        }
    }
    return nested + ForEachTopLevel([&](const TweenCore& c) { return MatchesObject(c, idOrTarget); },
                                    [&](Tween t) { t.Kill(complete); });
}
int Tweens::Kill(const char* id, bool complete) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesName(c, id); }, [&](Tween t) { t.Kill(complete); });
}
int Tweens::Kill(const std::string& id, bool complete) { return Kill(id.c_str(), complete); }
// Children die with their sequence and are not counted separately.
int Tweens::KillAll(bool complete) {
    return ForEachTopLevel([](const TweenCore&) { return true; }, [&](Tween t) { t.Kill(complete); });
}
// The count covers matches, including endless or finished tweens on which Complete has no effect.
int Tweens::Complete(const void* p) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesObject(c, p); }, [](Tween t) { t.Complete(); });
}
int Tweens::Complete(const char* id) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesName(c, id); }, [](Tween t) { t.Complete(); });
}
int Tweens::Pause(const void* p) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesObject(c, p); }, [](Tween t) { t.Pause(); });
}
int Tweens::Pause(const char* id) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesName(c, id); }, [](Tween t) { t.Pause(); });
}
int Tweens::Play(const void* p) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesObject(c, p); }, [](Tween t) { t.Play(); });
}
int Tweens::Play(const char* id) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesName(c, id); }, [](Tween t) { t.Play(); });
}
int Tweens::Restart(const void* p) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesObject(c, p); }, [](Tween t) { t.Restart(); });
}
int Tweens::Restart(const char* id) {
    return ForEachTopLevel([&](const TweenCore& c) { return MatchesName(c, id); }, [](Tween t) { t.Restart(); });
}
// Counts with an empty action, so asking changes nothing; tweens inside a sequence do not count.
bool Tweens::IsTweening(const void* p, bool alsoPaused) {
    return ForEachTopLevel(
               [&](const TweenCore& c) { return MatchesObject(c, p) && (alsoPaused || (c.playing && !c.complete)); },
               [](Tween) {}) > 0;
}
bool Tweens::IsTweening(const char* id, bool alsoPaused) {
    return ForEachTopLevel(
               [&](const TweenCore& c) { return MatchesName(c, id) && (alsoPaused || (c.playing && !c.complete)); },
               [](Tween) {}) > 0;
}
// Creates cores and reserves list space up front, so that later tweening within these numbers
// needs fewer allocations while the game runs.
void Tweens::Prewarm(int tweens, size_t sequenceItems) {
    Library& lib = Lib();
    while (lib.all.size() < static_cast<size_t>(tweens)) lib.freeList.push_back(AddCore());
    for (TweenCore* c : lib.all)
        if (c->items.capacity() < sequenceItems) c->items.reserve(sequenceItems);
    // Every core can be free, pending or listed as active at once; the active list keeps dead
    // entries until they are half of it.
    lib.freeList.reserve(lib.all.size());
    lib.pendingFree.reserve(lib.all.size());
    lib.active.reserve(2 * lib.all.size());
}

int Tweens::ActiveCount() {
    return ForEachTopLevel([](const TweenCore&) { return true; }, [](Tween) {});
}
int Tweens::PlayingCount() {
    return ForEachTopLevel([](const TweenCore& c) { return c.playing && !c.complete; }, [](Tween) {});
}

void Tweens::ManualUpdate(float scaledDelta, float unscaledDelta) {
    Library& lib = Lib();
    ++lib.updating;
    size_t count = lib.active.size();  // tweens created during the update wait for the next one
    for (size_t i = 0; i < count; ++i) {
        ActiveEntry e = lib.active[i];
        TweenCore* c = e.core;
        // Skips paused tweens, children stepped by their sequence, and tweens killed earlier in
        // this same update.
        if (!Alive(c, e.generation) || c->parent || !c->playing) continue;
        // The tween's own scale applies on top of either clock.
        double dt = static_cast<double>(c->ignoreTimeScale ? unscaledDelta : scaledDelta) * c->timeScale;
        StepTop(*c, dt);
    }
    // Lowered before the flush, which does nothing while a walk is open.
    --lib.updating;
    FlushFree();
}

void Tweens::SetUpdateMode(TweenUpdateMode mode) { Lib().mode = mode; }
TweenUpdateMode Tweens::UpdateMode() { return Lib().mode; }
// A live reference: changes apply to tweens created from then on.
TweenSettings& Tweens::Settings() { return Lib().settings; }

// Returns the system to its initial settings with no tween alive, while keeping the allocated
// cores for reuse. Old handles turn stale through the generation.
void Tweens::Reset() {
    Library& lib = Lib();
    // Keeps killed cores out of the free list until both sweeps are done.
    ++lib.updating;
    for (TweenCore* owned : lib.all)
        if (owned->alive && !owned->parent) {
            owned->onKill = nullptr;  // the old run is gone: its callbacks must not run
            for (SequenceItem& item : owned->items)
                if (item.core) item.core->onKill = nullptr;
            KillCore(*owned);
        }
    // Second sweep for cores that are still alive with a parent after the first; they are detached
    // and killed on their own.
    for (TweenCore* owned : lib.all)
        if (owned->alive) {
            owned->onKill = nullptr;
            owned->parent = nullptr;
            KillCore(*owned);
        }
    --lib.updating;
    FlushFree();
    lib.active.clear();
    lib.settings = TweenSettings();
    lib.mode = TweenUpdateMode::Automatic;
    // The next tween then registers the module again, even if a new engine sits at the old one's
    // address.
    lib.installedOn = nullptr;
}

// In the other update mode this does nothing, and tweens move only when ManualUpdate is called
// directly.
void TweenModule::OnBeforeUpdate() {
    if (Tweens::UpdateMode() == TweenUpdateMode::Automatic)
        Tweens::ManualUpdate(Time::DeltaTime(), Time::UnscaledDeltaTime());
}
