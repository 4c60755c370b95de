#pragma once
// The game's side of rewarded video placements: shows a placement through the engine's
// provider and reports it (shown, then completed or skipped) to analytics and the trace.
#include <functional>
#include <string>

#include "platform/ads/RewardedVideo.h"

class RewardedPlacements {
public:
    static bool IsAvailable(const std::string& placement);
    // `onFinished` runs exactly once with how the placement ended.
    static void Show(const std::string& placement, std::function<void(RewardedVideoResult)> onFinished);
    // Applies the economy settings to the engine's provider (a local provider gets its
    // countdown and the card presenter; "none" makes the null provider current). A provider
    // chosen by the caller (tests, the command line) other than the local one is kept.
    static void Configure(LocalRewardedVideo::Presenter presenter);
};
