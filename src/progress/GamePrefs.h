#pragma once
// Keys of the player's progress in the store (the save format).
class GamePrefs {
public:
    static constexpr const char* CurrentLevelNumber = "current_level_number";
    static constexpr const char* CoinsCount = "coins_count";
    static constexpr const char* GemsCount = "gems_count";
    static constexpr const char* IsFirstLaunch = "is_first_launch";
    static constexpr const char* IsCompleteGame = "is_complete_game";
    static constexpr const char* SkippedLevels = "skipped_levels";
    static constexpr const char* FirstTap = "first_tap";
    // Player options, flags (1 or 0), on by default.
    static constexpr const char* SoundEnabled = "sound_enabled";
    static constexpr const char* VibrationEnabled = "vibration_enabled";
};
