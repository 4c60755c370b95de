#pragma once
// Rewarded video placements: the game asks for a placement by name, the provider shows it and
// reports how it ended. Only a completed placement earns its reward.
//
// Providers: LocalRewardedVideo (the default) plays a full-screen "sponsored" card with a
// countdown, which the game's interface draws (see its Presenter); NullRewardedVideo has no
// placements at all and reports NotAvailable. An ad network's SDK would be a third provider
// behind the same interface. A new engine run starts with a LocalRewardedVideo and no
// presenter (so nothing can be shown until the interface layer sets one).
#include <functional>
#include <memory>
#include <string>

enum class RewardedVideoResult { Completed, Skipped, Failed, NotAvailable };
const char* ToString(RewardedVideoResult result);

class IRewardedVideoProvider {
public:
    using Finished = std::function<void(RewardedVideoResult)>;
    virtual ~IRewardedVideoProvider() = default;
    // Whether `placement` could be shown now.
    virtual bool IsAvailable(const std::string& placement) const = 0;
    // Shows the placement; `onFinished` runs exactly once, on this call (Failed, NotAvailable)
    // or on a later frame (Completed, Skipped).
    virtual void Show(const std::string& placement, Finished onFinished) = 0;
    virtual bool IsShowing() const = 0;
};

class NullRewardedVideo : public IRewardedVideoProvider {
public:
    bool IsAvailable(const std::string&) const override { return false; }
    void Show(const std::string&, Finished onFinished) override {
        if (onFinished) onFinished(RewardedVideoResult::NotAvailable);
    }
    bool IsShowing() const override { return false; }
};

// The local "sponsored" card. The presenter (the game's interface) opens the card when a
// placement is shown and calls Close() when the player closes it; the provider keeps the time
// (unscaled, so a paused game still counts down) and decides: closed once the countdown has
// run out is Completed, closed earlier is Skipped. Abort() (the card went away without being
// closed, e.g. another screen replaced it) is Skipped as well.
class LocalRewardedVideo : public IRewardedVideoProvider {
public:
    using Presenter = std::function<void(const std::string& placement, float countdownSeconds)>;

    float countdownSeconds = 5;
    Presenter presenter;

    bool IsAvailable(const std::string& placement) const override;
    void Show(const std::string& placement, Finished onFinished) override;
    bool IsShowing() const override { return showing_; }

    // Seconds left before the card may be closed for its reward (0 once it may).
    float Remaining() const;
    bool CanClaim() const { return showing_ && Remaining() <= 0; }
    const std::string& CurrentPlacement() const { return placement_; }
    void Close();
    void Abort();

private:
    void Finish(RewardedVideoResult result);
    bool showing_ = false;
    double startedAt_ = 0;
    std::string placement_;
    Finished onFinished_;
};

class RewardedVideo {
public:
    static IRewardedVideoProvider& Current();
    static void Use(std::unique_ptr<IRewardedVideoProvider> provider);
    static void UseNull();
    // Makes a local provider current (keeping the one there is) and returns it.
    static LocalRewardedVideo& UseLocal();
    // The current provider when it is the local one, else null.
    static LocalRewardedVideo* Local();
};
