/*
 * Pins down the edge cases of small helpers for rounding, list access, number ranges and switching
 * objects on and off. Most of it works on plain values; the last test creates an Engine before its
 * game object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "util/ArrayExtention.h"
#include "util/CommonUtility.h"
#include "util/MinMax.h"

TEST(UtilTest, RoundDownTowardZeroToAStep) {
    struct Case {
        float value, step, expected;
    };
    // -150 by 100 gives -100, not -200: the quotient -1.5 is cut toward zero, not floored.
    for (const Case& c :
         std::vector<Case>{{1234, 100, 1200}, {99, 100, 0}, {-150, 100, -100}, {500, 100, 500}, {12.5f, 5, 10}})
        EXPECT_FLOAT_EQ(CommonUtility::RoundDown(c.value, c.step), c.expected) << c.value << " by " << c.step;
}

TEST(UtilTest, ListHelpers) {
    std::vector<std::string> empty, one{"only"}, three{"a", "b", "c"};
    // An empty list yields the element type's default value: an empty string here, a null pointer
    // below.
    EXPECT_EQ(ArrayExtention::RandomObject(empty), "");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ArrayExtention::RandomObject(one), "only");
    EXPECT_EQ(ArrayExtention::FirstObject(three), "a");
    EXPECT_EQ(ArrayExtention::FirstObject(empty), "");
    EXPECT_TRUE(ArrayExtention::IndexExist(three, 0));
    EXPECT_TRUE(ArrayExtention::IndexExist(three, 2));
    EXPECT_FALSE(ArrayExtention::IndexExist(three, 3));
    EXPECT_FALSE(ArrayExtention::IndexExist(three, -1));
    std::vector<int*> pointers;
    EXPECT_EQ(ArrayExtention::RandomObject(pointers), nullptr);
}

TEST(UtilTest, RangesDrawAndInterpolate) {
    MinMaxFloat same(3, 3);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(same.Random(), 3);
    MinMaxFloat f(1, 3);
    EXPECT_FLOAT_EQ(f.Lerp(0.5f), 2);
    // The factor is clamped to 1; unclamped, 2 would give 5.
    EXPECT_FLOAT_EQ(f.Lerp(2), 3);
    // The upper end is exclusive for whole numbers, so only 0, 1 and 2 may be drawn.
    MinMaxInt n(0, 3);
    for (int i = 0; i < 100; ++i) {
        int v = n.Random();
        ASSERT_TRUE(v >= 0 && v < 3);
    }
    // 0.9 x 3 = 2.7 is cut to 2, not rounded to 3.
    EXPECT_EQ(MinMaxInt(0, 3).Lerp(0.9f), 2);
}

TEST(UtilTest, SetObjectActiveOnlyWhenItDiffers) {
    Engine engine;
    struct Counter : Component {
        int disables = 0;
        void OnDisable() override { ++disables; }
    };
    GameObject* o = GameObject::Create("O");
    Counter* c = o->AddComponent<Counter>();
    CommonUtility::SetObjectActive(o, true);
    CommonUtility::SetObjectActive(o, false);
    CommonUtility::SetObjectActive(o, false);
    EXPECT_EQ(c->disables, 1);
    EXPECT_FALSE(o->ActiveSelf());
}
