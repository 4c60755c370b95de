#pragma once
// Analytics event names and Facebook parameter names, spelled once for every reporting site.
class AnalyticKeys {
public:
    static constexpr const char* FirstTap = "first_tap";
    static constexpr const char* LevelComplete = "level_complete";
    static constexpr const char* LevelReplay = "level_replay";
    static constexpr const char* LevelSkip = "level_skip";
    static constexpr const char* LevelLose = "level_lose";
};

class Params {
public:
    static constexpr const char* Value = "value";  // the level number N
    static constexpr const char* Count = "count";
};
