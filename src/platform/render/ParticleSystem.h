#pragma once
// Particle effects: a component that emits and simulates particles (lifetime, speed, size,
// colour over life, gravity) and a module that steps every playing system once per frame, so
// the renderer only draws `Particles()`. Play, Stop and Clear act on the child systems too
// unless told otherwise. Storage is reserved up to `maxParticles`: simulation allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/math/AnimationCurve.h"
#include "platform/render/Renderer.h"

class Texture;

struct Particle {
    Vector3 position{0, 0, 0};  // world space, or local to the system (see simulationSpace)
    Vector3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    float size = 1;      // current
    float rotation = 0;  // degrees, on screen
    Color startColor;
    Color color;  // current
};

// A value picked uniformly between min and max for each particle.
struct ParticleRange {
    float min = 0, max = 0;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}
    ParticleRange(float a, float b) : min(a), max(b) {}
};

struct ParticleBurst {
    float time = 0;  // seconds after the start of each cycle
    int count = 10;
};

enum class ParticleShape { Point = 0, Sphere = 1, Hemisphere = 2, Cone = 3, Box = 4 };
enum class ParticleSpace { Local = 0, World = 1 };
enum class ParticleStopBehavior { StopEmitting = 0, StopEmittingAndClear = 1 };

class ParticleSystem : public Renderer {
public:
    ParticleSystem() {
        castShadows = false;
        SetComponentKind(Kind::ParticleSystem);
    }

    // Main.
    float duration = 1;  // one cycle, seconds
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0;
    ParticleRange startLifetime{1};
    ParticleRange startSpeed{5};
    ParticleRange startSize{1};
    ParticleRange startRotation{0};
    Color startColor;
    Color startColorAlt;  // with randomColor: a random mix of the two
    bool randomColor = false;
    float gravityModifier = 0;  // times Physics gravity (0, -9.81, 0)
    float drag = 0;             // velocity *= 1 / (1 + drag * dt)
    ParticleSpace simulationSpace = ParticleSpace::Local;
    bool useUnscaledTime = false;
    int maxParticles = 1000;

    // Emission.
    float rateOverTime = 10;     // particles per second while emitting
    float rateOverDistance = 0;  // particles per unit the system moves (world space)
    std::vector<ParticleBurst> bursts;

    // Shape: where particles start and which way they go (+z of the object for the cone).
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;  // cone half-angle, degrees
    float shapeRadius = 1;
    Vector3 shapeBoxSize{1, 1, 1};

    // Over lifetime (normalised age 0..1). An empty curve means 1.
    AnimationCurve sizeOverLifetime;
    bool colorOverLifetime = false;  // multiply by a blend from colorStart to colorEnd
    Color colorStart{1, 1, 1, 1};
    Color colorEnd{1, 1, 1, 0};

    // Drawing hints.
    std::shared_ptr<Texture> texture;  // none: soft round dots
    bool additive = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Emits `count` particles at once, playing or not.
    void Emit(int count);
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsEmitting() const { return emitting_; }
    bool IsPaused() const { return paused_; }
    // Emitting, or particles still alive (in this system or, with children, below it).
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    Vector3 WorldPosition(const Particle& p) const;
    // Seconds into the current cycle.
    float CycleTime() const { return time_; }
    void SetRandomSeed(uint32_t seed) { rng_ = seed ? seed : 1; }

    // One step of `dt` seconds (the module calls it each frame).
    void Simulate(float dt);

    static const std::vector<ParticleSystem*>& All();
    Bounds WorldBounds() const override;

private:
    void Reserve();
    void EmitOne();
    float Random01();
    float Pick(const ParticleRange& r) { return r.min + (r.max - r.min) * Random01(); }
    void EmitBursts(float from, float to);
    template <class F>
    void ForEachInTree(bool withChildren, F&& f);
    template <class F>
    static void ForEachBelow(Transform* t, F& f);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    float time_ = 0;
    float delayLeft_ = 0;
    float emitAccumulator_ = 0;
    float distanceAccumulator_ = 0;
    bool hasLastPosition_ = false;
    Vector3 lastPosition_{0, 0, 0};
    uint32_t rng_ = 0x9E3779B9u;
};

// Steps every enabled particle system after Update, once per frame.
//     Engine engine;
//     ParticleModule particles(engine);
class ParticleModule : public EngineModule {
public:
    explicit ParticleModule(Engine& engine);
    ~ParticleModule() override;
    ParticleModule(const ParticleModule&) = delete;
    ParticleModule& operator=(const ParticleModule&) = delete;
    void OnAfterUpdate() override;

private:
    Engine& engine_;
};
