/*
 * Gives game objects their look from code-made meshes and materials, chosen by template name.
 * RegisterVisuals hands Decorate to the template system; Decorate matches the name and passes the
 * root to one of the Dress functions. Those find children by path, swap meshes and materials, and
 * hang extra parts under them through AddPart. A missing child or component is mostly skipped, so
 * a template that lacks a piece keeps the rest of its look. Two small components, Spin and
 * LegSwing, animate the result each frame; colours, sizes and cannon kinds come from
 * GameplayLooks.
 */
#include "content/Visuals.h"

#include <cmath>

#include "content/GameplayLooks.h"
#include "content/VisualMeshes.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/time/Time.h"

namespace {
// Turns its object about y and bobs it (pickups).
class Spin : public Component {
public:
    float degreesPerSecond = 90;
    float bobHeight = 0.08f;
    // The bob is an offset from this remembered spot, so a local position set by other code after
    // Start is overwritten on the next Update.
    void Start() override { base_ = GetTransform()->LocalPosition(); }
    void Update() override {
        t_ += Time::DeltaTime();
        // The angle comes from total time, not from adding small turns, so it can't drift: at 160
        // degrees per second, half a second gives 80 degrees. The tilt about x stays fixed.
        GetTransform()->SetLocalRotation(Quat::Euler(tilt, t_ * degreesPerSecond, 0));
        // One bob takes 2π/3, about 2.1 seconds, and moves bobHeight up and down from the base.
        GetTransform()->SetLocalPosition(base_ + Vector3(0, std::sin(t_ * 3.0f) * bobHeight, 0));
    }
    float tilt = 0;

private:
    Vector3 base_{0, 0, 0};
    float t_ = 0;
};

// Swings the turtle's legs while its root moves.
class LegSwing : public Component {
public:
    // The order matters: Update swings even and odd entries in opposite directions. An entry whose
    // Get() gives null is skipped.
    std::vector<Ref<Transform>> legs;
    void Start() override { last_ = GetTransform()->Position(); }
    void Update() override {
        Vector3 p = GetTransform()->Position();
        float dt = Time::DeltaTime();
        // Speed is measured from the change in position, so it works however the root is moved. A
        // zero time step counts as standing still and avoids dividing by zero.
        float speed = dt > 0 ? Vec::Distance(p, last_) / dt : 0;
        last_ = p;
        // Eases between 0 (still) and 1 (walking) at 6 per second, so starting or stopping takes
        // about 0.17 seconds and the legs don't snap.
        moving_ = Mathf::MoveTowards(moving_, speed > 0.05f ? 1.0f : 0.0f, dt * 6);
        // The phase advances only as far as moving_ allows, so the stride freezes at rest and
        // picks up from the same point. At full walk, 14 radians per second is a little over two
        // strides a second.
        phase_ += dt * 14.0f * moving_;
        for (size_t i = 0; i < legs.size(); ++i)
            if (Transform* leg = legs[i].Get()) {
                float side = (i % 2 == 0) ? 1.0f : -1.0f;
                // The swing reaches 35 degrees each way and shrinks with moving_, which brings the
                // legs back to their rest pose when the root stops.
                leg->SetLocalRotation(Quat::Euler(std::sin(phase_) * 35.0f * side * moving_, 0, 0));
            }
    }

private:
    Vector3 last_{0, 0, 0};
    float phase_ = 0;
    float moving_ = 0;
};

// Makes a new material on each call; callers that want parts to share one must keep the pointer. A
// specular or rim of exactly 1 isn't written, which leaves the shader's own default in place.
// Alpha below 1 moves the material to queue 3000, as the hand-made see-through materials in
// DressLevel do.
MaterialPtr Lit(const Color& color, const char* name, float specular = 1, float rim = 1) {
    auto m = std::make_shared<Material>("Lit");
    m->name = name;
    m->SetColor(color);
    if (specular != 1) m->SetFloat("_Specular", specular);
    if (rim != 1) m->SetFloat("_Rim", rim);
    if (color.a < 1) m->renderQueue = 3000;
    return m;
}

// Position, rotation and scale are local to the parent, so a part under a scaled parent is
// stretched with it. The part takes its parent's layer and gets no collider, so it changes nothing
// but the picture. Shadows are off unless asked for.
MeshRenderer* AddPart(Transform* parent, const char* name, const MeshPtr& mesh, const MaterialPtr& material,
                      const Vector3& position, const Vector3& scale, const Quaternion& rotation = Quat::Identity,
                      bool shadow = false) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(position);
    go->GetTransform()->SetLocalRotation(rotation);
    go->GetTransform()->SetLocalScale(scale);
    go->SetLayer(parent->GetGameObject()->Layer());
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(material);
    r->castShadows = shadow;
    return r;
}

// Accepts null so that the result of Child can be passed straight in; an object without a
// MeshFilter is left alone.
void SetMesh(GameObject* go, const MeshPtr& mesh) {
    if (!go) return;
    if (auto* f = go->GetComponent<MeshFilter>()) f->mesh = mesh;
}

// The path may go down several levels, as in "Root/Barrel". Gives null when nothing is found, so
// callers must check or use a helper that does.
GameObject* Child(GameObject& root, const char* path) {
    Transform* t = root.GetTransform()->Find(path);
    return t ? t->GetGameObject() : nullptr;
}

// Divides the wanted size by the parent's scale so that labels read equally large on big and small
// parents: 0.62 under a scale of 2 gives a font size of 0.31. A worldSize of 0 keeps the font size
// already set, and a parent scale of 0 or less counts as 1.
void BoldLabel(GameObject* go, float worldSize, float parentScale) {
    if (!go) return;
    if (auto* text = go->GetComponent<TextMesh>()) {
        text->fontStyle = 1;
        if (worldSize > 0) text->fontSize = worldSize / (parentScale > 0 ? parentScale : 1);
    }
}

void DressBlock(GameObject& root) {
    SetMesh(&root, VisualMeshes::RoundedCube(0.14f));
    if (auto* r = root.GetComponent<MeshRenderer>()) {
        // The existing shared material is edited in place, so the new specular shows on whatever
        // else uses that material.
        MaterialPtr m = r->SharedMaterial();
        if (m) m->SetFloat("_Specular", 0.8f);
    }
    BoldLabel(Child(root, "Health"), 0.62f, root.GetTransform()->LocalScale().x);
}

void DressBall(GameObject& root, bool fire) {
    GameObject* look = Child(root, "Look");
    SetMesh(look, VisualMeshes::SmoothSphere());
    auto* trail = root.AddComponent<TrailRenderer>();
    trail->time = fire ? 0.25f : 0.18f;
    // Half of the x scale is taken as the ball's radius, with 0.2 when there is no Look. A scale
    // of 0.5 gives radius 0.25 and a trail 0.4 wide at the ball, narrowing to nothing.
    float radius = look ? look->GetTransform()->LocalScale().x * 0.5f : 0.2f;
    trail->startWidth = radius * 1.6f;
    trail->endWidth = 0;
    trail->minVertexDistance = 0.15f;
    trail->startColor = fire ? Color(1.0f, 0.6f, 0.15f, 0.8f) : Color(0.75f, 0.9f, 1.0f, 0.55f);
    trail->endColor = fire ? Color(1.0f, 0.25f, 0.05f, 0) : Color(0.6f, 0.8f, 1.0f, 0);
    if (look)
        if (auto* r = look->GetComponent<MeshRenderer>()) {
            MaterialPtr m = r->GetMaterial();
            if (fire) {
                m->SetColor("_EmissionColor", Color(1.0f, 0.45f, 0.1f, 0.55f));
            } else {
                m->SetColor("_EmissionColor", Color(0.6f, 0.75f, 1.0f, 0.12f));
                m->SetFloat("_Specular", 1.6f);
            }
        }
    if (fire)
        if (GameObject* fx = Child(root, "Fire"))
            if (auto* ps = fx->GetComponent<ParticleSystem>()) {
                ps->additive = true;
                ps->startSize = ParticleRange(0.25f, 0.45f);
                ps->startSpeed = ParticleRange(0.3f, 0.9f);
                ps->startLifetime = ParticleRange(0.2f, 0.35f);
                // With lifetimes of at most 0.35 seconds, 70 a second keeps about 25 particles
                // alive, well under the cap of 64.
                ps->rateOverTime = 70;
                ps->maxParticles = 64;
                ps->colorOverLifetime = true;
                ps->colorStart = Color(1.0f, 0.85f, 0.35f, 0.9f);
                ps->colorEnd = Color(1.0f, 0.2f, 0.05f, 0);
                ps->startColor = Color(1, 1, 1, 1);
            }
}

// How a finish lights: specular strength and how much the part glows in its own colour.
struct Finish {
    // Specular and rim go to Lit unchanged; glow becomes the alpha of the emission colour in
    // SkinMaterial, and 0 means no emission is set.
    float specular, rim, glow;
};
// An unknown or misspelt finish falls through to gloss.
Finish FinishOf(const std::string& finish) {
    if (finish == "matte") return {0.3f, 0.6f, 0};
    if (finish == "metal") return {2.4f, 1.4f, 0};
    if (finish == "glow") return {1.2f, 1.6f, 0.55f};
    return {1.3f, 1, 0};  // gloss
}

MaterialPtr SkinMaterial(const Color& color, const char* name, const Finish& f, float glowScale = 1) {
    MaterialPtr m = Lit(color, name, f.specular, f.rim);
    if (f.glow > 0) m->SetColor("_EmissionColor", Color(color.r, color.g, color.b, f.glow * glowScale));
    return m;
}

void UseMaterial(GameObject* go, const MaterialPtr& m) {
    if (auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr) r->SetSharedMaterial(m);
}

// The carriage under the turning part, by the look's base kind.
void DressCannonBase(GameObject& root, GameObject* base, const CannonLook& look, const MaterialPtr& body,
                     const MaterialPtr& trim) {
    // Most parts hang from the root, not from the base, because the base gets a flattened scale
    // that would squash them too.
    Transform* t = root.GetTransform();
    Transform* bt = base->GetTransform();
    if (look.base == "wheels") {
        SetMesh(base, VisualMeshes::RoundedCube(0.2f));
        bt->SetLocalScale(Vector3(1.25f, 0.38f, 0.95f));
        bt->SetLocalPosition(Vector3(0, -0.22f, 0));
        for (float x : {-0.42f, 0.42f})
            for (float z : {-0.52f, 0.52f}) {
                // The disc's axis is y; a quarter turn about x lays it along z, so the wheels
                // stand upright and face sideways.
                MeshRenderer* wheel = AddPart(t, "Wheel", VisualMeshes::Disc(), trim, Vector3(x, -0.34f, z),
                                              Vector3(0.52f, 0.14f, 0.52f), Quat::Euler(90, 0, 0));
                // The hub is a child of the wheel, so its numbers are fractions of the wheel: y
                // 0.5 is a flat end of the disc, and 0.4 of 0.52 makes it about 0.21 wide.
                AddPart(wheel->GetTransform(), "Hub", VisualMeshes::Disc(), body, Vector3(0, 0.5f, 0),
                        Vector3(0.4f, 0.3f, 0.4f));
            }
    } else if (look.base == "tracks") {
        SetMesh(base, VisualMeshes::RoundedCube(0.18f));
        bt->SetLocalScale(Vector3(1.1f, 0.34f, 0.8f));
        bt->SetLocalPosition(Vector3(0, -0.2f, 0));
        for (float z : {-0.55f, 0.55f}) {
            AddPart(t, "Track", VisualMeshes::RoundedCube(0.45f), trim, Vector3(0, -0.36f, z),
                    Vector3(1.55f, 0.34f, 0.34f));
            // A track's outer side lies at 0.55 + 0.17 = 0.72. The rollers sit at 0.55 * 1.32 =
            // 0.726 and are 0.06 thick, so they stand out by about 0.036 instead of being buried.
            for (float x : {-0.5f, 0.0f, 0.5f})
                AddPart(t, "Roller", VisualMeshes::Disc(), body, Vector3(x, -0.36f, z * 1.32f),
                        Vector3(0.22f, 0.06f, 0.22f), Quat::Euler(90, 0, 0));
        }
    } else if (look.base == "tripod") {
        // No mesh is set here, nor for the pedestal and the default: these keep the disc that
        // DressCannon puts on the base before the call.
        bt->SetLocalScale(Vector3(0.7f, 0.22f, 0.7f));
        bt->SetLocalPosition(Vector3(0, -0.2f, 0));
        for (int i = 0; i < 3; ++i) {
            // Gives 30, 150 and 270 degrees. Each leg and its foot lie on the same direction from
            // the centre, at 0.42 and 0.62.
            float a = (i * 120.0f + 30.0f) * Mathf::Deg2Rad;
            Vector3 dir(std::sin(a), 0, std::cos(a));
            AddPart(t, "Leg", VisualMeshes::RoundedCube(0.3f), trim, Vector3(dir.x * 0.42f, -0.38f, dir.z * 0.42f),
                    Vector3(0.14f, 0.62f, 0.14f), Quat::Euler(dir.z * 32.0f, 0, -dir.x * 32.0f));
            AddPart(t, "Foot", VisualMeshes::SmoothSphere(), body, Vector3(dir.x * 0.62f, -0.66f, dir.z * 0.62f),
                    Vector3(0.2f));
        }
    } else if (look.base == "pedestal") {
        bt->SetLocalScale(Vector3(0.8f, 0.5f, 0.8f));
        bt->SetLocalPosition(Vector3(0, -0.3f, 0));
        AddPart(t, "Foot", VisualMeshes::Disc(), trim, Vector3(0, -0.56f, 0), Vector3(1.55f, 0.14f, 1.55f));
        AddPart(t, "Collar", VisualMeshes::Ring(), trim, Vector3(0, -0.06f, 0), Vector3(1.0f, 1.1f, 1.0f));
    } else {  // disc: a round platform with a rim
        bt->SetLocalScale(Vector3(1.5f, 0.3f, 1.5f));
        bt->SetLocalPosition(Vector3(0, -0.25f, 0));
        // This rim hangs from the base and takes on its scale: 1.25 * 1.5 is about 1.9 across, and
        // y 0.5 is the top face of the disc.
        AddPart(bt, "Rim", VisualMeshes::Ring(), trim, Vector3(0, 0.5f, 0), Vector3(1.25f, 1.6f, 1.25f));
    }
}

// The barrel (which kicks back along x when firing) by the look's barrel kind.
void DressCannonBarrel(GameObject* barrel, const CannonLook& look, const MaterialPtr& metal, const MaterialPtr& trim) {
    // Parts added below are children of the barrel, so they follow its kick, and their sizes and
    // offsets are multiplied by the barrel's own scale.
    Transform* t = barrel->GetTransform();
    SetMesh(barrel, VisualMeshes::Barrel());
    UseMaterial(barrel, metal);
    if (look.barrel == "long") {
        t->SetLocalScale(Vector3(1.5f, 0.32f, 0.32f));
        AddPart(t, "Band", VisualMeshes::Ring(), trim, Vector3(0.1f, 0, 0), Vector3(0.16f, 1.4f, 1.4f),
                Quat::Euler(0, 0, 90));
    } else if (look.barrel == "short") {
        t->SetLocalScale(Vector3(0.72f, 0.66f, 0.66f));
        AddPart(t, "Band", VisualMeshes::Ring(), trim, Vector3(-0.2f, 0, 0), Vector3(0.3f, 1.25f, 1.25f),
                Quat::Euler(0, 0, 90));
    } else if (look.barrel == "twin") {
        t->SetLocalScale(Vector3(1.1f, 0.28f, 0.28f));
        // The tubes take the barrel's scale, so an offset of 0.62 becomes 0.62 * 0.28, about 0.17
        // to each side. With a radius of 0.14 they leave a narrow gap.
        for (float z : {-0.62f, 0.62f}) AddPart(t, "Twin", VisualMeshes::Barrel(), metal, Vector3(0, 0, z), Vector3(1));
        SetMesh(barrel, VisualMeshes::RoundedCube(0.3f));  // the yoke between the two tubes
    } else if (look.barrel == "flared") {
        t->SetLocalScale(Vector3(1.15f, 0.38f, 0.38f));
        AddPart(t, "Bell", VisualMeshes::Ring(), trim, Vector3(-0.5f, 0, 0), Vector3(0.4f, 2.3f, 2.3f),
                Quat::Euler(0, 0, 90));
    } else if (look.barrel == "square") {
        SetMesh(barrel, VisualMeshes::RoundedCube(0.12f));
        t->SetLocalScale(Vector3(1.05f, 0.42f, 0.42f));
        // The muzzle goes at the -x end, the same end where the Barrel mesh has its lip. It is 1.3
        // times as thick as the tube, so it shows as a collar.
        AddPart(t, "Muzzle", VisualMeshes::RoundedCube(0.12f), trim, Vector3(-0.46f, 0, 0), Vector3(0.14f, 1.3f, 1.3f));
    } else {  // classic
        // Unknown barrel kinds also end up here, with the plain Barrel mesh set at the top.
        t->SetLocalScale(Vector3(1.0f, 0.42f, 0.42f));
    }
}

void DressCannon(GameObject& root, const CannonLook& look) {
    GameObject* base = Child(root, "Base");
    GameObject* barrel = Child(root, "Root/Barrel");
    GameObject* turn = Child(root, "Root");
    // Checked before anything is changed, so a template lacking one of the three keeps its old
    // look instead of being half dressed.
    if (!base || !barrel || !turn) return;
    Finish f = FinishOf(look.finish);
    MaterialPtr body = SkinMaterial(look.color, "CannonBody", f);
    MaterialPtr trim = SkinMaterial(look.Accent(), "CannonTrim", f, 1.4f);
    // The barrel shines a little more than the body, for example 2.9 against 2.4 for "metal"; a
    // matte cannon stays matte all over.
    Finish barrelFinish = look.finish == "matte" ? f : Finish{f.specular + 0.5f, f.rim, f.glow};
    MaterialPtr metal = SkinMaterial(look.barrelColor, "CannonBarrel", barrelFinish, 0.6f);
    // Must come before DressCannonBase, which replaces this mesh only for wheels and tracks.
    SetMesh(base, VisualMeshes::Disc());
    UseMaterial(base, body);
    DressCannonBase(root, base, look, body, trim);
    // The dome turns with the barrel; a square barrel sits on a squarer turret.
    bool square = look.barrel == "square";
    // Hangs from the turning part and not from the barrel, so the barrel's kick doesn't move it.
    // Of the parts added through AddPart, this one alone casts a shadow.
    AddPart(turn->GetTransform(), "Dome", square ? VisualMeshes::RoundedCube(0.3f) : VisualMeshes::SmoothSphere(), body,
            Vector3(0, 0.0f, 0), square ? Vector3(0.8f, 0.62f, 0.8f) : Vector3(0.85f, 0.75f, 0.85f), Quat::Identity,
            true);
    DressCannonBarrel(barrel, look, metal, trim);
    BoldLabel(Child(root, "BallsCount"), 0.5f, 1);
}

void DressTurtle(GameObject& root) {
    GameplayLooks* looks = GameplayLooks::Instance();
    // Parts placed directly under the root, or under a leg pivot, multiply their numbers by s. The
    // eyes and pupils don't, because they inherit the head's scale and a second factor would count
    // the size twice.
    float s = looks->turtleSize;
    GameObject* body = Child(root, "Body");
    if (body)
        if (auto* r = body->GetComponent<Renderer>()) {
            MaterialPtr m = r->GetMaterial();
            m->SetTexture("_MainTex", VisualMeshes::ShellTexture());
            m->SetFloat("_Specular", 0.7f);
        }
    Color skin(0.72f, 0.86f, 0.45f, 1);
    MaterialPtr skinMaterial = Lit(skin, "TurtleSkin", 0.5f);
    Transform* t = root.GetTransform();
    Transform* bodyT = body ? body->GetTransform() : t;
    (void)bodyT;
    // Head toward the death line (-z), eyes on it; four legs that swing while walking.
    MeshRenderer* head = AddPart(t, "Head", VisualMeshes::SmoothSphere(), skinMaterial,
                                 Vector3(0, 0.02f * s, -0.55f * s), Vector3(0.42f * s));
    MaterialPtr white = Lit(Color(1, 1, 1), "Eye", 0.4f, 0.3f);
    MaterialPtr black = Lit(Color(0.05f, 0.05f, 0.08f), "Pupil", 2.0f, 0.2f);
    for (float side : {-1.0f, 1.0f}) {
        // Offsets and sizes are fractions of the head: 0.32 * 0.42 makes an eye about 0.13 * s
        // wide, and the pupil is half of that.
        MeshRenderer* eye = AddPart(head->GetTransform(), "Eye", VisualMeshes::SmoothSphere(), white,
                                    Vector3(0.22f * side, 0.22f, -0.32f), Vector3(0.32f));
        AddPart(eye->GetTransform(), "Pupil", VisualMeshes::SmoothSphere(), black, Vector3(0, 0.05f, -0.32f),
                Vector3(0.5f));
    }
    // Sits on the root because it measures that object's own movement to decide whether the legs
    // swing.
    auto* swing = root.AddComponent<LegSwing>();
    // The x sign alternates, and LegSwing alternates direction by index, so the two legs on one
    // side swing together and against the other side. Reordering this list changes the gait.
    const Vector3 legs[4] = {{-0.36f, 0, -0.3f}, {0.36f, 0, -0.3f}, {-0.36f, 0, 0.3f}, {0.36f, 0, 0.3f}};
    for (const Vector3& p : legs) {
        // An empty pivot at the hip with the foot hanging below it: turning the pivot sweeps the
        // foot through an arc, where turning the foot itself would only spin it in place.
        GameObject* pivot = GameObject::Create("Leg", t);
        pivot->GetTransform()->SetLocalPosition(Vector3(p.x * s, -0.12f * s, p.z * s));
        AddPart(pivot->GetTransform(), "Foot", VisualMeshes::SmoothSphere(), skinMaterial, Vector3(0, -0.1f * s, 0),
                Vector3(0.26f * s, 0.2f * s, 0.3f * s));
        swing->legs.push_back(Ref<Transform>(pivot->GetTransform()));
    }
    AddPart(t, "Tail", VisualMeshes::SmoothSphere(), skinMaterial, Vector3(0, -0.05f * s, 0.55f * s),
            Vector3(0.14f * s, 0.1f * s, 0.2f * s));
}

void DressPickup(GameObject& root, bool coin) {
    GameObject* look = Child(root, "Look");
    if (!look) return;
    auto* r = look->GetComponent<MeshRenderer>();
    Color c = r && r->SharedMaterial() ? r->SharedMaterial()->GetColor() : Color(1, 0.8f, 0.2f);
    // Read before either branch overwrites the scale; the coin and the ring are both sized from
    // it.
    float size = look->GetTransform()->LocalScale().x;
    // Goes on Look and not on the root, so the root's position stays free for other code and only
    // the picture turns and bobs.
    auto* spin = look->AddComponent<Spin>();
    if (coin) {
        SetMesh(look, VisualMeshes::Disc());
        // Flattens the disc into a coin: a size of 0.5 gives a thickness of 0.08.
        look->GetTransform()->SetLocalScale(Vector3(size, size * 0.16f, size));
        spin->tilt = 90;  // stands on its edge, turning
        spin->degreesPerSecond = 160;
        if (r) {
            r->GetMaterial()->SetColor("_EmissionColor", Color(1.0f, 0.7f, 0.1f, 0.25f));
            r->GetMaterial()->SetFloat("_Specular", 2.0f);
        }
    } else {
        SetMesh(look, VisualMeshes::Ring());
        look->GetTransform()->SetLocalScale(Vector3(size * 1.3f));
        spin->tilt = 70;
        spin->degreesPerSecond = 120;
        if (r) r->GetMaterial()->SetColor("_EmissionColor", Color(c.r, c.g, c.b, 0.3f));
        // A child of the root, not of the spinning Look, so the text stays still and readable.
        GameObject* label = GameObject::Create("PlusOne", root.GetTransform());
        label->GetTransform()->SetLocalPosition(Vector3(0, 0.5f, 0));
        label->GetTransform()->SetLocalRotation(Quat::Euler(62, 0, 0));
        auto* text = label->AddComponent<TextMesh>();
        text->SetText("+1");
        text->fontSize = 0.42f;
        text->fontStyle = 1;
        text->color = Color(1, 1, 1, 1);
    }
}

void DressEffect(GameObject& root) {
    // Sparks glow: additive dots that shrink as they fade.
    if (auto* ps = root.GetComponent<ParticleSystem>()) {
        ps->additive = true;
        // Multiplies the template's own values, so running this twice on one object would enlarge
        // them twice. The upper end grows more than the lower, which widens the spread: 0.1 to 0.2
        // becomes 0.14 to 0.32.
        ps->startSize = ParticleRange(ps->startSize.min * 1.4f, ps->startSize.max * 1.6f);
        ps->startSpeed = ParticleRange(ps->startSpeed.min * 1.5f, ps->startSpeed.max * 1.8f);
        ps->drag = 2.0f;
    }
}

// The arena: a tiled floor inside the walls, a darker ground outside, coloured walls with a
// light top edge, the death line as a glowing strip and the warning zone striped in red.
void DressLevel(GameObject& root) {
    const RenderSettings& rs = RenderSettings::Current();
    // The floor is laid at the height of the shadow plane so that shadows and floor meet; the
    // other flat pieces are placed relative to it.
    const float floorY = rs.shadowPlaneY;
    Transform* t = root.GetTransform();
    GameObject* arena = Child(root, "Arena");
    // Used when there is no Arena child or it has no box collider, so a level still gets a floor.
    Vector3 center(0, 0, 3.5f), size(10, 4, 22);
    if (arena)
        if (auto* box = arena->GetComponent<BoxCollider>()) {
            center = arena->GetTransform()->Position();
            size = box->Size();
        }
    // A bonus level (its template carries a "BonusStyle" marker) is dressed in gold.
    const bool bonus = Child(root, "BonusStyle") != nullptr;
    // The pieces below take world positions and use them as local ones under this object, which
    // matches only while the level root stands at the origin, unturned and unscaled.
    GameObject* visuals = GameObject::Create("Visuals", t);
    MeshPtr floor = MeshBuilder::Plane(Vector2(size.x, size.z), 1);
    // Scales the texture with the arena so tiles keep their size: for uv running from 0 to 1, a
    // width of 10 gives 5 repeats, one per 2 units.
    for (Vector2& uv : floor->uv) uv = Vector2(uv.x * size.x * 0.5f, uv.y * size.z * 0.5f);
    auto floorMaterial =
        Lit(bonus ? Color(0.86f, 0.76f, 0.52f) : Color(0.55f, 0.6f, 0.82f), bonus ? "BonusFloor" : "Floor", 0.3f, 0.0f);
    floorMaterial->SetTexture("_MainTex", VisualMeshes::FloorTexture());
    MeshRenderer* floorRenderer = AddPart(visuals->GetTransform(), "Floor", floor, floorMaterial,
                                          Vector3(center.x, floorY, center.z), Vector3(1));
    (void)floorRenderer;
    // Lies 0.6 below the floor, so the two planes never share a height and flicker.
    AddPart(visuals->GetTransform(), "Ground", MeshBuilder::Plane(Vector2(80, 80), 1),
            Lit(Color(0.2f, 0.24f, 0.38f), "Ground", 0.0f, 0.0f), Vector3(center.x, floorY - 0.6f, center.z + 10),
            Vector3(1));

    // Caps are added to each wall and not to Walls, so the child list being walked doesn't change.
    // A wall without both a renderer and a box collider is passed over.
    if (GameObject* walls = Child(root, "Walls"))
        for (Transform* w : walls->GetTransform()->Children()) {
            auto* r = w->GetGameObject()->GetComponent<MeshRenderer>();
            auto* box = w->GetGameObject()->GetComponent<BoxCollider>();
            if (!r || !box) continue;
            r->SetSharedMaterial(bonus ? Lit(Color(0.86f, 0.62f, 0.16f), "BonusWall", 0.7f)
                                       : Lit(Color(0.44f, 0.5f, 0.78f), "Wall", 0.5f));
            // The cap sticks out 0.04 on each side and is centred on the wall's top edge, so half
            // of its 0.16 height rises above it.
            Vector3 ws = box->Size();
            // A light cap along the top of the wall.
            AddPart(w, "Cap", MeshBuilder::Box(Vector3(ws.x + 0.08f, 0.16f, ws.z + 0.08f)),
                    bonus ? Lit(Color(1.0f, 0.92f, 0.6f), "BonusWallCap", 0.8f)
                          : Lit(Color(0.85f, 0.88f, 1.0f), "WallCap", 0.6f),
                    Vector3(0, ws.y * 0.5f, 0), Vector3(1));
        }
    if (GameObject* death = Child(root, "DeathLine")) {
        auto* r = death->GetComponent<MeshRenderer>();
        auto* box = death->GetComponent<BoxCollider>();
        if (r && box) {
            Vector3 ds = box->Size();
            auto m = std::make_shared<Material>("Unlit");
            m->name = "DeathLine";
            m->SetColor(Color(1.0f, 0.28f, 0.3f, 0.9f));
            m->renderQueue = 3000;
            r->SetSharedMaterial(m);
            r->castShadows = false;
            // Only the drawn strip becomes thin; the collider keeps its size, so what counts as
            // touching the line doesn't shrink with the picture.
            if (auto* f = death->GetComponent<MeshFilter>()) f->mesh = MeshBuilder::Box(Vector3(ds.x, 0.02f, 0.18f));
            // Changes the height alone and keeps x and z. The stripes lie 0.01 above the floor and
            // this strip is centred at 0.02, so the layers don't fight for the same depth.
            death->GetTransform()->SetPosition(
                Vector3(death->GetTransform()->Position().x, floorY + 0.02f, death->GetTransform()->Position().z));
        }
    }
    if (GameObject* zone = Child(root, "PreDeathZone"))
        if (auto* box = zone->GetComponent<BoxCollider>()) {
            Vector3 zs = box->Size();
            MeshPtr stripes = MeshBuilder::Plane(Vector2(zs.x, zs.z), 1);
            // Ties the stripe density to the zone's size, 0.6 repeats per unit: 10 units across
            // gives 6.
            for (Vector2& uv : stripes->uv) uv = Vector2(uv.x * zs.x * 0.6f, uv.y * zs.z * 0.6f);
            auto m = std::make_shared<Material>("Unlit");
            m->name = "WarningZone";
            m->SetColor(Color(1.0f, 0.35f, 0.3f, 0.35f));
            m->SetTexture("_MainTex", VisualMeshes::StripeTexture());
            m->renderQueue = 3000;
            Vector3 p = zone->GetTransform()->Position();
            AddPart(visuals->GetTransform(), "WarningStripes", stripes, m, Vector3(p.x, floorY + 0.01f, p.z),
                    Vector3(1));
        }
}

// The prefix tests cover whole families of templates, while the other names must match exactly. A
// name that matches nothing leaves the object as it was.
void Decorate(GameObject& root, const std::string& name) {
    if (name.rfind("Block/", 0) == 0) return DressBlock(root);
    if (name.rfind("Level/", 0) == 0) return DressLevel(root);
    if (name == "CannonBall") return DressBall(root, false);
    if (name == "FireBall") return DressBall(root, true);
    if (name == "Turtle") return DressTurtle(root);
    if (name == "Coin") return DressPickup(root, true);
    if (name == "Ammo") return DressPickup(root, false);
    if (name == "FxCollision" || name == "BlockDestroyFx" || name == "FxAmmoCollect" || name == "FxCoinCollect")
        return DressEffect(root);
    if (name == "TrajectoryDot") {
        SetMesh(&root, VisualMeshes::SmoothSphere());
        if (auto* r = root.GetComponent<MeshRenderer>()) {
            r->castShadows = false;
            r->GetMaterial()->shader = "Unlit";
        }
        return;
    }
    // Size 0 makes the label bold without touching its font size.
    if (name == "UiAnnouncer") return BoldLabel(Child(root, "Label"), 0, 1);
    // Named looks are tried first, so a look called "Cannon" wins over the default one below.
    for (const CannonLook& look : GameplayLooks::Instance()->cannons)
        if (look.name == name) return DressCannon(root, look);
    if (name == "Cannon") DressCannon(root, CannonLook());
}
}  // namespace

// Decorate is the only way into the functions above, so none of them runs until this has been
// called.
void RegisterVisuals() { Templates::SetDecorator("visuals", &Decorate); }
