#pragma once
// The analytics facade: starts Facebook, Tenjin and GameAnalytics in that order, keeps the
// attribution client, and sends one kind of event per operation. Fire and forget: nothing is
// queued, retried or stored, and no failure reaches the player. The engine's standard events
// are sent through the static Standard* helpers next to the facade calls.
#include <memory>
#include <string>

#include "analytics/AnalyticKeys.h"
#include "core/Interfaces.h"
#include "core/SingletonComponent.h"
#include "platform/analytics/AnalyticsServices.h"

class AnalyticsManager : public SingletonComponent<AnalyticsManager>, public IInitializable {
public:
    // Applies the settings switch (servicesEnabled false: every service does nothing).
    void Awake() override;
    void Initialize() override;
    // Resuming obtains the attribution client again and connects it.
    void OnApplicationPause(bool paused) override;

    // Attribution events; skipped while there is no client.
    void SendEvent(const std::string& key);
    void SendEvent(const std::string& key, int value);
    void SendEvent(const std::string& key, const std::string& value);
    // Starts Facebook's initialisation first when it is not initialised, then logs at once.
    void SendFBEvent(const std::string& key, const AnalyticsParams& values);
    void SendGAProgressionEvent(GAProgressionStatus progressionStatus, const std::string& level);
    void SendGADesignEvent(const std::string& eventName, float value);

    // Facebook's callbacks.
    void InitCallback();
    void OnHideGame(bool isGameShown);

    bool HasAttributionClient() const { return !tenjin.expired(); }

    // The level being played, numbered from 1 (the persisted level number plus 1).
    static int ReportedLevelNumber();
    // "Level" followed by N.
    static std::string LevelName(int levelNumber);
    // {value: N}.
    static AnalyticsParams ValueParams(int levelNumber);

    // The engine's standard events.
    static void StandardGameStart();
    static void StandardLevelStart(int levelNumber);
    static void StandardLevelComplete(int levelNumber);
    static void StandardLevelFail(int levelNumber);
    static void StandardLevelSkip(int levelNumber);
    static void StandardCustomEvent(const std::string& name, const AnalyticsParams& data);

private:
    void StartFacebookInit();
    void ConnectAttribution();

    std::weak_ptr<ITenjinClient> tenjin;
    std::string apiKey_;  // memory only
    bool initialized_ = false;
};
