/*
 * Writes a physics settings file into a temporary content root, loads it and checks the resulting
 * layers, gravity and ignored pairs, or the errors logged. The content root is shared state, so
 * the fixture swaps it before each test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PhysicsTestSupport.h"
#include "platform/assets/Content.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before SetRoot replaces it, or TearDown would restore the temporary
        // directory and later tests would look there.
        previousRoot = Content::Root();
        Content::SetRoot(dir.Path());
        // An ofstream does not create missing directories; without this Write would fail silently.
        std::filesystem::create_directories(dir.Path() + "/settings");
    }
    void TearDown() override { Content::SetRoot(previousRoot); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load, and each call replaces the previous contents.
    void Write(const std::string& text) { std::ofstream(dir.Path() + "/settings/Physics.json") << text; }
    TempDir dir;
    std::string previousRoot;
    Engine engine;
    MemoryLogSink log;
};

TEST_F(SettingsTest, LoadsLayerNamesGravityAndIgnoredPairs) {
    Write(R"({"layers": [{"index": 8, "name": "Ball"}, {"index": 15, "name": "Fx"}],
              "gravity": [0, -20, 0],
              "ignoreCollisions": [["Ball", "Fx"], ["Ball", "Ball"]],
              "debrisLayers": ["Fx"]})");
    ASSERT_TRUE(Physics::LoadSettings());
    EXPECT_EQ(Layers::NameToLayer("Fx"), 15);
    // A mask with one bit per layer: index 15 sets bit 15.
    EXPECT_EQ(Physics::DebrisLayerMask(), 1u << 15);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 15));
    // The pair is listed once in the file but holds in both orders.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(15, 8));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 0));
    EXPECT_FLOAT_EQ(Physics::Gravity().y, -20);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // A new engine run starts from the defaults.
    Engine again;
    // Constructing the second engine is enough to reset these settings, even while the first is
    // still alive.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 15));
    EXPECT_FLOAT_EQ(Physics::Gravity().y, -9.81f);
    EXPECT_FALSE(Physics::IsDebrisLayer(15));
}

TEST_F(SettingsTest, MalformedEntriesAreReportedWithFileAndField) {
    struct Case {
        const char* text;
        const char* field;
    } cases[] = {
        {R"({"layers": [{"index": 40, "name": "X"}]})", "layers[0]"},
        {R"({"layers": {"8": "Ball"}})", "layers"},
        {R"({"ignoreCollisions": [["Ball"]]})", "ignoreCollisions[0]"},
        {R"({"ignoreCollisions": [["Nope", "Default"]]})", "ignoreCollisions[0]"},
        {R"({"gravity": "down"})", "gravity"},
        {R"({"debrisLayers": "Fx"})", "debrisLayers"},
        {R"({"debrisLayers": ["Nope"]})", "debrisLayers[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Errors left from the previous case would otherwise satisfy the counts below.
        log.Clear();
        Write(c.text);
        EXPECT_FALSE(Physics::LoadSettings());
        EXPECT_GE(log.Count(LogLevel::Error, "settings/Physics.json"), 1);
        // For a bad list element the message carries its index, as in "layers[0]"; a value of the
        // wrong kind is reported by the field name alone.
        EXPECT_GE(log.Count(LogLevel::Error, c.field), 1);
    }
    log.Clear();
    Write("{not json");
    EXPECT_FALSE(Physics::LoadSettings());
    EXPECT_EQ(log.Count(LogLevel::Error, "settings/Physics.json"), 1);
}

TEST_F(SettingsTest, MissingFileKeepsTheDefaults) {
    // A missing file counts as success and logs no error, unlike one that cannot be parsed.
    EXPECT_TRUE(Physics::LoadSettings());
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
