#pragma once
// The shared working of the local and memory backends: a Facebook service whose
// initialisation finishes on a later frame, one Tenjin client per key, and every send turned
// into one AnalyticsReport that is traced as `analytics` and handed to Record.
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsServices.h"

struct AnalyticsReport {
    std::string service;               // "facebook", "tenjin", "gameanalytics", "engine"
    std::string kind;                  // "event", "progression", "design", "standard", "custom"
    std::string event;                 // the event name; a progression's status name
    std::optional<std::string> text;   // Tenjin's value text
    std::optional<double> number;      // a design event's value; Facebook's value to sum
    std::optional<std::string> level;  // a progression's name, a standard event's level name
    std::optional<int> index;          // a standard event's level index
    AnalyticsParams params;            // Facebook parameters, custom event data
    bool hasParams = false;

    // The report as one JSON object (without a time), fields in the order above.
    std::string ToJson() const;
};

class ReportingBackend : public AnalyticsBackend {
public:
    ReportingBackend();
    ~ReportingBackend() override;

    bool IsInitialized() const override { return facebookInitialized_; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) override;
    void ActivateApp() override { ++activations_; }
    void LogAppEvent(const std::string& logEvent, std::optional<float> valueToSum,
                     const AnalyticsParams& parameters) override;

    std::weak_ptr<ITenjinClient> GetInstance(const std::string& apiKey) override;

    void Initialize() override { ++gameAnalyticsInitializations_; }
    void NewProgressionEvent(GAProgressionStatus status, const std::string& progression01) override;
    void NewDesignEvent(const std::string& eventName, float eventValue) override;

    void GameStart() override;
    void LevelStart(const std::string& name, int index) override { Level("level_start", name, index); }
    void LevelComplete(const std::string& name, int index) override { Level("level_complete", name, index); }
    void LevelFail(const std::string& name, int index) override { Level("level_fail", name, index); }
    void LevelSkip(const std::string& name, int index) override { Level("level_skip", name, index); }
    void CustomEvent(const std::string& name, const AnalyticsParams& data) override;

    void Pump() override;

    // Whether a Facebook initialisation ends initialised (tests make it fail).
    void SetFacebookInitSucceeds(bool succeeds) { facebookInitSucceeds_ = succeeds; }
    int FacebookInitCount() const { return facebookInits_; }
    int ActivationCount() const { return activations_; }
    int GameAnalyticsInitCount() const { return gameAnalyticsInitializations_; }
    int TenjinInstanceRequests() const { return tenjinRequests_; }
    int TenjinConnectCount() const { return tenjinConnects_; }
    // The Facebook service covers (false) or uncovers (true) the game.
    void SimulateHideGame(bool isGameShown);
    // Destroys the Tenjin clients: handles held by the game expire.
    void DestroyTenjinInstances() { tenjinClients_.clear(); }

protected:
    virtual void Record(const AnalyticsReport& report) = 0;
    void Report(const AnalyticsReport& report);

private:
    class TenjinClient;
    void Level(const char* event, const std::string& name, int index);

    struct PendingInit {
        std::function<void()> callback;
        int64_t frame;
    };
    bool facebookInitialized_ = false;
    bool facebookInitSucceeds_ = true;
    std::vector<PendingInit> pendingInits_;
    std::function<void(bool)> onHideUnity_;
    std::vector<std::pair<std::string, std::shared_ptr<TenjinClient>>> tenjinClients_;
    int facebookInits_ = 0;
    int activations_ = 0;
    int gameAnalyticsInitializations_ = 0;
    int tenjinRequests_ = 0;
    int tenjinConnects_ = 0;
};
