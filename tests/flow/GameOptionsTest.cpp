// The game's options: read by the engine's parser from the game's own table, and kept in a
// session record's header beside the engine's, readable from records made before they moved.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/GameOptions.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Session.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {
// Checks the game's own options along two routes: parsed from arguments together with the
// engine's, and rebuilt from a session record's header. Parse puts a program name in front, builds
// the table over the caller's GameOptions and hands it to the engine's parser, so one call fills
// both structs or leaves a message in error. The record tests start from a stored record whose
// first line is its header: one loads it, writes it again and compares, the other cuts a digest
// out of it and expects the application not to start.
bool Parse(std::vector<const char*> args, AppOptions& o, GameOptions& g, std::string& error) {
    args.insert(args.begin(), "ricochet");
    const CommandLineOptions table = GameCommandLine(g);
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), o, error, nullptr, &table);
}

// A file that cannot be opened gives an empty string, not a failure.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Made by ricochet 0.1.0 before the game's options left the engine's table.
const std::string kOldRecord = std::string(RICOCHET_SOURCE_DIR) + "/tests/data/session/record-0.1.jsonl";
}  // namespace

TEST(GameOptions, AreReadBesideTheEngineOptions) {
    AppOptions o;
    GameOptions g;
    std::string error;
    // A value may follow its option as the next argument or after an equals sign; both forms
    // appear here.
    ASSERT_TRUE(Parse({"--headless", "--autoplay", "--levels", "3", "--cheats", "--level=l.json", "--input", "in.json",
                       "--until-result", "--hot-reload", "--seed", "9"},
                      o, g, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_TRUE(g.autoplay && g.cheats && g.untilResult && g.hotReload && !g.checkLevels);
    EXPECT_EQ(g.levels, 3);
    EXPECT_EQ(g.level, "l.json");
    EXPECT_EQ(g.input, "in.json");

    // A fresh GameOptions, so nothing set by the first parse can satisfy these checks.
    // --check-levels takes both paths that follow it and stops at --seeds.
    GameOptions c;
    ASSERT_TRUE(Parse(
        {"--check-levels", "a.json", "levels/", "--seeds", "2", "--run-seconds=5", "--jobs", "3", "--plot", "p.png"}, o,
        c, error))
        << error;
    EXPECT_TRUE(c.checkLevels);
    EXPECT_EQ(c.check.paths, (std::vector<std::string>{"a.json", "levels/"}));
    EXPECT_EQ(c.check.seeds, 2);
    EXPECT_EQ(c.check.seconds, 5);
    EXPECT_EQ(c.check.jobs, 3);
    EXPECT_EQ(c.check.plot, "p.png");

    struct Case {
        std::vector<const char*> args;
        const char* fragment;
    };
    // Only a fragment of each message is compared. The last case is a bare path, which is accepted
    // after --check-levels but is an unknown option on its own.
    for (const Case& bad : std::vector<Case>{{{"--levels", "0"}, "bad value '0' for --levels (expected N)"},
                                             {{"--seeds", "x"}, "bad value 'x' for --seeds"},
                                             {{"--run-seconds", "0"}, "bad value '0' for --run-seconds"},
                                             {{"--level"}, "option --level needs a value FILE"},
                                             {{"--cheats=1"}, "option --cheats takes no value"},
                                             {{"a.json"}, "unknown option 'a.json'"}}) {
        GameOptions b;
        EXPECT_FALSE(Parse(bad.args, o, b, error));
        EXPECT_NE(error.find(bad.fragment), std::string::npos) << error;
    }
}

TEST(GameOptions, ARecordMadeBeforeTheyMovedStillReads) {
    SessionRecord record;
    ASSERT_TRUE(record.Load(kOldRecord));
    const SessionHeader& h = record.Header();
    EXPECT_EQ(h.seed, 11u);
    EXPECT_EQ(h.options.width, 1080);
    EXPECT_EQ(h.options.height, 2340);
    EXPECT_TRUE(h.options.noRewardedVideo);
    EXPECT_EQ(h.options.frames, 90);
    EXPECT_EQ(record.EndFrame(), 90);
    GameOptions g = GameOptionsFromRecord(h);
    EXPECT_TRUE(g.autoplay && g.cheats && g.untilResult);
    EXPECT_EQ(g.levels, 2);
    EXPECT_EQ(g.level, "content/levels/03.json");
    EXPECT_EQ(g.input, "tests/data/session/input-0.1.json");
    ASSERT_NE(h.File("input"), nullptr);
    // The recorded path is relative, so the source directory goes in front. This digest is
    // computed from the input file as it is now, so editing that file breaks the test; the level's
    // digest below is compared with a fixed string.
    EXPECT_EQ(h.File("input")->digest, FileDigest(std::string(RICOCHET_SOURCE_DIR) + "/" + g.input));
    ASSERT_NE(h.File("level"), nullptr);
    EXPECT_EQ(h.File("level")->digest, "ec8db2d78fba9951");
    EXPECT_TRUE(h.game.find("level_digest") == h.game.end()) << "a file's digest is the file's, not an option";

    // Written again, the header is the old one byte for byte.
    TempDir dir;
    const std::string path = dir.Path() + "/again.jsonl";
    {
        // The inner scope ends the recorder's life before the file is read back.
        SessionRecorder again;
        ASSERT_TRUE(again.Open(path, h));
    }
    EXPECT_EQ(FirstLine(path), FirstLine(kOldRecord));

    // The options stored from scratch give the same members.
    SessionHeader fresh;
    // Starts from the options read out of the old header, so a member lost in either direction
    // shows up as a difference. The files must come in the order level, input.
    StoreGameOptions(g, fresh);
    EXPECT_EQ(fresh.game, h.game);
    ASSERT_EQ(fresh.files.size(), 2u);
    EXPECT_EQ(fresh.files[0].key, "level");
    EXPECT_EQ(fresh.files[1].key, "input");

    // A header without the game's members reads as the defaults.
    SessionHeader none;
    GameOptions defaults = GameOptionsFromRecord(none);
    EXPECT_FALSE(defaults.autoplay || defaults.cheats || defaults.untilResult);
    // With no recorded count, levels is -1, which differs from a count of 0, a value the command
    // line refuses.
    EXPECT_EQ(defaults.levels, -1);
    EXPECT_TRUE(defaults.level.empty() && defaults.input.empty());
}

// A level file named without its digest could not be checked: the replay is refused.
TEST(GameOptions, AFileRecordedWithoutItsDigestIsRefused) {
    std::string header = FirstLine(kOldRecord);
    // The leading comma is part of the text cut out, so the header stays valid JSON and the
    // missing digest is what gets refused.
    const std::string digest = ",\"level_digest\":\"ec8db2d78fba9951\"";
    ASSERT_NE(header.find(digest), std::string::npos);
    header.erase(header.find(digest), digest.size());
    TempDir dir;
    const std::string path = dir.Path() + "/no-digest.jsonl";
    // The temporary stream closes at the end of this statement, so the record is complete before
    // the application opens it.
    std::ofstream(path) << header << "\n{\"end\":5}\n";
    AppOptions o;
    o.replay = path;
    o.content = std::string(RICOCHET_SOURCE_DIR) + "/content";
    // Created before the application, so that it is there to catch what Start logs.
    MemoryLogSink log;
    Application app(o);
    EXPECT_FALSE(app.Start());
    EXPECT_TRUE(log.Contains("the level file is recorded without its digest"));
}
