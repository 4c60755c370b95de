/*
 * Shows rewarded placements through the current provider and reports how they went. Show checks
 * availability, reports the start, and gives the provider a callback that reports the outcome
 * before passing it to the caller. Configure sets up the local provider from the economy settings
 * or switches to the null one.
 */
#include "shop/RewardedPlacements.h"

#include "analytics/AnalyticKeys.h"
#include "analytics/AnalyticsManager.h"
#include "platform/core/Trace.h"
#include "shop/EconomySettings.h"

namespace {
// Tenjin with the placement as its value, Facebook with {placement: name}, GameAnalytics as a
// design event "<key>:<placement>" of 1.
void Report(const char* key, const std::string& placement) {
    // Traced before the manager check, so the trace has the event even when there is no analytics
    // manager.
    if (Trace::Enabled()) TraceEvent("rewarded_video").Field("event", key).Field("placement", placement);
    AnalyticsManager* analytics = AnalyticsManager::InstanceIfExist();
    if (!analytics) return;
    analytics->SendEvent(key, placement);
    analytics->SendFBEvent(key, {{Params::Placement, placement}});
    analytics->SendGADesignEvent(std::string(key) + ":" + placement, 1);
}
}  // namespace

bool RewardedPlacements::IsAvailable(const std::string& placement) {
    return RewardedVideo::Current().IsAvailable(placement);
}

void RewardedPlacements::Show(const std::string& placement, std::function<void(RewardedVideoResult)> onFinished) {
    IRewardedVideoProvider& provider = RewardedVideo::Current();
    if (!provider.IsAvailable(placement)) {
        if (Trace::Enabled())
            TraceEvent("rewarded_video").Field("event", "not_available").Field("placement", placement);
        if (onFinished) onFinished(RewardedVideoResult::NotAvailable);
        return;
    }
    // Reported before the provider starts, so "shown" precedes the outcome even if the provider
    // calls back at once.
    Report(AnalyticKeys::RewardedVideoShown, placement);
    // Both captures are copies, because the callback may run after Show has returned and its
    // reference parameter is gone.
    provider.Show(placement, [placement, onFinished](RewardedVideoResult result) {
        if (result == RewardedVideoResult::Completed)
            Report(AnalyticKeys::RewardedVideoCompleted, placement);
        else if (result == RewardedVideoResult::Skipped)
            Report(AnalyticKeys::RewardedVideoSkipped, placement);
        else if (Trace::Enabled())
            TraceEvent("rewarded_video").Field("event", ToString(result)).Field("placement", placement);
        // Runs for every outcome; those other than completed or skipped go to the trace but not to
        // analytics.
        if (onFinished) onFinished(result);
    });
}

void RewardedPlacements::Configure(LocalRewardedVideo::Presenter presenter) {
    LocalRewardedVideo* local = RewardedVideo::Local();
    if (!local) return;
    EconomySettings* settings = EconomySettings::Instance();
    // Any other text keeps the local provider.
    if (settings->rewardedVideo == "none") {
        RewardedVideo::UseNull();
        return;
    }
    local->countdownSeconds = settings->sponsoredCardSeconds;
    local->presenter = std::move(presenter);
}
