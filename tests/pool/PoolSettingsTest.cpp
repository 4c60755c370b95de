/*
 * Checks the limits on pool settings without an engine. Setters, reading from JSON and copying are
 * each expected to leave a minimum and a speed of at least zero and a threshold no lower than the
 * minimum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/Json.h"
#include "platform/core/Log.h"
#include "pool/PoolSettings.h"

namespace {

TEST(PoolSettingsTest, DefaultsAndLimitsOfEveryWrite) {
    PoolSettings s;
    EXPECT_FALSE(s.Prewarm());
    EXPECT_TRUE(s.AutoCreate());
    EXPECT_TRUE(s.AutoEnableDisable());
    EXPECT_EQ(s.MinItems(), 0);
    EXPECT_EQ(s.Threshold(), 0);
    EXPECT_EQ(s.Speed(), 1.0f);
    EXPECT_FALSE(s.Debug());

    s.SetMinItems(-4);
    EXPECT_EQ(s.MinItems(), 0);
    s.SetSpeed(-1);
    EXPECT_EQ(s.Speed(), 0.0f);
    s.SetMinItems(3);
    // A threshold of 1 under a minimum of 3 is stored as 3. Later the minimum of 5 leaves a
    // threshold of 8 alone, and the minimum of 10 pulls it up to 10.
    s.SetThreshold(1);
    EXPECT_EQ(s.Threshold(), 3);
    s.SetThreshold(8);
    s.SetMinItems(5);
    EXPECT_EQ(s.Threshold(), 8) << "a threshold above the minimum stays";
    s.SetMinItems(10);
    EXPECT_EQ(s.Threshold(), 10) << "the threshold never falls below the minimum";
}

TEST(PoolSettingsTest, CopiesAndAuthoredDataGetTheLimits) {
    Json data;
    ASSERT_TRUE(ParseJson(R"({"prewarm": true, "autoCreate": false, "minItems": 4, "threshold": 2,
                              "speed": -3, "debug": true})",
                          data));
    PoolSettings s;
    JsonReader reader("pools.json");
    // The data breaks two limits: threshold 2 is raised to the minimum of 4, and speed -3 becomes
    // 0.
    s.Read(reader, data);
    EXPECT_TRUE(s.Prewarm());
    EXPECT_FALSE(s.AutoCreate());
    EXPECT_TRUE(s.AutoEnableDisable()) << "absent fields keep their value";
    EXPECT_EQ(s.MinItems(), 4);
    EXPECT_EQ(s.Threshold(), 4);
    EXPECT_EQ(s.Speed(), 0.0f);
    EXPECT_TRUE(s.Debug());
    PoolSettings copy(s);
    EXPECT_EQ(copy, s);

    MemoryLogSink log;
    Json wrong;
    ASSERT_TRUE(ParseJson(R"({"minItems": "many"})", wrong));
    PoolSettings w;
    JsonReader wrongReader("pools.json");
    // A value of the wrong type is reported with its field name and the setting keeps its default.
    w.Read(wrongReader, wrong);
    EXPECT_EQ(w.MinItems(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "minItems"), 1);

    PoolSettings nan;
    nan.SetSpeed(std::nanf(""));
    // The check reads the copy: NaN does not equal even itself, so an exact 0 proves that it was
    // not carried over.
    PoolSettings fixed(nan);
    EXPECT_EQ(fixed.Speed(), 0.0f) << "an unusable speed stops the pacing";
}

}  // namespace
