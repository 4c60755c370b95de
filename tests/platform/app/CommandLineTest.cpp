#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/CommandLine.h"

namespace {
bool Parse(std::vector<const char*> args, AppOptions& o, std::string& error) {
    args.insert(args.begin(), "ricochet");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), o, error);
}
}  // namespace

TEST(CommandLineTest, ReadsTheRunOptions) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--frames", "120", "--seed=42", "--size", "1536x2048", "--trace", "t.jsonl",
                       "--msaa", "4", "--mute", "--audio-out", "run.wav"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_TRUE(o.seedSet);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.width, 1536);
    EXPECT_EQ(o.height, 2048);
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(o.msaa, 4);
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.audioOut, "run.wav");
    EXPECT_FALSE(AppOptions().mute);
    EXPECT_EQ(AppOptions().msaa, -1);  // unset: the renderer chooses
}

TEST(CommandLineTest, RefusesBadOptionsWithAClearMessage) {
    struct Case {
        std::vector<const char*> args;
        const char* fragment;
    };
    for (const Case& c : std::vector<Case>{{{"--bogus"}, "unknown option '--bogus'"},
                                           {{"--frames"}, "needs a value"},
                                           {{"--frames", "-3"}, "bad value '-3' for --frames"},
                                           {{"--size", "720by1280"}, "expected WxH"},
                                           {{"--seconds", "nan"}, "bad value"},
                                           {{"--msaa", "32"}, "bad value '32' for --msaa"},
                                           {{"--headless=yes"}, "takes no value"},
                                           {{"--mute=no"}, "takes no value"},
                                           {{"--audio-out"}, "needs a value FILE"}}) {
        AppOptions o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

// The browser page's options come from its address: a bad one is set aside and the rest apply.
TEST(CommandLineTest, SetsBadOptionsAsideWhenAskedAndReadsTheRest) {
    std::vector<const char*> args = {"ricochet",    "--autoplay", "--bogus",        "--levels=2",
                                     "--frames=-3", "--seed=7",   "--headless=yes", "--trace=-"};
    AppOptions o;
    std::string error;
    std::vector<std::string> skipped;
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(args.size()), args.data(), o, error, &skipped));
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.levels, 2);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.trace, "-");
    EXPECT_FALSE(o.headless);
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_NE(skipped[0].find("unknown option '--bogus'"), std::string::npos);
    EXPECT_NE(skipped[1].find("bad value '-3' for --frames"), std::string::npos);
    EXPECT_NE(skipped[2].find("takes no value"), std::string::npos);
}
