#pragma once
// Analytics event names and Facebook parameter names, spelled once for every reporting site.
class AnalyticKeys {
public:
    static constexpr const char* FirstTap = "first_tap";
    static constexpr const char* LevelComplete = "level_complete";
    static constexpr const char* LevelReplay = "level_replay";
    static constexpr const char* LevelSkip = "level_skip";
    static constexpr const char* LevelLose = "level_lose";
    static constexpr const char* RewardedVideoShown = "rewarded_video_shown";
    static constexpr const char* RewardedVideoCompleted = "rewarded_video_completed";
    static constexpr const char* RewardedVideoSkipped = "rewarded_video_skipped";
    static constexpr const char* GemSkip = "gem_skip";
};

class Params {
public:
    static constexpr const char* Value = "value";  // the level number N
    static constexpr const char* Count = "count";
    static constexpr const char* Placement = "placement";  // a rewarded-video placement's name
};
