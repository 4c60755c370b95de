// The rewarded-video providers: the local sponsored card pays only once its countdown has run
// out; the null provider has no placements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/RewardedVideo.h"
#include "platform/core/Engine.h"

namespace {

TEST(RewardedVideo, TheLocalCardCompletesOnlyWhenClosedAfterItsCountdown) {
    Engine engine;
    LocalRewardedVideo& local = RewardedVideo::UseLocal();
    EXPECT_EQ(RewardedVideo::Local(), &local);
    std::vector<std::string> results;
    auto record = [&](RewardedVideoResult r) { results.push_back(ToString(r)); };

    // No card to draw it with: nothing can be shown.
    EXPECT_FALSE(local.IsAvailable("shop_coins"));
    local.Show("shop_coins", record);
    EXPECT_EQ(results, std::vector<std::string>{"not_available"});

    std::vector<std::string> presented;
    local.presenter = [&](const std::string& placement, float seconds) {
        presented.push_back(placement + " " + std::to_string(static_cast<int>(seconds)));
    };
    local.countdownSeconds = 5;
    EXPECT_FALSE(local.IsAvailable(""));
    struct Case {
        const char* name;
        double wait;
        bool abort;
        const char* expected;
    };
    const Case cases[] = {
        {"closed at once", 0, false, "skipped"},
        {"closed a little early", 4.5, false, "skipped"},
        {"closed after the countdown", 5.2, false, "completed"},
        {"card taken away after the countdown", 6, true, "skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        local.Show("shop_coins", record);
        ASSERT_TRUE(local.IsShowing());
        EXPECT_FALSE(local.IsAvailable("shop_coins"));  // one placement at a time
        local.Show("shop_gems", record);
        EXPECT_EQ(results, std::vector<std::string>{"failed"});
        results.clear();
        engine.RunSeconds(c.wait);
        EXPECT_EQ(local.CanClaim(), c.wait >= 5);
        if (c.abort)
            local.Abort();
        else
            local.Close();
        local.Close();  // a second close reports nothing more
        EXPECT_EQ(results, std::vector<std::string>{c.expected});
        EXPECT_FALSE(local.IsShowing());
    }
    EXPECT_EQ(presented.size(), 4u);
    EXPECT_EQ(presented[0], "shop_coins 5");
}

TEST(RewardedVideo, TheNullProviderHasNoPlacements) {
    {
        Engine engine;
        RewardedVideo::UseNull();
        EXPECT_EQ(RewardedVideo::Local(), nullptr);
        EXPECT_FALSE(RewardedVideo::Current().IsAvailable("shop_coins"));
        std::string result;
        RewardedVideo::Current().Show("shop_coins", [&](RewardedVideoResult r) { result = ToString(r); });
        EXPECT_EQ(result, "not_available");
    }
    // A new engine run starts with the local provider again.
    Engine next;
    EXPECT_NE(RewardedVideo::Local(), nullptr);
}

}  // namespace
