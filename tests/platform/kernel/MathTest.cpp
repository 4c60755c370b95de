/*
 * Pins down the conventions the rest of the engine relies on: rotation direction and order, the
 * edge cases of the scalar helpers, repeatable random numbers and camera conversions. Most checks
 * are pure calls compared with hand-worked values. The camera test alone needs an Engine, declared
 * before the object it creates, and a screen size, which the pixel results depend on.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/math/Math.h"
#include "platform/scene/Camera.h"

TEST(MathTest, EulerFollowsTheLeftHandedConvention) {
    EXPECT_TRUE(Vec::Approximately(Quat::Euler(0, 90, 0) * Vec3::Forward, {1, 0, 0}));
    EXPECT_TRUE(Vec::Approximately(Quat::Euler(0, 90, 0) * Vec3::Right, {0, 0, -1}));
    // z first, then x, then y.
    Quaternion q = Quat::Euler(30, 40, 50);
    // The rightmost factor acts first, so this turns 50 about z, then 30 about x, then 40 about y.
    Quaternion manual =
        Quat::AngleAxis(40, Vec3::Up) * Quat::AngleAxis(30, Vec3::Right) * Quat::AngleAxis(50, Vec3::Forward);
    // A quaternion and its negation are the same rotation, so a dot product of -1 is as good as 1.
    EXPECT_NEAR(std::fabs(glm::dot(q, manual)), 1.0f, 1e-6f);
    Vector3 back = Quat::EulerAngles(q);
    EXPECT_TRUE(Vec::Approximately(back, {30, 40, 50}, 1e-3f));
    EXPECT_FLOAT_EQ(Vec::SignedAngle(Vec3::Forward, Vec3::Right, Vec3::Up), 90);
}

TEST(MathTest, ScalarHelpers) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
    // Negative input wraps upward: -1 + 3 = 2. PingPong below climbs to 3 and comes back 1, also
    // giving 2, and Lerp clamps its factor 2 to 1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2), 10);
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(Vec::Approximately(Vec::Reflect({1, 0, -1}, {0, 0, 1}), {1, 0, 1}));
    EXPECT_EQ(Vec::Normalized(Vector3(0)), Vector3(0));
    Plane p;
    EXPECT_FALSE(p.Set3Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));  // collinear: unchanged
    EXPECT_EQ(p.normal, Vector3(0, 1, 0));
}

TEST(MathTest, RandomRangesAndSeeding) {
    Random::Seed(7);
    int first = Random::Range(0, 1000);
    Random::Seed(7);
    EXPECT_EQ(Random::Range(0, 1000), first);
    for (int i = 0; i < 1000; ++i) {
        // The integer upper bound is exclusive, so only 0, 1 and 2 may appear; equal bounds return
        // that bound.
        int v = Random::Range(0, 3);
        ASSERT_TRUE(v >= 0 && v < 3);
        float f = Random::Range(2.0f, 2.0f);
        ASSERT_EQ(f, 2.0f);
        ASSERT_NEAR(Vec::Magnitude(Random::OnUnitSphere()), 1.0f, 1e-4f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(MathTest, CameraConversionsRoundTripWithTheOriginBottomLeft) {
    Engine engine;
    Screen::SetSize(720, 1280);
    GameObject* o = GameObject::Create("Camera");
    Camera* cam = o->AddComponent<Camera>();
    cam->fieldOfView = 60;
    o->GetTransform()->SetPosition({0, 10, -10});
    o->GetTransform()->SetRotation(Quat::Euler(45, 0, 0));
    // The point straight ahead is the screen's centre, at its distance.
    Vector3 ahead = o->GetTransform()->Position() + o->GetTransform()->Forward() * 5.0f;
    Vector3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 360, 1e-2);
    EXPECT_NEAR(s.y, 640, 1e-2);
    EXPECT_NEAR(s.z, 5, 1e-4);
    // Right of the camera is right on screen; up is up.
    Vector3 right = cam->WorldToScreenPoint(ahead + o->GetTransform()->Right());
    Vector3 up = cam->WorldToScreenPoint(ahead + o->GetTransform()->Up());
    EXPECT_GT(right.x, s.x);
    EXPECT_GT(up.y, s.y);
    // The third component is depth from the camera, not a pixel, so the round trip must return 7
    // too.
    Vector3 back = cam->ScreenToWorldPoint({100, 200, 7});
    Vector3 again = cam->WorldToScreenPoint(back);
    EXPECT_TRUE(Vec::Approximately(again, {100, 200, 7}, 1e-2f));
    Vector3 vp = cam->WorldToViewportPoint(back);
    EXPECT_NEAR(vp.x, 100.0f / 720, 1e-4);
    EXPECT_NEAR(vp.y, 200.0f / 1280, 1e-4);
}
