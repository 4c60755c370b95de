// Saving a level or settings file while a level plays: the level restarts with the new data,
// a faulty file changes nothing and is reported. Polls the folders (the windowed game uses
// inotify), so the test can save between frames.
#include <fstream>

#include "content/ContentHotReload.h"
#include "gameplay/GameplayFixture.h"
#include "support/TempDir.h"

namespace {
void Save(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }

std::string LevelJson(const std::string& blocks) {
    return R"({"name": "Hot", "isNonStop": false, "speed": 1, "overrideCameraFOV": false, "cameraFOV": 55,
      "cannonSpawn": [0, 0, -5.5],
      "walls": [{"center": [-4.75, 0, 3.5], "size": [0.5, 2, 21]}, {"center": [4.75, 0, 3.5], "size": [0.5, 2, 21]}],
      "blocks": [)" +
           blocks + R"(], "turtles": [], "ammo": [], "coins": [],
      "deathLine": {"center": [0, 0, -4.25], "size": [9, 2, 0.5]},
      "preDeathZone": {"center": [0, 0, -2.5], "size": [9, 2, 3]},
      "arena": {"center": [0, 0, 3.5], "size": [10, 4, 22]}})";
}
}  // namespace

class HotReloadTest : public GameplayTest {
protected:
    TempDir dir;
    std::string file;
    ContentHotReload* reload = nullptr;

    Level* StartWatched(const std::string& blocks) {
        file = dir.Path() + "/hot.json";
        Save(file, LevelJson(blocks));
        LevelData data;
        EXPECT_TRUE(LoadLevelFile(file, data));
        Level* level = Start(data);
        reload = player->GetGameObject()->AddComponent<ContentHotReload>();
        reload->mode = FileWatcher::Mode::Polling;
        reload->levelFile = file;
        reload->player = Ref<LevelPlayer>(player);
        engine.RunSeconds(0.5);  // the watcher has seen the file as it was
        return level;
    }
    std::vector<Json> Reloads() const { return Events("content_reload"); }
};

TEST_F(HotReloadTest, SavedLevelRestartsWithTheNewDataAndFaultyOneKeepsItRunning) {
    Level* first = StartWatched(R"({"type": "Small", "health": 2, "position": [0, 0, 8]})");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->totalProgress, 1);

    Save(file, LevelJson(R"({"type": "Small", "health": 2, "position": [0, 0, 8]},
                            {"type": "Medium", "health": 2, "position": [2, 0, 8]})"));
    engine.RunSeconds(0.5);
    Level* second = player->CurrentLevel();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->totalProgress, 4);  // 1 + 3: the new block's split tree counts
    ASSERT_EQ(Reloads().size(), 1u);
    EXPECT_TRUE(Reloads()[0]["ok"].get<bool>());
    EXPECT_EQ(Reloads()[0]["action"], "level restarted");

    // A fault: reported with the file and the field, on screen and in the log; nothing restarts.
    Save(file, LevelJson(R"({"type": "Small", "health": 0, "position": [0, 0, 8]})"));
    engine.RunSeconds(0.5);
    EXPECT_EQ(player->CurrentLevel(), second);
    EXPECT_EQ(second->totalProgress, 4);
    ASSERT_EQ(Reloads().size(), 2u);
    EXPECT_FALSE(Reloads()[1]["ok"].get<bool>());
    EXPECT_GE(log.Count(LogLevel::Error, "field 'blocks[0].health' must be at least 1"), 1);
    EXPECT_NE(reload->BannerText().find("blocks[0].health"), std::string::npos) << reload->BannerText();
    DrawList2D list;
    reload->CollectDraw2D(list);
    EXPECT_FALSE(list.commands.empty()) << "the fault is shown on the screen";

    // Mended: played again.
    Save(file, LevelJson(R"({"type": "Large", "health": 2, "position": [0, 0, 8]})"));
    engine.RunSeconds(0.5);
    ASSERT_NE(player->CurrentLevel(), nullptr);
    EXPECT_NE(player->CurrentLevel(), second);
    EXPECT_EQ(player->CurrentLevel()->totalProgress, 7);
}

TEST_F(HotReloadTest, SavedSettingsApplyInPlaceAndRestartTheLevel) {
    TempDir content;
    std::filesystem::create_directories(content.Path() + "/settings");
    StartWatched(R"({"type": "Small", "health": 2, "position": [0, 0, 8]})");
    GameSettings* before = GameSettings::Instance();
    int shots = before->cannonShotsCount;
    // The settings as the game has them, one value changed, in a content folder of the test's own.
    Content::SetRoot(content.Path());
    reload->Reload(content.Path() + "/settings/Missing.json");  // no such asset in use: nothing happens
    Save(content.Path() + "/settings/GameSettings.json", "{\"cannonShotsCount\": " + std::to_string(shots + 4) + "}");
    Level* old = player->CurrentLevel();
    // The watcher was started on the shipped content; a file of the new root is given directly.
    ContentHotReload* other = player->GetGameObject()->AddComponent<ContentHotReload>();
    other->mode = FileWatcher::Mode::Polling;
    other->levelFile = file;
    other->player = Ref<LevelPlayer>(player);
    engine.Step();
    other->Reload(content.Path() + "/settings/GameSettings.json");
    EXPECT_EQ(GameSettings::Instance(), before) << "updated in place: holders keep their pointer";
    EXPECT_EQ(before->cannonShotsCount, shots + 4);
    ASSERT_NE(player->CurrentLevel(), old);
    EXPECT_EQ(player->CurrentLevel()->cannonBallCount, shots + 4);

    Save(content.Path() + "/settings/GameSettings.json", "{\"cannonShotsCount\": ");
    other->Reload(content.Path() + "/settings/GameSettings.json");
    EXPECT_EQ(before->cannonShotsCount, shots + 4) << "a malformed file keeps the values";
    EXPECT_FALSE(Reloads().back()["ok"].get<bool>());
    Content::SetRoot(Content::DefaultRoot());
}
