// Replay of a session: the windowed game (offscreen) is played by pointer input pushed into its
// window as SDL events, in real time (so every frame has its own frame time), and keeps its
// own record in the save folder. `ricochet --replay` then plays the record headless and must
// write the same trace, byte for byte, but for the renderer's own lines (frame_stats,
// first_frame, run_end), which describe the GL renderer and the process rather than the game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ProcessSupport.h"
#include "content/Visuals.h"
#include "app/Application.h"
#include "gameplay/Level.h"
#include "platform/app/Session.h"
#include "platform/app/WindowedRunner.h"
#include "platform/core/Log.h"
#include "platform/time/Time.h"
#include "progress/LevelsManager.h"
#include "support/TempDir.h"
#include "ui/UiManager.h"

namespace {
// The trace without the lines that describe the renderer and the process.
std::string GameLines(const std::string& path) {
    std::istringstream in(process::ReadText(path));
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.find("\"ev\":\"frame_stats\"") != std::string::npos ||
            line.find("\"ev\":\"first_frame\"") != std::string::npos ||
            line.find("\"ev\":\"run_end\"") != std::string::npos)
            continue;
        // What play allocated is the process's, not the game's: a window's GL driver and a
        // headless run's null renderer allocate differently.
        const size_t at = line.find(",\"allocs_in_play\":");
        if (at != std::string::npos) line.erase(at, line.find_first_of(",}", at + 1) - at);
        out += line + "\n";
    }
    return out;
}

void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = 0;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// A player's session in the offscreen window: once the level is ready, three aimed shots
// (press, drag, release; window pixels from the top-left), then closing the window.
int PlayWindowed(const std::string& save, const std::string& trace) {
    AppOptions options;
    options.save = save;
    options.trace = trace;
    options.content = process::ContentRoot();
    options.seedSet = true;
    options.seed = 4242;
    RegisterVisuals();
    Application app(options);
    if (!app.Start()) return -1;
    WindowedRunner window(app.GetEngine());
    if (!window.Open(app.Options())) return -1;
    int64_t readyAt = -1;
    window.beforeEvents = [&] {
        int64_t f = Time::FrameCount();
        UiManager* ui = UiManager::InstanceIfExist();
        LevelsManager* levels = LevelsManager::InstanceIfExist();
        if (readyAt < 0) {
            if (ui && ui->IsInputEnabled() && levels && levels->CurrentLevel()) readyAt = f;
            return;
        }
        int64_t t = f - readyAt;
        const int xs[] = {250, 360, 470};
        for (int shot = 0; shot < 3; ++shot) {
            int64_t at = 30 + shot * 240;
            if (t == at) PushMouse(SDL_MOUSEBUTTONDOWN, 360, 850);
            if (t > at && t < at + 8)
                PushMouse(SDL_MOUSEMOTION, 360 + (xs[shot] - 360) * int(t - at) / 7, 850 - 60 * int(t - at));
            if (t == at + 8) PushMouse(SDL_MOUSEBUTTONUP, xs[shot], 430);
        }
        if (t == 800) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    return window.Run(app.Options());
}

TEST(Replay, WindowedSessionReplaysHeadlessWithTheSameTrace) {
    TempDir tmp;
    std::string save = tmp.Path() + "/save", windowed = tmp.Path() + "/windowed.jsonl";
    ASSERT_EQ(PlayWindowed(save, windowed), 0);

    // The game kept its own record of the session.
    std::vector<std::string> records;
    for (const auto& e : std::filesystem::directory_iterator(save + "/sessions")) records.push_back(e.path().string());
    ASSERT_EQ(records.size(), 1u);
    std::string record = process::ReadText(records[0]);
    EXPECT_NE(record.find("\"press\":[0,"), std::string::npos) << "the window's pointer input is in the record";
    EXPECT_NE(record.find("\"dt\":"), std::string::npos);

    std::string game = GameLines(windowed);
    ASSERT_NE(game.find("\"ev\":\"shot\""), std::string::npos) << "the session fired no ball";
    ASSERT_NE(game.find("\"ev\":\"contact\""), std::string::npos);

    std::string replayed = tmp.Path() + "/replayed.jsonl";
    ASSERT_EQ(process::Run({"--replay", records[0], "--trace", replayed, "--content", process::ContentRoot()},
                           tmp.Path() + "/replay.log"),
              0)
        << process::ReadText(tmp.Path() + "/replay.log");
    std::string again = GameLines(replayed);
    EXPECT_TRUE(again == game) << "the replay's trace differs from the session's (" << again.size() << " bytes, "
                               << game.size() << " recorded)";
    // The replay wrote nothing to the player's save folder.
    EXPECT_FALSE(std::filesystem::exists(tmp.Path() + "/save/sessions/replayed.jsonl"));
}

TEST(Replay, ARecordOfOtherContentIsRefused) {
    TempDir tmp;
    std::string record = tmp.Path() + "/s.jsonl", content = tmp.Path() + "/content";
    std::filesystem::copy(process::ContentRoot(), content, std::filesystem::copy_options::recursive);
    ASSERT_EQ(process::Run({"--headless", "--frames", "30", "--content", content, "--save", tmp.Path() + "/save",
                            "--record", record},
                           tmp.Path() + "/a.log"),
              0);
    {
        std::ofstream edit(content + "/settings/GameSettings.json", std::ios::app);
        edit << "\n";
    }
    ASSERT_EQ(process::Run({"--replay", record, "--content", content}, tmp.Path() + "/b.log"), 1);
    EXPECT_NE(process::ReadText(tmp.Path() + "/b.log").find("was recorded with other content"), std::string::npos);
}

TEST(Replay, TheGameKeepsItsLastFiveSessions) {
    TempDir tmp;
    std::vector<std::string> made;
    for (int i = 0; i < 7; ++i) {
        std::string path = NewSessionPath(tmp.Path(), 5);
        ASSERT_FALSE(path.empty());
        std::ofstream(path) << "{}\n";
        made.push_back(path);
    }
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp.Path() + "/sessions"))
        left.push_back(e.path().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>(made.end() - 5, made.end()));
}
}  // namespace
