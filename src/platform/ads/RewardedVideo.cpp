/*
 * Runs rewarded placements through one replaceable current provider. In the local provider, Show
 * stores the start time and callback and hands the card to the presenter; Close or Abort then
 * leads to Finish, which reports the result. The current provider is created on first use and
 * replaced by a fresh local one on a static-state reset.
 */
#include "platform/ads/RewardedVideo.h"

#include "platform/core/StaticState.h"
#include "platform/time/Time.h"

const char* ToString(RewardedVideoResult result) {
    switch (result) {
        case RewardedVideoResult::Completed:
            return "completed";
        case RewardedVideoResult::Skipped:
            return "skipped";
        case RewardedVideoResult::Failed:
            return "failed";
        case RewardedVideoResult::NotAvailable:
            return "not_available";
    }
    return "failed";
}

bool LocalRewardedVideo::IsAvailable(const std::string& placement) const {
    return !placement.empty() && presenter && !showing_;
}

void LocalRewardedVideo::Show(const std::string& placement, Finished onFinished) {
    // An empty placement or a missing presenter reports NotAvailable even while a card is up;
    // Failed is left for a valid request made during another showing.
    if (showing_ || !presenter || placement.empty()) {
        if (onFinished)
            onFinished(placement.empty() || !presenter ? RewardedVideoResult::NotAvailable
                                                       : RewardedVideoResult::Failed);
        return;
    }
    // The showing state is complete before the presenter runs, so a presenter that calls Remaining
    // or Close at once gets a proper answer.
    showing_ = true;
    startedAt_ = Time::UnscaledTime();
    placement_ = placement;
    onFinished_ = std::move(onFinished);
    Presenter show = presenter;  // the presenter may replace itself
    show(placement, countdownSeconds);
}

float LocalRewardedVideo::Remaining() const {
    if (!showing_) return 0;
    // With a 5 second countdown started at 12, time 14 leaves 3 seconds; time 18 gives -1,
    // returned as 0.
    double left = countdownSeconds - (Time::UnscaledTime() - startedAt_);
    return left > 0 ? static_cast<float>(left) : 0.0f;
}

void LocalRewardedVideo::Close() {
    if (!showing_) return;
    Finish(Remaining() <= 0 ? RewardedVideoResult::Completed : RewardedVideoResult::Skipped);
}

void LocalRewardedVideo::Abort() {
    if (showing_) Finish(RewardedVideoResult::Skipped);
}

void LocalRewardedVideo::Finish(RewardedVideoResult result) {
    // State is cleared and the callback moved out before it is called, so the callback may start
    // another Show without its new state being wiped.
    showing_ = false;
    placement_.clear();
    Finished done = std::move(onFinished_);
    onFinished_ = nullptr;
    if (done) done(result);
}

namespace {
std::unique_ptr<IRewardedVideoProvider>& Provider() {
    static std::unique_ptr<IRewardedVideoProvider>* provider = [] {
        static std::unique_ptr<IRewardedVideoProvider> p;
        StaticState::OnReset([] { p = std::make_unique<LocalRewardedVideo>(); });
        return &p;
    }();
    return *provider;
}
}  // namespace

IRewardedVideoProvider& RewardedVideo::Current() {
    auto& p = Provider();
    if (!p) p = std::make_unique<LocalRewardedVideo>();
    return *p;
}

void RewardedVideo::Use(std::unique_ptr<IRewardedVideoProvider> provider) {
    // A null provider becomes the null one, so Current always has an object to return.
    Provider() = provider ? std::move(provider) : std::make_unique<NullRewardedVideo>();
}

void RewardedVideo::UseNull() { Use(std::make_unique<NullRewardedVideo>()); }

LocalRewardedVideo& RewardedVideo::UseLocal() {
    // Reusing the existing local provider keeps its presenter and any showing in progress.
    if (LocalRewardedVideo* local = Local()) return *local;
    auto local = std::make_unique<LocalRewardedVideo>();
    LocalRewardedVideo& ref = *local;
    Provider() = std::move(local);
    return ref;
}

LocalRewardedVideo* RewardedVideo::Local() { return dynamic_cast<LocalRewardedVideo*>(&Current()); }
