/*
 * Assembles the level's objects in code and registers one builder per template name.
 * RegisterGameplayTemplates stores the builders; each receives a root object, adds physics, looks
 * and child objects to it, and hands the gameplay component references to the parts it drives.
 * Sizes and colours come from GameplayLooks, partly read when an object is built and partly copied
 * at registration. The animation clips find children by name and repeat their rest positions and
 * scales, so a child's name or rest pose and its clip have to change together.
 */
#include "content/GameplayTemplates.h"

#include "content/GameplayLooks.h"
#include "content/EffectLifetime.h"
#include "content/GameplayMeshes.h"
#include "destruction/MeshDestroy.h"
#include "destruction/PartMesh.h"
#include "destruction/SkinMeshDestroy.h"
#include "gameplay/Cannon.h"
#include "gameplay/CannonAmmo.h"
#include "gameplay/CannonBallSettings.h"
#include "gameplay/Coin.h"
#include "gameplay/CubeObject.h"
#include "gameplay/CubeSpawnManager.h"
#include "gameplay/FireBall.h"
#include "gameplay/TriggerReset.h"
#include "gameplay/TurtleEnemy.h"
#include "gameplay/UiAnnouncer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Template.h"

namespace GameplayLayers {
namespace {
// Looks the layer up by name on each call and falls back to a fixed number when the lookup gives a
// negative index, so objects still get distinct layers without the names.
int Named(const char* name, int fallback) {
    int layer = Layers::NameToLayer(name);
    return layer >= 0 ? layer : fallback;
}
}  // namespace
int Ball() { return Named("Ball", 8); }
int Block() { return Named("Block", 9); }
int Turtle() { return Named("Turtle", 10); }
int Wall() { return Named("Wall", 11); }
int Pickup() { return Named("Pickup", 12); }
int Zone() { return Named("Zone", 13); }
int Arena() { return Named("Arena", 14); }
int Floor() { return Named("Floor", 16); }
// One bit per layer number. With the fallback numbers 11, 9 and 10 this is 2048 + 512 + 1024 =
// 3584. Balls, pickups and zones are left out, so they do not stop the preview line.
uint32_t TrajectoryMask() { return (1u << Wall()) | (1u << Block()) | (1u << Turtle()); }
}  // namespace GameplayLayers

std::string BlockTemplateName(CubeType type) {
    switch (type) {
        case CubeType::Medium:
            return "Block/Medium";
        case CubeType::Large:
            return "Block/Large";
        case CubeType::Extra:
            return "Block/Extra";
        // Small shares the default branch, so a value outside the named sizes also yields a
        // registered template name.
        default:
            return "Block/Small";
    }
}

namespace {

// The label becomes a child of the parent and inherits its scale. A caller whose root is scaled
// has to divide the font size by that scale, as BuildBlock does.
TextMesh* AddLabel(GameObject& parent, const char* name, const char* text, float size, const Color& color,
                   const Vector3& localPosition) {
    GameObject* label = GameObject::Create(name, parent.GetTransform());
    label->GetTransform()->SetLocalPosition(localPosition);
    // Lying flat, readable from the camera above the level.
    label->GetTransform()->SetLocalRotation(Quat::Euler(90, 0, 0));
    auto* mesh = label->AddComponent<TextMesh>();
    mesh->SetText(text);
    mesh->fontSize = size;
    mesh->color = color;
    return mesh;
}

// A looping effect emits all the time; a one-shot effect bursts once and removes its object.
ParticleSystem* AddBurst(GameObject& object, const Color& color, int count, bool looping) {
    auto* ps = object.AddComponent<ParticleSystem>();
    ps->startColor = color;
    ps->loop = looping;
    ps->duration = looping ? 1.0f : 0.4f;
    ps->startLifetime = ParticleRange(0.25f, 0.45f);
    ps->startSpeed = ParticleRange(1.5f, 3.0f);
    ps->startSize = ParticleRange(0.08f, 0.16f);
    ps->shape = ParticleShape::Sphere;
    ps->shapeRadius = 0.1f;
    // Twice the count leaves headroom in both modes. Looping flames with count 30 emit 30 a second
    // and live at most 0.45 s, so about 14 are alive against a limit of 60.
    ps->maxParticles = count * 2;
    ps->colorOverLifetime = true;
    ps->colorStart = Color(1, 1, 1, 1);
    ps->colorEnd = Color(1, 1, 1, 0);
    if (looping) {
        ps->rateOverTime = static_cast<float>(count);
    } else {
        ps->rateOverTime = 0;
        ps->bursts.push_back({0, count});
        // The object must outlast its particles: 0.4 s of duration plus the longest lifetime of
        // 0.45 s gives 0.85 s. Raising the upper end of startLifetime means raising this 0.45 as
        // well.
        object.AddComponent<EffectLifetime>()->seconds = ps->duration + 0.45f;
    }
    return ps;
}

// A non-kinematic body is held to the level's plane: it can slide along X and Z and turn about Y,
// but cannot rise, sink or tip over. Gravity is off for both kinds. A kinematic body is not moved
// by forces, so it needs no constraints.
Rigidbody* AddSolidBody(GameObject& object, bool kinematic) {
    auto* body = object.AddComponent<Rigidbody>();
    body->SetIsKinematic(kinematic);
    body->SetUseGravity(false);
    if (!kinematic)
        body->SetConstraints(
            static_cast<RigidbodyConstraints>(static_cast<int>(RigidbodyConstraints::FreezePositionY) |
                                              static_cast<int>(RigidbodyConstraints::FreezeRotationX) |
                                              static_cast<int>(RigidbodyConstraints::FreezeRotationZ)));
    return body;
}

// A curve that leaves `rest`, reaches `peak` at 30% of the length and is back at `rest` at the
// end, giving a quick strike and a slower return. For a length of 0.15 the peak falls at 0.045 s.
// Equal end values let a looping clip repeat without a jump.
AnimationCurve Pulse(float length, float rest, float peak) {
    return AnimationCurve({{0, rest, 0, 0}, {length * 0.3f, peak, 0, 0}, {length, rest, 0, 0}});
}

// The cannon's firing animation: the barrel kicks back along the line of fire.
AnimatorControllerPtr CannonController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Cannon";
    controller->AddParameter(Cannon::ShotHash(), AnimatorParameterType::Trigger);
    auto shot = std::make_shared<AnimationClip>();
    shot->name = "Shot";
    shot->length = 0.15f;
    // The path must match the object names in BuildCannon, and -0.45 must equal the barrel's local
    // x there, or the barrel would jump when the clip starts. Fire goes towards negative x, so
    // moving from -0.45 to -0.25 is a recoil of 0.2 towards the pivot.
    shot->Add("Root/Barrel", AnimatedProperty::PositionX, Pulse(0.15f, -0.45f, -0.25f));
    controller->AddState("Idle");
    controller->AddState("Shot", shot);
    // Shot may be entered again while it is still playing, so shots closer together than 0.15 s
    // can each restart the kick.
    controller->AddTransition("", "Shot").If(Cannon::ShotHash()).canTransitionToSelf = true;
    controller->AddTransition("Shot", "Idle").ExitTime(1);
    return controller;
}

// The turtle: idle, a bobbing walk while the level steps, a squash when hit.
AnimatorControllerPtr TurtleController(float size) {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Turtle";
    controller->AddParameter(TurtleEnemy::Walk(), AnimatorParameterType::Bool);
    controller->AddParameter(TurtleEnemy::Collision(), AnimatorParameterType::Trigger);
    controller->AddParameter(TurtleEnemy::CollisionValue(), AnimatorParameterType::Float);
    auto walk = std::make_shared<AnimationClip>();
    walk->name = "Walk";
    walk->length = 0.4f;
    walk->loop = true;
    // Rest 0 is the body's local height as BuildTurtle leaves it. The bob grows with the turtle:
    // size 0.9 lifts the body by 0.108.
    walk->Add("Body", AnimatedProperty::PositionY, Pulse(0.4f, 0, 0.12f * size));
    auto hit = std::make_shared<AnimationClip>();
    hit->name = "Hit";
    hit->length = 0.2f;
    // The rest value 0.5 * size repeats the body's y scale from BuildTurtle. At size 0.9 the
    // height scale goes from 0.45 to 0.27 and back. Only the Body child is squashed; the collider
    // sits on the root and keeps its shape.
    hit->Add("Body", AnimatedProperty::ScaleY, Pulse(0.2f, 0.5f * size, 0.3f * size));
    controller->AddState("Idle");
    controller->AddState("Walk", walk);
    AnimatorState& hitState = controller->AddState("Hit", hit);
    hitState.behaviours.push_back(std::make_shared<TriggerReset>());
    controller->AddTransition("Idle", "Walk").If(TurtleEnemy::Walk());
    controller->AddTransition("Walk", "Idle").IfNot(TurtleEnemy::Walk());
    controller->AddTransition("", "Hit").If(TurtleEnemy::Collision());
    controller->AddTransition("Hit", "Idle").ExitTime(1);
    return controller;
}

// Builds both ball kinds. Collider and body sit on the root, whose scale stays 1 so that the
// radius is in world units; the visible sphere is a child with its own scale.
void BuildBall(GameObject& root, bool fire) {
    GameplayLooks* looks = GameplayLooks::Instance();
    float radius = fire ? looks->fireBallRadius : looks->ballRadius;
    root.SetLayer(GameplayLayers::Ball());
    Rigidbody* body = AddSolidBody(root, true);
    // Continuous detection is for fast movers: a ball of radius 0.2 could otherwise pass a thin
    // collider between two physics steps.
    body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    root.AddComponent<SphereCollider>()->SetRadius(radius);
    root.GetTransform()->SetLocalScale(1.0f);
    GameObject* look = GameObject::Create("Look", root.GetTransform());
    // The shared sphere has radius 0.5, so the scale is the diameter: radius 0.2 gives scale 0.4,
    // and the look matches the collider.
    look->GetTransform()->SetLocalScale(radius * 2);
    AddMeshLook(*look, UnitSphereMesh(), fire ? looks->fireBallColor : looks->ballColor);
    if (fire) {
        auto* ball = root.AddComponent<FireBall>();
        ball->cannonBallSettings = CannonBallSettings::Load(looks->fireBallSettings);
        GameObject* fx = GameObject::Create("Fire", root.GetTransform());
        ParticleSystem* flames = AddBurst(*fx, looks->fireBallColor, 30, true);
        // In world space the flames stay where they were emitted and trail behind the moving ball;
        // in local space they would travel along with it.
        flames->simulationSpace = ParticleSpace::World;
        ball->fireBallFx = Ref<ParticleSystem>(flames);
    } else {
        root.AddComponent<CannonBall>()->cannonBallSettings = CannonBallSettings::Load(looks->ballSettings);
    }
}

// The base and the ball count hang on the root and stay put while the turning child carries the
// barrel, the ball spawner and the trajectory start, so those three keep their places along the
// line of fire at every angle.
void BuildCannon(GameObject& root, const CannonLook& look) {
    GameplayLooks* looks = GameplayLooks::Instance();
    auto* cannon = root.AddComponent<Cannon>();
    Animator* animator = root.AddComponent<Animator>();
    animator->controller = CannonController();
    cannon->animator = Ref<Animator>(animator);
    GameObject* base = GameObject::Create("Base", root.GetTransform());
    base->GetTransform()->SetLocalScale(Vector3(1.2f, 0.4f, 1.2f));
    AddMeshLook(*base, UnitCubeMesh(), look.color);

    // The turning part: its negated right vector is the line of fire.
    GameObject* turn = GameObject::Create("Root", root.GetTransform());
    cannon->rootTransform = Ref<Transform>(turn->GetTransform());
    GameObject* barrel = GameObject::Create("Barrel", turn->GetTransform());
    // The barrel is 0.9 long and centred at -0.45, so it reaches from the pivot to x = -0.9. The
    // spawner and the trajectory start at -1.0, just beyond the muzzle.
    barrel->GetTransform()->SetLocalPosition(Vector3(-0.45f, 0.2f, 0));
    barrel->GetTransform()->SetLocalScale(Vector3(0.9f, 0.35f, 0.35f));
    AddMeshLook(*barrel, UnitCubeMesh(), look.barrelColor);
    GameObject* spawner = GameObject::Create("BallSpawner", turn->GetTransform());
    spawner->GetTransform()->SetLocalPosition(Vector3(-1.0f, 0, 0));
    cannon->ballSpawner = Ref<Transform>(spawner->GetTransform());
    GameObject* trajectory = GameObject::Create("Trajectory", turn->GetTransform());
    trajectory->GetTransform()->SetLocalPosition(Vector3(-1.0f, 0, 0));
    cannon->trajectoryTransform = Ref<Transform>(trajectory->GetTransform());

    TextMesh* count =
        AddLabel(root, "BallsCount", "x0", looks->cannonLabelSize, looks->labelColor, Vector3(0, 0.5f, -1.1f));
    cannon->cannonBallsCountText = Ref<TextMesh>(count);
    cannon->trajectoryMask = GameplayLayers::TrajectoryMask();
}

void BuildBlock(GameObject& root, CubeType type) {
    GameplayLooks* looks = GameplayLooks::Instance();
    const BlockLook& look = looks->Block(type);
    root.SetLayer(GameplayLayers::Block());
    // The root itself carries the size, so the unit cube and the label child scale with it. That
    // is why the label's font size is divided by the size: for an extra block 0.5 / 2.0 = 0.25,
    // which the scale of 2 brings back to 0.5. Its height of 0.51 lies just above the cube's top
    // face at 0.5.
    root.GetTransform()->SetLocalScale(look.size);
    AddSolidBody(root, false);
    root.AddComponent<BoxCollider>();
    MeshRenderer* renderer = AddMeshLook(root, UnitCubeMesh(), look.color);
    root.AddComponent<MeshDestroy>();
    auto* cube = root.AddComponent<CubeObject>();
    cube->cubeType = type;
    cube->health = look.health;
    cube->meshRenderer = Ref<Renderer>(renderer);
    // Refers to the effect by name; the string has to match the registration in
    // RegisterGameplayTemplates.
    cube->destroyFX = TemplateRef("BlockDestroyFx");
    // The label sits on the top face; its size is in world units whatever the block's size.
    TextMesh* label =
        AddLabel(root, "Health", "0", looks->blockLabelSize / look.size, looks->labelColor, Vector3(0, 0.51f, 0));
    // A dark ring keeps the number readable on every face colour and through the hit flash.
    label->outlineColor = looks->labelOutlineColor;
    // The width is relative to the label's size, so unlike the font size it needs no division by
    // the block's size.
    label->outlineWidth = looks->labelOutlineWidth;
    cube->healthText = Ref<TextMesh>(label);
}

// `mesh` scaled by `scale` (normals kept perpendicular to the surface), cached for the last
// mesh and scale asked for: every turtle of a level shares one.
MeshPtr TurtleRestPoseMesh(const MeshPtr& mesh, const Vector3& scale) {
    static MeshPtr source, cached;
    static Vector3 cachedScale(0);
    if (!mesh) return mesh;
    // `source` keeps a share in the mesh it was made from, so its address cannot be reused by
    // another mesh and comparing pointers is enough. Changing the vertices of that same mesh would
    // not be noticed.
    if (cached && source == mesh && cachedScale == scale) return cached;
    // Works on a copy, because the source is the unit sphere that balls and pickups also draw.
    auto baked = std::make_shared<Mesh>(*mesh);
    for (Vector3& v : baked->vertices) v *= scale;
    // Normals take the inverse scale, or they would lean off a flattened surface. With scale (0.9,
    // 0.45, 0.9) the normal (0.71, 0.71, 0) becomes (0.79, 1.57, 0), normalized (0.45, 0.89, 0),
    // which is steeper, as on a flatter body. An axis scaled to 0 uses 0 instead of dividing by
    // zero.
    const Vector3 inverse(scale.x != 0 ? 1 / scale.x : 0, scale.y != 0 ? 1 / scale.y : 0,
                          scale.z != 0 ? 1 / scale.z : 0);
    for (Vector3& n : baked->normals) n = Vec::Normalized(n * inverse);
    baked->RecalculateBounds();
    source = mesh;
    cached = baked;
    cachedScale = scale;
    return cached;
}

void BuildTurtle(GameObject& root) {
    GameplayLooks* looks = GameplayLooks::Instance();
    float size = looks->turtleSize;
    root.SetLayer(GameplayLayers::Turtle());
    AddSolidBody(root, false);
    root.AddComponent<BoxCollider>()->SetSize(Vector3(size, size * 0.6f, size));
    auto* turtle = root.AddComponent<TurtleEnemy>();
    turtle->health = 3;
    Animator* animator = root.AddComponent<Animator>();
    animator->controller = TurtleController(size);
    turtle->animator = Ref<Animator>(animator);

    // The name is the path that the walk and hit clips animate. Keeping the skin on this child
    // lets them move and squash the look without touching the root's body and collider.
    GameObject* body = GameObject::Create("Body", root.GetTransform());
    body->GetTransform()->SetLocalScale(Vector3(size, size * 0.5f, size));
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = UnitSphereMesh();
    skin->SetSharedMaterial(MakeColorMaterial(looks->turtleColor, "Turtle"));
    turtle->meshRenderer = Ref<Renderer>(skin);
    // The fragments take the turtle's own placement and land beside it under the level, so they
    // outlive the turtle (which goes as soon as it dies). What they cut is the body's rest pose
    // in the turtle's space: the shared mesh with the body's rest scale applied, whatever pose
    // the walk or hit animation holds at that moment.
    auto* slicer = body->AddComponent<SkinMeshDestroy>();
    slicer->parent = Ref<Transform>(root.GetTransform());
    // Reads the body's scale and the skin's mesh, so both must be set before this line. The rest
    // pose is fixed here, before an animation has changed the scale.
    slicer->originalMesh = TurtleRestPoseMesh(skin->sharedMesh, body->GetTransform()->LocalScale());
    slicer->material = skin->GetMaterial();
    turtle->skinMeshDestroy = Ref<SkinMeshDestroy>(slicer);

    GameObject* bar = GameObject::Create("HealthBar", root.GetTransform());
    bar->GetTransform()->SetLocalPosition(Vector3(0, size * 0.6f, -size * 0.7f));
    bar->GetTransform()->SetLocalRotation(Quat::Euler(90, 0, 0));
    auto* sprite = bar->AddComponent<SpriteRenderer>();
    sprite->size = Vector2(looks->turtleBarWidth, 0.15f);
    sprite->color = looks->turtleBarColor;
    turtle->healthBar = Ref<SpriteRenderer>(sprite);
}

// The type parameter is the gameplay component added last, so ammo and coins share everything but
// that and their colour. The collider is a trigger: it reports an overlap without pushing the ball
// away.
template <class Pickup>
void BuildPickup(GameObject& root, const Color& color) {
    GameplayLooks* looks = GameplayLooks::Instance();
    root.SetLayer(GameplayLayers::Pickup());
    auto* trigger = root.AddComponent<SphereCollider>();
    // pickupSize is a diameter. The default 0.6 gives a trigger radius of 0.3, and the sphere of
    // radius 0.5 scaled by 0.6 looks equally large.
    trigger->SetRadius(looks->pickupSize * 0.5f);
    trigger->SetIsTrigger(true);
    GameObject* look = GameObject::Create("Look", root.GetTransform());
    look->GetTransform()->SetLocalScale(looks->pickupSize);
    AddMeshLook(*look, UnitSphereMesh(), color);
    root.AddComponent<Pickup>();
}

void BuildEffect(GameObject& root, const Color& color, int count) { AddBurst(root, color, count, false); }

}  // namespace

void RegisterGameplayTemplates() {
    GameplayLooks* looks = GameplayLooks::Instance();
    Templates::Register("CannonBall", [](GameObject& root) { BuildBall(root, false); });
    Templates::Register("FireBall", [](GameObject& root) { BuildBall(root, true); });
    // Each builder keeps its own copy of the look, so it does not depend on the vector, which may
    // be replaced when the settings are reloaded. A changed skin shows after the templates are
    // registered again.
    for (const CannonLook& look : looks->cannons)
        Templates::Register(look.name, [look](GameObject& root) { BuildCannon(root, look); });
    // Comes after the loop so that an authored skin with the default name wins; the plain look
    // fills in only when the settings name no such cannon.
    if (!Templates::Exists(kDefaultCannonTemplate))
        Templates::Register(kDefaultCannonTemplate, [](GameObject& root) { BuildCannon(root, CannonLook()); });
    const CubeType types[] = {CubeType::Small, CubeType::Medium, CubeType::Large, CubeType::Extra};
    for (CubeType type : types)
        Templates::Register(BlockTemplateName(type), [type](GameObject& root) { BuildBlock(root, type); });
    Templates::Register(kTurtleTemplate, [](GameObject& root) { BuildTurtle(root); });
    // These colours, like the dot and label values below, are copied into the builders and stay
    // fixed until the next registration. Balls, blocks and turtles read GameplayLooks whenever one
    // is built.
    Color ammo = looks->ammoColor, coin = looks->coinColor;
    Templates::Register(kAmmoTemplate, [ammo](GameObject& root) { BuildPickup<CannonAmmo>(root, ammo); });
    Templates::Register(kCoinTemplate, [coin](GameObject& root) { BuildPickup<Coin>(root, coin); });

    Color dotColor = looks->trajectoryColor;
    float dotSize = looks->trajectoryDotSize;
    Templates::Register("TrajectoryDot", [dotColor, dotSize](GameObject& root) {
        root.GetTransform()->SetLocalScale(dotSize);
        AddMeshLook(root, UnitSphereMesh(), dotColor);
    });
    Color labelColor = looks->labelColor;
    float announcerSize = looks->announcerSize;
    Templates::Register("UiAnnouncer", [labelColor, announcerSize](GameObject& root) {
        auto* announcer = root.AddComponent<UiAnnouncer>();
        announcer->textLabel =
            Ref<TextMesh>(AddLabel(root, "Label", "+1", announcerSize, labelColor, Vector3(0, 1, 0)));
    });

    Templates::Register("FxCollision", [](GameObject& root) { BuildEffect(root, Color(1, 1, 1, 1), 6); });
    Templates::Register("FxAmmoCollect", [ammo](GameObject& root) { BuildEffect(root, ammo, 16); });
    Templates::Register("FxCoinCollect", [coin](GameObject& root) { BuildEffect(root, coin, 16); });
    Templates::Register("BlockDestroyFx", [](GameObject& root) { BuildEffect(root, Color(1, 1, 1, 1), 20); });
    Templates::Register("VfxScroll", [](GameObject& root) {
        ParticleSystem* ps = AddBurst(root, Color(0.8f, 0.9f, 1, 0.6f), 20, true);
        // The effect does not start with its object; whoever uses it has to play it.
        ps->playOnAwake = false;
    });
    Templates::Register(kCubeSpawnManagerTemplate, [](GameObject& root) {
        auto* manager = root.AddComponent<CubeSpawnManager>();
        // Taking the names from BlockTemplateName keeps these references in step with the names
        // registered above.
        manager->smallCubeObject = TemplateRef(BlockTemplateName(CubeType::Small));
        manager->mediumCubeObject = TemplateRef(BlockTemplateName(CubeType::Medium));
        manager->largeCubeObject = TemplateRef(BlockTemplateName(CubeType::Large));
    });
}
