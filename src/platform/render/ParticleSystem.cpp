/*
 * Emits, moves and retires particles, and keeps a list of the enabled systems for the module to
 * step. In a step, living particles are aged and moved first, then new ones are added from bursts,
 * the rate over time and the distance travelled. Three flags steer this: emitting means new
 * particles may appear, playing lasts until the remaining ones have died, and paused freezes
 * everything. Play, Stop, Clear and Pause only change this state, on one system or its whole
 * subtree; the visible result comes with later steps.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {
std::vector<ParticleSystem*>& Systems() {
    static std::vector<ParticleSystem*> all;
    return all;
}
const Vector3 kGravity{0, -9.81f, 0};
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::All() { return Systems(); }

void ParticleSystem::Awake() {
    Reserve();
    // Starts this system alone, so a child system's own playOnAwake still decides for the child.
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    Systems().push_back(this);
    // Forgets the old position, so a move made while disabled doesn't release distance particles.
    hasLastPosition_ = false;
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    auto& s = Systems();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

void ParticleSystem::Reserve() {
    if (maxParticles < 0) maxParticles = 0;
    // Storage only grows here; lowering maxParticles later keeps the larger buffer.
    if (static_cast<int>(particles_.capacity()) < maxParticles) particles_.reserve(maxParticles);
}

template <class F>
void ParticleSystem::ForEachInTree(bool withChildren, F&& f) {
    f(*this);
    if (withChildren && GetGameObject()) ForEachBelow(GetTransform(), f);
}

// Children in tree order, inactive ones too (a stopped effect may be switched off).
template <class F>
void ParticleSystem::ForEachBelow(Transform* t, F& f) {
    for (Transform* child : t->Children()) {
        if (auto* ps = child->GetGameObject()->GetComponent<ParticleSystem>()) f(*ps);
        // Descends through children without a particle system as well, so deeper systems are still
        // reached.
        ForEachBelow(child, f);
    }
}

void ParticleSystem::Play(bool withChildren) {
    ForEachInTree(withChildren, [](ParticleSystem& ps) {
        ps.Reserve();
        // Resuming keeps the cycle time, delay and accumulators, so the effect continues where it
        // was paused.
        if (ps.paused_) {
            ps.paused_ = false;
            return;
        }
        // Playing a running system changes nothing. One that has stopped emitting but still has
        // living particles starts a new cycle and keeps them.
        if (ps.playing_ && ps.emitting_) return;
        ps.playing_ = true;
        ps.emitting_ = true;
        ps.time_ = 0;
        ps.delayLeft_ = ps.startDelay;
        ps.emitAccumulator_ = 0;
        ps.distanceAccumulator_ = 0;
        ps.hasLastPosition_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForEachInTree(withChildren, [behavior](ParticleSystem& ps) {
        // Playing stays true on a plain stop, so the living particles finish; Simulate resets it
        // once none are left. Pause is lifted too, or they would stay frozen.
        ps.emitting_ = false;
        ps.paused_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) {
            ps.particles_.clear();
            ps.playing_ = false;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachInTree(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEachInTree(withChildren, [](ParticleSystem& ps) {
        // Pausing an idle system is ignored. Otherwise the next Play would take the resume path
        // and start nothing.
        if (ps.playing_) ps.paused_ = true;
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    // The cast only gives access to the shared tree walk; the lambda changes nothing. A system
    // waiting out its start delay counts as alive because it is already emitting.
    const_cast<ParticleSystem*>(this)->ForEachInTree(withChildren, [&alive](ParticleSystem& ps) {
        if (ps.emitting_ || !ps.particles_.empty()) alive = true;
    });
    return alive;
}

float ParticleSystem::Random01() {
    // xorshift32: effects never disturb the game's shared random sequence.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1. The
    // state must never be zero, since the shifts would then return zero forever; SetRandomSeed
    // replaces a zero seed for that reason.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == ParticleSpace::World || !GetTransform()) return p.position;
    return GetTransform()->TransformPoint(p.position);
}

void ParticleSystem::EmitOne() {
    // At the limit the particle is dropped, not queued for later.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    Vector3 pos(0), dir(0, 0, 1);
    // Each draw advances the generator, so adding or removing one changes what a given seed
    // produces.
    float u = Random01(), v = Random01();
    float theta = 2 * Mathf::PI * u;
    switch (shape) {
        case ParticleShape::Point: {
            // A uniform z spreads directions evenly over the sphere; a uniform polar angle would
            // crowd them at the poles.
            float z = 2 * v - 1, r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = Vector3(r * std::cos(theta), r * std::sin(theta), z);
            break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            float z = 2 * v - 1, r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = Vector3(r * std::cos(theta), r * std::sin(theta), z);
            if (shape == ParticleShape::Hemisphere) dir.z = std::fabs(dir.z);
            // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a
            // draw of 0.125 lands at half the radius.
            pos = dir * shapeRadius * std::cbrt(Random01());
            break;
        }
        case ParticleShape::Cone: {
            float half = Mathf::Clamp(shapeAngle, 0.0f, 90.0f) * Mathf::Deg2Rad;
            // Picks the cosine evenly between 1 and that of the half-angle, which covers the cap
            // evenly. At 90 degrees, v = 0.5 gives cosine 0.5, a tilt of 60 degrees.
            float cosA = 1 - v * (1 - std::cos(half));
            float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
            dir = Vector3(sinA * std::cos(theta), sinA * std::sin(theta), cosA);
            // The square root spreads points evenly over the disc: a draw of 0.25 lands at half
            // the radius. Sharing theta with the direction makes particles lean away from the
            // axis.
            float r = shapeRadius * std::sqrt(Random01());
            pos = Vector3(r * std::cos(theta), r * std::sin(theta), 0);
            break;
        }
        case ParticleShape::Box:
            pos = (Vector3(Random01(), Random01(), Random01()) - Vector3(0.5f)) * shapeBoxSize;
            dir = Vector3(0, 0, 1);
            break;
    }
    float speed = Pick(startSpeed);
    p.position = pos;
    p.velocity = dir * speed;
    // World particles are converted once, at birth, so they stay behind when the system moves on.
    if (simulationSpace == ParticleSpace::World && GetTransform()) {
        p.position = GetTransform()->TransformPoint(pos);
        p.velocity = GetTransform()->TransformDirection(dir) * speed;
    }
    // The minimum keeps the division of age by lifetime in Simulate valid.
    p.lifetime = std::max(1e-4f, Pick(startLifetime));
    p.startSize = p.size = Pick(startSize);
    p.rotation = Pick(startRotation);
    p.startColor = randomColor ? Color::Lerp(startColor, startColorAlt, Random01()) : startColor;
    p.color = p.startColor;
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    Reserve();
    for (int i = 0; i < count; ++i) EmitOne();
}

// Living particles are updated even when the system isn't playing, so those from a bare Emit call
// still move and die. New ones are added after that loop and first move in the next step.
void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;
    // Age and move the living.
    Vector3 gravity = kGravity * gravityModifier;
    Vector3 gravityLocal = gravity;
    // Local particles turn with the object, so gravity is brought into its space to keep pulling
    // down in the world.
    if (simulationSpace == ParticleSpace::Local && GetTransform())
        gravityLocal = GetTransform()->InverseTransformDirection(gravity);
    // This form never reverses the velocity, however long the step: drag 2 over 0.5 seconds halves
    // it.
    float damping = drag > 0 ? 1.0f / (1.0f + drag * dt) : 1.0f;
    size_t live = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravityLocal * dt) * damping;
        p.position += p.velocity * dt;
        float t = p.age / p.lifetime;
        p.size = p.startSize * (sizeOverLifetime.Empty() ? 1.0f : sizeOverLifetime.Evaluate(t));
        p.color = p.startColor;
        if (colorOverLifetime) {
            Color m = Color::Lerp(colorStart, colorEnd, t);
            p.color = Color(p.color.r * m.r, p.color.g * m.g, p.color.b * m.b, p.color.a * m.a);
        }
        // Survivors slide down over the dead in the same buffer, keeping their order. The write
        // index never passes the read index.
        particles_[live++] = p;
    }
    particles_.resize(live);

    if (!playing_ || !emitting_) {
        if (!emitting_ && particles_.empty()) playing_ = false;
        return;
    }
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // Only the time left after the delay counts for emission: with 0.1 seconds to wait and a
        // step of 0.25, emission gets 0.15.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    float previous = time_;
    time_ += dt;
    float cycle = std::max(1e-4f, duration);
    bool wrapped = time_ >= cycle;
    // On a wrap, bursts are checked in two parts. With a 1 second cycle at 0.95 and a step of 0.1,
    // this call covers 0.95 to 1 and the one after the wrap covers 0 to 0.05.
    EmitBursts(previous, wrapped ? cycle : time_);
    emitAccumulator_ += rateOverTime * dt;
    int n = static_cast<int>(emitAccumulator_);
    // The fraction carries over, so slow rates work at any frame rate. At 10 per second and 0.016
    // second steps, the seventh step reaches 1.12, emits one and keeps 0.12.
    emitAccumulator_ -= static_cast<float>(n);
    if (rateOverDistance > 0 && GetTransform()) {
        Vector3 now = GetTransform()->Position();
        // The first step after a start only records the position, as there is nothing to measure
        // from.
        if (hasLastPosition_) distanceAccumulator_ += Vec::Distance(now, lastPosition_) * rateOverDistance;
        lastPosition_ = now;
        hasLastPosition_ = true;
        int d = static_cast<int>(distanceAccumulator_);
        distanceAccumulator_ -= static_cast<float>(d);
        n += d;
    }
    for (int i = 0; i < n; ++i) EmitOne();
    if (wrapped) {
        if (loop) {
            time_ = std::fmod(time_, cycle);
            EmitBursts(0, time_);
        } else {
            emitting_ = false;
        }
    }
}

void ParticleSystem::EmitBursts(float from, float to) {
    // Bursts at times from <= t < to.
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
}

Bounds ParticleSystem::WorldBounds() const {
    const Transform* t = GetTransform();
    // The box starts as a point at the system's position, so it is valid with no particles and
    // always includes that position.
    Bounds b(t ? t->Position() : Vector3(0), Vector3(0));
    for (const Particle& p : particles_) b.Encapsulate(WorldPosition(p));
    return b;
}

ParticleModule::ParticleModule(Engine& engine) : engine_(engine) { engine_.AddModule(this); }

ParticleModule::~ParticleModule() {
    // Compares addresses first, so an engine that is no longer current isn't called.
    if (Engine::Current() == &engine_) engine_.RemoveModule(this);
}

void ParticleModule::OnAfterUpdate() {
    // Index loop: a system may not add or remove systems while stepping, but be safe anyway.
    auto& all = Systems();
    for (size_t i = 0; i < all.size(); ++i) {
        ParticleSystem* ps = all[i];
        // A zero time step leaves the system as it is, so effects on scaled time freeze when that
        // time stops, while unscaled ones go on.
        ps->Simulate(ps->useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
    }
}
