/*
 * Exercises keyframe curves: evaluation inside and outside the key range, wrap modes, and
 * conversion to and from JSON. Each test builds its own curves, so no state passes from one to the
 * next. A key is written as time, value, in-tangent, out-tangent, and the expected numbers follow
 * from those four. The JSON tests parse text first and hand the result to FromJson, which reports
 * failure through its return value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/assets/Json.h"
#include "platform/math/AnimationCurve.h"

namespace {

TEST(AnimationCurve, EmptyIsZeroSingleKeyIsConstantAndEndsClamp) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
    AnimationCurve one({{2, 7, 0, 0}});
    EXPECT_EQ(one.Evaluate(-5), 7);
    EXPECT_EQ(one.Evaluate(9), 7);
    AnimationCurve line = AnimationCurve::Linear(0, 1, 2, 5);
    EXPECT_FLOAT_EQ(line.Evaluate(1), 3);
    EXPECT_FLOAT_EQ(line.Evaluate(-1), 1);
    EXPECT_FLOAT_EQ(line.Evaluate(10), 5);
    // NaN has no place before, between or after the keys; it gives 0, which differs from both
    // clamped ends, 1 and 5.
    EXPECT_EQ(line.Evaluate(std::nanf("")), 0);
}

TEST(AnimationCurve, HermiteUsesTheTangentsAndInfiniteTangentsStep) {
    // Flat tangents: a smooth step, 0.5 in the middle, 0.15625 at a quarter.
    AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    // With flat tangents the cubic is 3u^2 - 2u^3, so u = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-6);
    // Keys added out of order are sorted.
    AnimationCurve curve;
    curve.AddKey({1, 10, 0, 0});
    curve.AddKey({0, 0, 0, 0});
    curve.AddKey({0.5f, 2, 0, 0});
    EXPECT_FLOAT_EQ(curve.Keys()[1].time, 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 2);
    float inf = std::numeric_limits<float>::infinity();
    AnimationCurve step({{0, 1, 0, inf}, {1, 3, inf, 0}});
    EXPECT_EQ(step.Evaluate(0.9f), 1);
    EXPECT_EQ(step.Evaluate(1), 3);
}

TEST(AnimationCurve, LoopAndPingPongRepeatOverTheKeyRange) {
    AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 2);  // value = t - 1 on 1..3
    c.SetPostWrapMode(CurveWrapMode::Loop);
    c.SetPreWrapMode(CurveWrapMode::PingPong);
    EXPECT_NEAR(c.Evaluate(3.5f), 0.5f, 1e-5);  // loops back to 1.5
    // 6 is 5 past the start; 5 modulo the length 2 leaves 1, so the curve is read at time 2.
    EXPECT_NEAR(c.Evaluate(6.0f), 1.0f, 1e-5);
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5);   // mirrored: 1.5
    EXPECT_NEAR(c.Evaluate(-2.5f), 0.5f, 1e-5);  // 3.5 before the start: one period is 4
    // A remainder of infinity would be NaN, so even a looping curve has to settle on its last
    // value here.
    EXPECT_NEAR(c.Evaluate(std::numeric_limits<float>::infinity()), 2, 1e-5);
}

TEST(AnimationCurve, JsonRoundTripsAndReadsTheShortForms) {
    float inf = std::numeric_limits<float>::infinity();
    AnimationCurve c({{0, 0, 0, 2}, {0.5f, 1, 2, inf}, {1, 0.25f, -1, 0}});
    c.SetPostWrapMode(CurveWrapMode::PingPong);
    AnimationCurve back;
    // JSON numbers cannot express infinity, so the infinite tangent needs a form of its own to
    // survive the trip.
    ASSERT_TRUE(AnimationCurve::FromJson(c.ToJson(), back));
    EXPECT_TRUE(back == c);

    Json list;
    ASSERT_TRUE(ParseJson(R"([[0, 0], {"time": 1, "value": 4, "inTangent": 1}])", list));
    AnimationCurve shortForm;
    ASSERT_TRUE(AnimationCurve::FromJson(list, shortForm));
    EXPECT_EQ(shortForm.Length(), 2);
    EXPECT_FLOAT_EQ(shortForm.Keys()[1].inTangent, 1);
    EXPECT_EQ(shortForm.PostWrapMode(), CurveWrapMode::Clamp);
}

TEST(AnimationCurve, BadJsonIsRefusedWithAReasonAndLeavesTheCurve) {
    const char* bad[] = {R"("curve")",
                         R"({"points": []})",
                         R"([{"time": "soon"}])",
                         R"([[1]])",
                         R"({"keys": [], "postWrapMode": "Bounce"})",
                         R"([true])"};
    for (const char* text : bad) {
        Json j;
        ASSERT_TRUE(ParseJson(text, j)) << text;
        // Rebuilt for each text, so a partial write shows: accepting the empty "keys" before
        // refusing "Bounce" would leave 0 keys, not 2.
        AnimationCurve kept = AnimationCurve::Linear(0, 0, 1, 1);
        std::string error;
        EXPECT_FALSE(AnimationCurve::FromJson(j, kept, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(kept.Length(), 2) << text;
    }
}

}  // namespace
