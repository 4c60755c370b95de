/*
 * Checks how singleton components and the GameSettings instance come into being, stay unique and
 * go away, with a new Engine for each test. The component tests follow an instance from its first
 * request, through a duplicate, to the last destroy. The settings tests point the global content
 * root at a temporary directory and write a JSON file, or leave it out, before the first request
 * for the instance, because that request decides the values and the log lines.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <string>

#include "core/GameSettings.h"
#include "core/SingletonComponent.h"
#include "platform/assets/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {
class ScoreKeeper : public SingletonComponent<ScoreKeeper> {};
class Other : public SingletonComponent<Other> {};

TEST(SingletonTest, InstanceIsCreatedOnceUnderAutoSingletons) {
    Engine engine;
    MemoryLogSink log;
    // This has to come before the first Instance call, which would create the object and hide
    // whether the query alone does.
    EXPECT_EQ(ScoreKeeper::InstanceIfExist(), nullptr);
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0) << "InstanceIfExist creates nothing";
    ScoreKeeper* first = ScoreKeeper::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ScoreKeeper::Instance(), first);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Create singleton : ScoreKeeper"), 1);
    GameObject* root = GameObject::Find("AutoSingletons");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->DontDestroyOnLoad());
    EXPECT_EQ(first->GetTransform()->Parent(), root->GetTransform());
    EXPECT_EQ(first->Name(), "ScoreKeeper");
    // Another class has its own state but shares the root.
    Other::Instance();
    EXPECT_EQ(root->GetTransform()->ChildCount(), 2);
}

TEST(SingletonTest, SecondInstanceWarnsAndTheFirstStays) {
    Engine engine;
    MemoryLogSink log;
    ScoreKeeper* a = GameObject::Create("A")->AddComponent<ScoreKeeper>();
    ScoreKeeper* b = GameObject::Create("B")->AddComponent<ScoreKeeper>();
    EXPECT_EQ(log.Count(LogLevel::Warning, "More than one awake of "), 1);
    EXPECT_TRUE(log.Contains("ScoreKeeper"));
    EXPECT_EQ(ScoreKeeper::Instance(), a);
    // The engine steps after each Destroy so that the removal has gone through before the instance
    // is asked for again.
    Destroy(b->GetGameObject());
    engine.Step();
    EXPECT_EQ(ScoreKeeper::Instance(), a) << "the count falls back without clearing the first";
    Destroy(a->GetGameObject());
    engine.Step();
    // Instance can return null here, unlike in a scene that has never had a keeper, where it
    // creates one.
    EXPECT_EQ(ScoreKeeper::Instance(), nullptr) << "after the last destroy nothing is created again";
    EXPECT_EQ(log.Count(LogLevel::Warning, "Create singleton"), 0);
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that share a temp directory out of each other's files.
        dir = ::testing::TempDir() + "ricochet_settings_" + std::to_string(::getpid());
        std::string cmd = "mkdir -p " + dir + "/settings";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // The content root is global, so the old one is kept for TearDown to put back.
        previous = Content::Root();
        Content::SetRoot(dir);
    }
    void TearDown() override {
        Content::SetRoot(previous);
        std::system(("rm -rf " + dir).c_str());
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the settings are read.
    void Write(const std::string& text) { std::ofstream(dir + "/settings/GameSettings.json") << text; }
    std::string dir, previous;
};

TEST_F(SettingsTest, MissingFileGivesTheCodeDefaultsWithOneWarning) {
    Engine engine;
    MemoryLogSink log;
    GameSettings* s = GameSettings::Instance();
    EXPECT_EQ(s->CannonShotsCount(), 5);
    EXPECT_FLOAT_EQ(s->TimeBetweenShot(), 0.3f);
    EXPECT_FLOAT_EQ(s->MINAngle(), 75);
    EXPECT_FLOAT_EQ(s->MAXAngle(), 115);
    EXPECT_EQ(s->RewardCoinsOnLevel(), 125);
    EXPECT_TRUE(s->CannonBall().IsEmpty());
    // Asking again returns the same object and adds no second warning.
    EXPECT_EQ(GameSettings::Instance(), s);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("No instance of GameSettings found, using default values"));
}

TEST_F(SettingsTest, FileValuesOverrideAndBadFieldsAreReportedByName) {
    // Only minAngle has the wrong type. It keeps its default of 75 while the other three fields
    // are still applied, so one bad field does not spoil the file.
    Write(R"({"cannonShotsCount": 7, "minAngle": "wide", "scaleEaseType": "OutBack", "cannonBall": "Ball"})");
    Engine engine;
    MemoryLogSink log;
    GameSettings* s = GameSettings::Instance();
    EXPECT_EQ(s->CannonShotsCount(), 7);
    EXPECT_FLOAT_EQ(s->MINAngle(), 75);
    EXPECT_EQ(s->ScaleEaseType(), Ease::OutBack);
    EXPECT_EQ(s->CannonBall().name, "Ball");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("GameSettings.json: field 'minAngle'"));
}

TEST_F(SettingsTest, MalformedFileLogsOneErrorAndUsesDefaults) {
    // The text breaks off after a complete field, yet the count stays 5: nothing is taken from a
    // file that does not parse.
    Write("{\"cannonShotsCount\": 7,");
    Engine engine;
    MemoryLogSink log;
    EXPECT_EQ(GameSettings::Instance()->CannonShotsCount(), 5);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("GameSettings.json"));
}
}  // namespace
