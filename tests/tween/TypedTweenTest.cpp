// The typed designer tweens: what each writes for a progress factor, and the rotation blends.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "tween/MTweenColors.h"
#include "tween/MTweenTransforms.h"

namespace {
// Exposes the factor step of a tween for the test.
template <class T>
struct Probe : T {
    // The `this->` is required because T is a dependent base: a plain UpdateInternal would not be
    // looked up there. The factor goes straight to the tween with no clock or easing in between,
    // so a test can pass values outside 0 to 1.
    void Apply(float t) { this->UpdateInternal(t); }
};

// A distance check, not one per component. If a blend yields NaN the comparison is false, so the
// expectation fails instead of passing quietly.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) { return glm::length(a - b) < eps; }
}  // namespace

// The parent stands at x = 100 so that local and world positions differ, and a write to the wrong
// space shows up as an error of 100.
TEST(TypedTweenTest, PositionIsNotClampedAndWritesItsSpace) {
    Engine engine;
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform()->SetPosition({100, 0, 0});
    GameObject* go = GameObject::Create("Target", parent->GetTransform());
    auto* tween = go->AddComponent<Probe<MTweenPosition>>();
    tween->target = Ref<Transform>(go->GetTransform());
    tween->endPosition = {10, 0, 0};
    // The start is left at its default, so halfway to 10 gives 5. That holds only if the default
    // start is the origin.
    tween->Apply(0.5f);
    EXPECT_TRUE(Near(go->GetTransform()->LocalPosition(), {5, 0, 0}));
    // A factor past 1 has to overshoot: 1.1 × 10 = 11. Clamping here would flatten tweens that run
    // past their end and come back.
    tween->Apply(1.1f);
    EXPECT_TRUE(Near(go->GetTransform()->LocalPosition(), {11, 0, 0}));
    tween->space = TweenSpace::World;
    // The same factor now sets world x to 5, which is local x = -95 under this parent. A local
    // write would have put the world position at 105.
    tween->Apply(0.5f);
    EXPECT_TRUE(Near(go->GetTransform()->Position(), {5, 0, 0}));
    tween->space = 7;  // neither: nothing is written
    tween->Apply(1);
    EXPECT_TRUE(Near(go->GetTransform()->Position(), {5, 0, 0}));
}

TEST(TypedTweenTest, ColoursAndOpacityClampTheirFactor) {
    Engine engine;
    GameObject* go = GameObject::Create("Panel");
    CanvasGroup* group = go->AddComponent<CanvasGroup>();
    auto* fade = go->AddComponent<Probe<MTweenCanvasGroup>>();
    fade->target = Ref<CanvasGroup>(group);
    fade->Apply(0);
    EXPECT_FLOAT_EQ(group->alpha, 0);  // the defaults fade in from transparent
    // Clamped to 1, so opacity stops at the end value.
    fade->Apply(1.3f);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    Image* image = go->AddComponent<Image>();
    auto* tint = go->AddComponent<Probe<MTweenUIColor>>();
    tint->target = Ref<Graphic>(image);
    tint->startColor = Color(0, 0, 0, 1);
    tint->endColor = Color(1, 0.5f, 0, 1);
    // Without the clamp, red would be 1.1 and green 0.55, and the exact comparison below would
    // fail.
    tint->Apply(1.1f);
    EXPECT_EQ(image->color, Color(1, 0.5f, 0, 1));
    auto material = std::make_shared<Material>();
    auto* mat = go->AddComponent<Probe<MTweenMaterialColor>>();
    mat->material = material;
    mat->propertyName = "_Emission";
    mat->endColor = Color(1, 1, 1, 1);
    // No start colour is set. A quarter in all four channels, alpha included, shows that the
    // default start is transparent black.
    mat->Apply(0.25f);
    EXPECT_EQ(material->GetColor("_Emission"), Color(0.25f, 0.25f, 0.25f, 0.25f));
}

TEST(TypedTweenTest, ShaderFloatSetsItsPropertyOnEveryRendererAndKeepsOtherOverrides) {
    Engine engine;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Renderer* ra = a->AddComponent<MeshRenderer>();
    Renderer* rb = b->AddComponent<MeshRenderer>();
    // Set before the tween runs. Writing the float must add to the renderer's overrides, not
    // replace the whole set, or this colour would be lost.
    ra->overrides.colors["_Color"] = Color(1, 0, 0, 1);
    auto* tween = a->AddComponent<Probe<MTweenShaderFloat>>();
    tween->renderers = {Ref<Renderer>(ra), Ref<Renderer>(rb)};
    tween->propertyName = "_Dissolve";
    tween->endParam = 2;
    // Halfway from the default start of 0 to 2 is 1, expected on both renderers in the list.
    tween->Apply(0.5f);
    EXPECT_FLOAT_EQ(ra->overrides.floats["_Dissolve"], 1);
    EXPECT_FLOAT_EQ(rb->overrides.floats["_Dissolve"], 1);
    EXPECT_EQ(ra->overrides.colors["_Color"], Color(1, 0, 0, 1));
    // Two calls give the same address, so the block is one reused object and not a new one per
    // call.
    EXPECT_EQ(&tween->PropertyBlock(), &tween->PropertyBlock());
}

TEST(TypedTweenTest, RotationBlendsFollowAnglesOrOrientations) {
    struct Case {
        Vector3 a, b;
        float t;
        Vector3 euler;  // expected Euler triple of the Euler blend
    };
    // The Euler blend works on the triples as plain vectors. In the second row (10 + 370) / 2 =
    // 190, although both ends are the same orientation. In the fourth, 90 - 0.25 × 180 = 45.
    const Case cases[] = {
        {{0, 10, 0}, {0, 90, 0}, 0.5f, {0, 50, 0}},
        {{0, 10, 0}, {0, 370, 0}, 0.5f, {0, 190, 0}},  // follows the angle values past 360
        {{0, 0, 0}, {0, 90, 0}, 0.5f, {0, 45, 0}},     // a zero triple: linear
        {{0, 90, 0}, {0, -90, 0}, 0.25f, {0, 45, 0}},  // opposite triples: linear, never NaN
        {{0, 10, 0}, {0, 90, 0}, 2.0f, {0, 90, 0}},    // t clamped
    };
    for (const Case& c : cases) {
        Vector3 blended = TweenRotation::EulerBlend(c.a, c.b, c.t);
        EXPECT_TRUE(Near(blended, c.euler)) << blended.x << "," << blended.y << "," << blended.z;
    }
    // The Euler blend of two non-parallel triples keeps a length between theirs.
    Vector3 v = TweenRotation::EulerBlend({90, 0, 0}, {0, 90, 0}, 0.5f);
    // A linear blend would give (45, 45, 0), whose length is only about 63.6. Keeping length 90
    // with equal x and y means about 63.6 in each, so the blend turns the vector from one triple
    // to the other.
    EXPECT_NEAR(glm::length(v), 90, 1e-3f);
    EXPECT_NEAR(v.x, v.y, 1e-3f);
    // The orientation blend: the midpoint of 10 and 90 degrees about y is 50 either way.
    Quaternion q = TweenRotation::DefaultRotation({0, 10, 0}, {0, 90, 0}, 0.5f);
    // The angle between the two orientations is compared, in degrees, so the quaternions need not
    // match component by component.
    EXPECT_NEAR(Quat::Angle(q, Quat::Euler(0, 50, 0)), 0, 0.1f);
    Engine engine;
    GameObject* go = GameObject::Create("Spinner");
    auto* spin = go->AddComponent<Probe<MTweenRotation>>();
    spin->target = Ref<Transform>(go->GetTransform());
    spin->startRotation = {0, 10, 0};
    spin->endRotation = {0, 370, 0};
    // No rotation type has been chosen yet, so this covers the default setting, which follows the
    // angle values: 10 to 370 passes through 190. An orientation blend would see no turn at all
    // and stay at 10.
    spin->Apply(0.5f);
    EXPECT_NEAR(Quat::Angle(go->GetTransform()->LocalRotation(), Quat::Euler(0, 190, 0)), 0, 0.1f);
    spin->rotationType = MTweenRotation::RotationType::Default;
    spin->endRotation = {0, 90, 0};
    spin->Apply(0.5f);
    EXPECT_NEAR(Quat::Angle(go->GetTransform()->LocalRotation(), Quat::Euler(0, 50, 0)), 0, 0.1f);
}
