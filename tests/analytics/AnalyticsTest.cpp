// The analytics facade over the service backends: start-up order, the attribution client,
// Facebook's late initialisation, the time scale while covered, the report forms, the local
// file and the settings switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "analytics/AnalyticKeys.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsSettings.h"
#include "platform/analytics/local/LocalAnalytics.h"
#include "platform/analytics/memory/MemoryAnalytics.h"
#include "platform/assets/Json.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/time/Time.h"
#include "progress/StatisticsManager.h"
#include "support/TempDir.h"

namespace {

// 32 characters, capitals and digits. The attribution test below shows that the same length in
// lower case is turned down, so the case of the letters matters here.
constexpr const char* kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// Sets the API key variable for the length of a scope. A null value removes the variable, so a key
// from the developer's own shell can't change a result. The destructor unsets it and doesn't bring
// back an earlier value.
class EnvKey {
public:
    explicit EnvKey(const char* value) {
        if (value)
            ::setenv(AnalyticsSettings::ApiKeyVariable, value, 1);
        else
            ::unsetenv(AnalyticsSettings::ApiKeyVariable);
    }
    ~EnvKey() { ::unsetenv(AnalyticsSettings::ApiKeyVariable); }
};

// Members are built in the order they are declared: the engine and the two sinks come first, then
// the recorder, and the manager is asked for last, when the recorder is already in place. Keep
// that order when adding fields; destruction runs the other way, so the engine goes last.
class Analytics : public ::testing::Test {
protected:
    Engine engine;
    MemoryLogSink log;
    MemoryTraceSink trace;
    MemoryAnalytics& services = AnalyticsServices::UseRecorder();
    AnalyticsManager* manager = AnalyticsManager::Instance();
};

// Follows the counters of the recorder through start-up, a second Initialize and a pause and
// resume. None of these steps leaves a report behind, which the last check confirms.
TEST_F(Analytics, StartUpInitialisesFacebookLaterThenTenjinThenGameAnalytics) {
    EnvKey key(kKey);
    manager->Initialize();
    EXPECT_EQ(services.FacebookInitCount(), 1);
    // The start has been requested (count 1) but not finished, so the activation count is still 0
    // until frames have run.
    EXPECT_FALSE(services.IsInitialized());
    EXPECT_EQ(services.TenjinConnectCount(), 1);
    EXPECT_EQ(services.GameAnalyticsInitCount(), 1);
    EXPECT_TRUE(manager->HasAttributionClient());
    EXPECT_EQ(services.ActivationCount(), 0);
    engine.Step();  // Facebook's initialisation ends on a later frame
    engine.Step();
    EXPECT_TRUE(services.IsInitialized());
    EXPECT_EQ(services.ActivationCount(), 1);
    manager->Initialize();  // once
    EXPECT_EQ(services.FacebookInitCount(), 1);

    // Resuming reconnects; pausing does nothing.
    engine.SendPause(true);
    EXPECT_EQ(services.TenjinConnectCount(), 1);
    engine.SendPause(false);
    engine.SendPause(false);
    // One connection from Initialize and one for each of the two resumes: 1 + 2 = 3. Resuming
    // twice without a pause in between still connects twice.
    EXPECT_EQ(services.TenjinConnectCount(), 3);
    EXPECT_TRUE(services.reports.empty());
}

// The key is valid here, so the missing Tenjin report comes from the skipped Initialize and not
// from the key. The other three sends work without it.
TEST_F(Analytics, ReportsBeforeInitialiseSkipOnlyTenjin) {
    EnvKey key(kKey);
    manager->SendEvent(AnalyticKeys::LevelComplete, 1);
    manager->SendFBEvent(AnalyticKeys::LevelComplete, AnalyticsManager::ValueParams(1));
    manager->SendGAProgressionEvent(GAProgressionStatus::Complete, AnalyticsManager::LevelName(1));
    AnalyticsManager::StandardLevelComplete(1);
    EXPECT_EQ(services.Count("tenjin"), 0);
    EXPECT_EQ(services.Count("facebook"), 1);
    EXPECT_EQ(services.Count("gameanalytics"), 1);
    EXPECT_EQ(services.Count("engine"), 1);
    EXPECT_EQ(services.FacebookInitCount(), 1);  // the Facebook send started its initialisation
}

TEST_F(Analytics, TheFirstLevelIsReportedAsOne) {
    EnvKey key(kKey);
    manager->Initialize();
    StatisticsManager::Instance();
    int n = AnalyticsManager::ReportedLevelNumber();
    // The expected JSON below is written out for level 1, so another number ends the test here
    // instead of failing comparison after comparison.
    ASSERT_EQ(n, 1);
    manager->SendEvent(AnalyticKeys::LevelComplete, n);
    manager->SendFBEvent(AnalyticKeys::LevelComplete, AnalyticsManager::ValueParams(n));
    manager->SendGAProgressionEvent(GAProgressionStatus::Complete, AnalyticsManager::LevelName(n));
    manager->SendGADesignEvent(AnalyticKeys::LevelSkip, static_cast<float>(n));
    AnalyticsManager::StandardLevelComplete(n);
    AnalyticsManager::StandardCustomEvent(AnalyticKeys::LevelReplay, AnalyticsManager::ValueParams(n));
    // Reports are checked by position, so the six sends above and the indices 0 to 5 have to stay
    // in step. Note the forms: Tenjin carries the value as text ("1"), the others carry it as a
    // number or inside a level name.
    ASSERT_EQ(services.reports.size(), 6u);
    EXPECT_EQ(services.reports[0].ToJson(),
              R"({"service":"tenjin","kind":"event","event":"level_complete","value":"1"})");
    EXPECT_EQ(services.reports[1].ToJson(),
              R"({"service":"facebook","kind":"event","event":"level_complete","parameters":{"value":1}})");
    EXPECT_FALSE(services.reports[1].number.has_value());  // no value to sum
    EXPECT_EQ(services.reports[2].ToJson(),
              R"({"service":"gameanalytics","kind":"progression","event":"Complete","level":"Level1"})");
    EXPECT_EQ(services.reports[3].ToJson(),
              R"({"service":"gameanalytics","kind":"design","event":"level_skip","value":1})");
    EXPECT_EQ(services.reports[4].ToJson(),
              R"({"service":"engine","kind":"standard","event":"level_complete","level":"Level1","index":1})");
    EXPECT_EQ(services.reports[5].ToJson(),
              R"({"service":"engine","kind":"custom","event":"level_replay","parameters":{"value":1}})");
    EXPECT_EQ(AnalyticsManager::LevelName(12), "Level12");
    int traced = 0;
    // The comparison yields 0 or 1, so the sum counts the matching lines: one trace line for each
    // of the six reports.
    for (const std::string& line : trace.lines) traced += line.find("\"ev\":\"analytics\"") != std::string::npos;
    EXPECT_EQ(traced, 6);
}

// Runs the same two sends under different values of the variable. An unset variable is passed over
// quietly, while a lower-case or short key costs one warning; in both situations the Tenjin send
// is dropped and Facebook's goes through.
TEST_F(Analytics, AttributionNeedsAWellFormedKeyThatIsNeverShown) {
    struct Case {
        const char* env;
        bool present;
        int warnings;
    } cases[] = {{nullptr, false, 0},
                 {"", false, 0},
                 {"abcdefghijklmnopqrstuvwxyz012345", false, 1},
                 {"SHORTKEY", false, 1},
                 {kKey, true, 0}};
    for (const Case& c : cases) {
        // Each case gets its own engine and sinks, so warnings and trace lines counted below
        // belong to that case alone. They shadow nothing of the fixture but stand beside it, hence
        // the different names.
        Engine run;
        MemoryLogSink runLog;
        MemoryTraceSink runTrace;
        MemoryAnalytics& recorder = AnalyticsServices::UseRecorder();
        EnvKey key(c.env);
        AnalyticsManager* m = AnalyticsManager::Instance();
        m->Initialize();
        m->SendEvent(AnalyticKeys::FirstTap);
        m->SendFBEvent(AnalyticKeys::FirstTap, {});
        EXPECT_EQ(m->HasAttributionClient(), c.present) << (c.env ? c.env : "unset");
        EXPECT_EQ(recorder.Count("tenjin"), c.present ? 1 : 0);
        EXPECT_EQ(recorder.Count("facebook"), 1);  // the other services still report
        EXPECT_EQ(runLog.Count(LogLevel::Warning, "Tenjin API key"), c.warnings);
        // The whole key is searched for in the text of each log entry and trace line. The last
        // case is the one that puts this key in use.
        for (const auto& e : runLog.entries) EXPECT_EQ(e.text.find(kKey), std::string::npos);
        for (const auto& line : runTrace.lines) EXPECT_EQ(line.find(kKey), std::string::npos);
    }
}

// A send without a client is dropped, not kept for later: after the resume the count is 1, from
// the second send, and not 2.
TEST_F(Analytics, ADestroyedAttributionClientIsSkippedUntilResume) {
    EnvKey key(kKey);
    manager->Initialize();
    services.DestroyTenjinInstances();
    EXPECT_FALSE(manager->HasAttributionClient());
    manager->SendEvent(AnalyticKeys::LevelLose, 3);
    EXPECT_EQ(services.Count("tenjin"), 0);
    engine.SendPause(false);
    manager->SendEvent(AnalyticKeys::LevelLose, 3);
    EXPECT_EQ(services.Count("tenjin"), 1);
}

// Traces the start counter: 1 from Initialize, which fails, then 2 from the first send, which
// tries again. The last send finds Facebook running and leaves the count at 2.
TEST_F(Analytics, AFailedFacebookStartIsLoggedAndRetriedByTheNextSend) {
    services.SetFacebookInitSucceeds(false);
    manager->Initialize();
    engine.RunFrames(3);
    EXPECT_EQ(log.Count(LogLevel::Info, "Failed to Initialize the Facebook SDK"), 1);
    EXPECT_EQ(services.ActivationCount(), 0);
    manager->SendFBEvent(AnalyticKeys::LevelLose, AnalyticsManager::ValueParams(2));
    EXPECT_EQ(services.FacebookInitCount(), 2);
    EXPECT_EQ(services.Count("facebook", "level_lose"), 1);  // logged without waiting
    // Switched after the second start was requested but before its frames run. The start that ends
    // in the activation below is therefore the second one, with no third needed.
    services.SetFacebookInitSucceeds(true);
    engine.RunFrames(2);
    EXPECT_EQ(services.ActivationCount(), 1);
    manager->SendFBEvent(AnalyticKeys::LevelLose, AnalyticsManager::ValueParams(2));
    EXPECT_EQ(services.FacebookInitCount(), 2);
}

// The argument tells whether the game is shown: false brings the time scale to 0, true puts it
// back to 1.
TEST_F(Analytics, TheGameStopsWhileFacebookCoversIt) {
    manager->Initialize();
    services.SimulateHideGame(false);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    services.SimulateHideGame(true);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST(LocalAnalyticsFile, AppendsOneJsonLinePerReport) {
    TempDir dir;
    {
        // The engine and the key live in this inner block only, so both are gone before the file
        // is read back.
        Engine engine;
        EnvKey key(kKey);
        AnalyticsServices::UseLocal(dir.Path());
        AnalyticsManager* m = AnalyticsManager::Instance();
        m->Initialize();
        m->SendEvent(AnalyticKeys::LevelSkip, 4);
        m->SendFBEvent(AnalyticKeys::LevelSkip, AnalyticsManager::ValueParams(4));
        AnalyticsManager::StandardLevelSkip(4);
    }
    std::ifstream in(dir.Path() + "/analytics.jsonl");
    // Besides being parsed one by one, the lines are gathered in one string so that the key can be
    // searched for in the whole file at the end.
    std::string line, all;
    std::vector<Json> lines;
    while (std::getline(in, line)) {
        all += line;
        Json j;
        ASSERT_TRUE(ParseJson(line, j)) << line;
        lines.push_back(j);
    }
    // Three sends, three lines, in the order of sending. As in the recorder, Tenjin's 4 is text
    // and the other two are numbers.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["service"], "tenjin");
    EXPECT_EQ(lines[0]["value"], "4");
    EXPECT_EQ(lines[1]["parameters"]["value"], 4);
    EXPECT_EQ(lines[2]["index"], 4);
    for (const Json& j : lines) {
        ASSERT_TRUE(j["utc"].is_string());
        EXPECT_EQ(j["utc"].get<std::string>().back(), 'Z');
    }
    EXPECT_EQ(all.find(kKey), std::string::npos);
}

// The local file is rotated at its size cap, keeping one older file; a FIFO in its place
// drops the reports with one warning instead of blocking the game.
class OpenLocalAnalytics : public LocalAnalytics {
public:
    using LocalAnalytics::LocalAnalytics;
    using LocalAnalytics::Record;
};

TEST(LocalAnalyticsFile, IsRotatedAtItsCapKeepingOneOlderFile) {
    TempDir dir;
    OpenLocalAnalytics local(dir.Path());
    local.maxBytes = 1000;
    AnalyticsReport report;
    report.service = "tenjin";
    report.kind = "event";
    report.event = "level_complete";
    // A line takes more than 50 bytes, so 100 of them come to over 5000 and the cap of 1000 is
    // passed several times. That is what makes the missing second old file meaningful.
    for (int i = 0; i < 100; ++i) local.Record(report);
    namespace fs = std::filesystem;
    std::string path = dir.Path() + "/analytics.jsonl";
    EXPECT_LE(fs::file_size(path), 1000u);
    EXPECT_LE(fs::file_size(path + ".1"), 1000u);
    // Over 800 of 1000 bytes used: a file is set aside when it is nearly full, not long before.
    EXPECT_GT(fs::file_size(path + ".1"), 800u);
    EXPECT_FALSE(fs::exists(path + ".2"));
}

// Opening a FIFO for writing normally waits until someone reads from it, and nobody does here, so
// a blocking open would hang the test itself. Two records but one warning: the second failure
// stays quiet.
TEST(LocalAnalyticsFile, AFifoInItsPlaceIsNotWaitedFor) {
    TempDir dir;
    std::string path = dir.Path() + "/analytics.jsonl";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    MemoryLogSink log;
    OpenLocalAnalytics local(dir.Path());
    AnalyticsReport report;
    report.service = "tenjin";
    report.kind = "event";
    report.event = "level_complete";
    local.Record(report);
    local.Record(report);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Cannot write the analytics file"), 1);
}

TEST(AnalyticsSwitch, DisabledServicesDoNothing) {
    Engine engine;
    EnvKey key(kKey);
    MemoryTraceSink trace;
    MemoryAnalytics* recorder = &AnalyticsServices::UseRecorder();
    auto settings = std::make_unique<AnalyticsSettings>();
    settings->servicesEnabled = false;
    // The settings take effect only if they are in place before the manager is asked for and
    // initialised. The valid key above makes sure that the missing client is due to the switch.
    AnalyticsSettings::SetInstanceForTests(std::move(settings));
    AnalyticsManager* m = AnalyticsManager::Instance();
    m->Initialize();
    m->SendEvent(AnalyticKeys::FirstTap);
    m->SendFBEvent(AnalyticKeys::FirstTap, {});
    AnalyticsManager::StandardGameStart();
    engine.RunFrames(2);
    // Only the addresses are compared. The recorder may be gone once another backend has taken its
    // place, so the pointer must not be followed here.
    EXPECT_NE(static_cast<AnalyticsBackend*>(recorder), &AnalyticsServices::Current());  // replaced
    EXPECT_FALSE(m->HasAttributionClient());
    EXPECT_TRUE(trace.lines.empty());  // nothing was reported
}

}  // namespace
