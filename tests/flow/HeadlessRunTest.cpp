// Headless runs over broken content: every soft-lock found by fuzzing the content is logged with
// its file and field and the run still ends; with no playable level the run fails.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Application.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {

// A copy of the shipped content with one text replaced in one file.
void CopyContent(const std::string& to, const std::string& file, const std::string& from, const std::string& by) {
    std::filesystem::copy(std::string(RICOCHET_SOURCE_DIR) + "/content", to, std::filesystem::copy_options::recursive);
    if (file.empty()) return;
    std::ifstream in(to + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    s.replace(at, from.size(), by);
    std::ofstream(to + "/" + file, std::ios::trunc) << s;
}

int CountLines(const std::string& path, const std::string& needle) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    return n;
}

struct RunResult {
    int status = -1;
    int attempts = 0;
};

RunResult PlayHeadless(const std::string& content, const std::string& dir, int levels) {
    AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.levels = levels;
    o.content = content;
    o.save = dir + "/save";
    o.trace = dir + "/trace.jsonl";
    RunResult run;
    {
        Application app(o);
        if (!app.Start()) return run;
        run.status = app.RunHeadless();
    }
    run.attempts = CountLines(o.trace, "\"autoplay_result\"");
    return run;
}

TEST(HeadlessRun, SoftLockingContentIsLoggedAndTheLevelsStillEnd) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* error;
    };
    const Case cases[] = {
        {"settings/CannonBallSettings.json", "\"velocity\": 20", "\"velocity\": 0", "'velocity' must be between"},
        {"settings/CannonBallSettings.json", "\"velocity\": 20", "\"velocity\": 1e308", "'velocity' is too large"},
        {"settings/GameSettings.json", "\"timeBetweenShot\": 0.1", "\"timeBetweenShot\": 1e30", "'timeBetweenShot'"},
        {"screens/ui.json", "\"fadeDuration\": 0.35", "\"fadeDuration\": 1e30", "'fadeDuration' must be between"},
        {"screens/WinPopup.json", "\"class\": \"WinScreen\",", "", "'class' is missing"},
        // A scene camera turned away from the level: each level's framing turns the game camera
        // back to its arena, so the bot plays and the levels end as usual.
        {"scenes/main.json", "\"rotation\": [62, 0, 0]", "\"rotation\": [62, 180, 0]", nullptr},
        {"scenes/main.json", "\"fieldOfView\": 60", "\"fieldOfView\": 1e30", "'fieldOfView' must be between"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string content = dir.Path() + "/content";
        CopyContent(content, c.file, c.from, c.to);
        MemoryLogSink log;
        RunResult run = PlayHeadless(content, dir.Path(), 2);
        EXPECT_EQ(run.status, 0) << c.file << " " << c.to;
        EXPECT_EQ(run.attempts, 2) << c.file << " " << c.to;
        if (c.error) {
            EXPECT_GE(log.Count(LogLevel::Error, c.file), 1) << c.to;
            EXPECT_GE(log.Count(LogLevel::Error, c.error), 1) << c.to;
        } else {
            EXPECT_EQ(log.Count(LogLevel::Warning, "nothing to aim at"), 0) << c.to;
        }
    }
}

TEST(HeadlessRun, TwoLevelFilesWithOneNameAreFlagged) {
    TempDir dir;
    std::string content = dir.Path() + "/content";
    CopyContent(content, "", "", "");
    std::filesystem::copy_file(content + "/levels/01.json", content + "/levels/99.json");
    MemoryLogSink log;
    AppOptions o;
    o.headless = true;
    o.frames = 5;
    o.content = content;
    o.save = dir.Path() + "/save";
    Application app(o);
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(app.RunHeadless(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "levels/99.json: field 'name' repeats the name of levels/01.json"), 1);
}

// The game binary beside this test program, run with `arguments`; its exit status.
std::string GameBinary() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "ricochet";
    self[n] = 0;
    return std::string(self).substr(0, std::string(self).rfind('/')) + "/ricochet";
}

// A trace that cannot be written fails the run; a signal ends it cleanly, with a whole trace
// and the save file closed.
TEST(HeadlessRun, ALostTraceFailsTheRunAndASignalEndsItCleanly) {
    TempDir dir;
    std::string out = dir.Path() + "/out.txt";
    int status = std::system(
        (GameBinary() + " --headless --frames 60 --trace /dev/full --save " + dir.Path() + "/save > " + out + " 2>&1")
            .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(CountLines(out, "Cannot write the trace file /dev/full"), 1);

    for (int signal : {SIGTERM, SIGINT}) {
        std::string trace = dir.Path() + "/trace" + std::to_string(signal) + ".jsonl";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string game = GameBinary(), save = dir.Path() + "/save";
            int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl(game.c_str(), game.c_str(), "--headless", "--autoplay", "--seconds", "100000", "--save", save.c_str(),
                  "--trace", trace.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Wait until it plays, then stop it.
        for (int i = 0; i < 600 && CountLines(trace, "\"level_created\"") == 0; ++i) usleep(10000);
        kill(child, signal);
        int st = 0;
        waitpid(child, &st, 0);
        ASSERT_TRUE(WIFEXITED(st)) << "killed by the signal instead of stopping";
        EXPECT_EQ(WEXITSTATUS(st), 128 + signal);
        EXPECT_EQ(CountLines(trace, "\"ev\":\"signal\""), 1);
        std::ifstream in(trace);
        std::string line, last;
        while (std::getline(in, line)) last = line;
        EXPECT_EQ(last.back(), '}') << last;                                            // no half line
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/save/prefs.sqlite3-wal"));  // closed cleanly
    }
}

// Run as its own process: level templates registered by other tests live on in this one.
TEST(HeadlessRun, WithNoPlayableLevelTheRunFailsWithTheError) {
    TempDir dir;
    std::string content = dir.Path() + "/content";
    CopyContent(content, "", "", "");
    for (const auto& entry : std::filesystem::directory_iterator(content + "/levels"))
        std::ofstream(entry.path(), std::ios::trunc) << "{\"name\": 3}";
    std::string command = GameBinary() + " --headless --autoplay --levels 2 --content " + content + " --save " +
                          dir.Path() + "/save > " + dir.Path() + "/out.txt 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_GE(CountLines(dir.Path() + "/out.txt", "There are no levels to play"), 1);
}

}  // namespace
