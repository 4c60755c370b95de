// Every shipped level, played by the bot from the first drag to its result.
#include "GameplayFixture.h"

#include "gameplay/CannonBall.h"
#include "devtools/LevelBot.h"

class ShippedLevelsTest : public GameplayTest, public ::testing::WithParamInterface<std::string> {};

// A level is fair when the bot (aiming at random targets) wins it within five attempts, each
// reaching its result within a few minutes of play. The hardest shipped levels are won by the bot
// about 70% of the time (docs/levels.md), so five losses in a row would mean a level gone wrong.
TEST_P(ShippedLevelsTest, BotWinsTheLevelWithinFiveAttempts) {
    LevelData data;
    ASSERT_TRUE(LoadContentLevel(GetParam(), data));
    GameSettings::SetInstanceForTests(nullptr);  // the shipped timings, as the game plays them
    std::string name = RegisterLevelTemplate(data);
    LevelBot* bot = player->GetGameObject()->AddComponent<LevelBot>();
    bot->player = Ref<LevelPlayer>(player);
    bool won = false;
    std::string attempts;
    for (int attempt = 0; attempt < 5 && !won; ++attempt) {
        Level* level = player->CreateLevel(TemplateRef(name));
        ASSERT_NE(level, nullptr);
        double start = Time::TimeSinceStart();
        bool done = engine.RunUntil([&] { return player->HasResult(); }, 300);
        ASSERT_TRUE(done) << GetParam() << ": no result after 300 s, progress " << level->CurrentProgress() << "/"
                          << level->totalProgress;
        won = player->Won();
        attempts += " " + std::to_string(player->ResultTime() - start) + " s (" +
                    std::to_string(level->CurrentProgress()) + "/" + std::to_string(level->totalProgress) + ")";
        RecordProperty("attempt" + std::to_string(attempt + 1), std::to_string(player->ResultTime() - start));
    }
    EXPECT_TRUE(won) << GetParam() << " lost five times:" << attempts;
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << GetParam();
}

// Seen through the game camera on a 9:16 phone, a 19.5:9 phone and a 3:4 tablet, the arena's
// floor lies on the screen, below the top bar.
TEST_P(ShippedLevelsTest, ArenaIsFramedBelowTheTopBarOnEveryScreenShape) {
    LevelData data;
    ASSERT_TRUE(LoadContentLevel(GetParam(), data));
    GameSettings::SetInstanceForTests(nullptr);
    // Nothing creeps through a wall on its way to the death line.
    for (const std::string& fault : FindPathsThroughWalls(data)) ADD_FAILURE() << GetParam() << ": " << fault;
    std::string name = RegisterLevelTemplate(data);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 2340}, std::pair{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetSize(w, h);
        trace.lines.clear();
        ASSERT_NE(player->CreateLevel(TemplateRef(name)), nullptr);
        Json created;
        for (const std::string& line : trace.lines) {
            if (line.find("\"level_created\"") != std::string::npos) {
                ASSERT_TRUE(ParseJson(line, created));
            }
        }
        ASSERT_TRUE(created.contains("arena_px")) << GetParam();
        const Json& a = created["arena_px"];
        EXPECT_GE(a[0].get<float>(), 0);
        EXPECT_GE(a[1].get<float>(), 0);
        EXPECT_LE(a[2].get<float>(), float(w));
        EXPECT_LT(a[3].get<float>(), created["hud_bottom_px"].get<float>());
        EXPECT_GE(created["fov"].get<float>(), data.overrideCameraFOV ? data.cameraFOV : 55.0f);
    }
    Screen::SetSize(720, 1280);
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedLevelsTest, ::testing::ValuesIn([] {
                             Content::SetRoot(Content::DefaultRoot());
                             return ContentLevelFiles();
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             return "Level" + name;
                         });
