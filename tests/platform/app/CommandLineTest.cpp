/*
 * Feeds hand-written argument lists to ParseCommandLine and checks the AppOptions it fills and the
 * error text it gives back. The first two tests go through Parse, which supplies the program name,
 * and cover the strict mode, where one bad option fails the whole call. The third builds its own
 * argv and passes a list for skipped faults and a table of added options, whose handlers write
 * into the test's locals, so those locals must outlive the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/CommandLine.h"

namespace {
// Takes the list by value, so putting the program name in front leaves the caller's arguments
// alone. Without that name the first option would sit in argv[0] and not be read as an option.
bool Parse(std::vector<const char*> args, AppOptions& o, std::string& error) {
    args.insert(args.begin(), "ricochet");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), o, error);
}
}  // namespace

TEST(CommandLineTest, ReadsTheRunOptions) {
    AppOptions o;
    std::string error;
    // Mixes the two spellings on purpose: "--frames 120" takes the next argument as its value,
    // "--seed=42" carries its own.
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
    // The fragments are matched anywhere in the message, so the wording around them may change. A
    // flag given a value, as in "--headless=yes", is refused whatever the value says.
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

// The browser page's options come from its address: a bad one is set aside and the rest apply,
// the added table's (here a flag, a number and bare arguments) as well as the engine's.
TEST(CommandLineTest, SetsBadOptionsAsideWhenAskedAndReadsTheRest) {
    std::vector<const char*> args = {"ricochet",    "--autoplay", "--bogus",        "--levels=2", "a.json",
                                     "--frames=-3", "--seed=7",   "--headless=yes", "--trace=-",  "--levels=x"};
    bool autoplay = false;
    long long levels = 0;
    std::vector<std::string> bare;
    CommandLineOptions more;
    // A handler returns whether it accepts the value; the assignment in the first one yields true.
    // A null value name marks a flag, "N" is what messages and help show.
    more.options = {{"--autoplay", nullptr, "a flag", [&](const std::string&) { return autoplay = true; }},
                    {"--levels", "N", "a number", [&](const std::string& v) { return ReadIntValue(v, 1, 9, levels); }}};
    more.positional = [&](const std::string& arg) {
        bare.push_back(arg);
        // "a.json" has six characters, so this returns true for it.
        return arg.size() > 5;  // "a.json" taken; none other comes
    };
    AppOptions o;
    std::string error;
    std::vector<std::string> skipped;
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(args.size()), args.data(), o, error, &skipped, &more));
    EXPECT_TRUE(autoplay);
    // The later "--levels=x" is refused and leaves the 2 read earlier in place.
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(bare, std::vector<std::string>{"a.json"});
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.trace, "-");
    EXPECT_FALSE(o.headless);
    // Faults are kept in argument order, from the engine's options and the added table alike:
    // --bogus, --frames=-3, --headless=yes, --levels=x.
    ASSERT_EQ(skipped.size(), 4u);
    EXPECT_NE(skipped[0].find("unknown option '--bogus'"), std::string::npos);
    EXPECT_NE(skipped[1].find("bad value '-3' for --frames"), std::string::npos);
    EXPECT_NE(skipped[2].find("takes no value"), std::string::npos);
    EXPECT_NE(skipped[3].find("bad value 'x' for --levels (expected N)"), std::string::npos);
    // Without the table its options are unknown; the help lists them after the engine's.
    AppOptions plain;
    // A count of 2 covers only "ricochet" and "--autoplay", and with no skipped list the unknown
    // option fails the call.
    EXPECT_FALSE(ParseCommandLine(2, args.data(), plain, error));
    EXPECT_NE(error.find("unknown option '--autoplay'"), std::string::npos);
    const std::string help = CommandLineHelp(&more);
    // "  --levels N" is 12 characters long, so 12 spaces bring the description to column 24.
    EXPECT_NE(help.find("  --levels N" + std::string(12, ' ') + "a number\n"), std::string::npos) << help;
    EXPECT_LT(help.find("--headless"), help.find("--autoplay"));
    EXPECT_EQ(CommandLineHelp().find("--autoplay"), std::string::npos);
}
