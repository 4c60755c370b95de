/*
 * Routes each event to one of the services behind AnalyticsServices, which are looked up again at
 * each use, apart from the attribution client. Awake may swap the services for ones that do
 * nothing, so it has to run before Initialize starts them. Initialize keeps the attribution key,
 * and the same connect step uses it at start and on each resume. Attribution sends lock the weak
 * client pointer and drop the event when that fails; the other sends go straight to their service.
 */
#include "analytics/AnalyticsManager.h"

#include "analytics/AnalyticKeys.h"
#include "analytics/AnalyticsSettings.h"
#include "platform/core/Log.h"
#include "platform/time/Time.h"
#include "progress/StatisticsManager.h"

void AnalyticsManager::Awake() {
    SingletonComponent<AnalyticsManager>::Awake();
    if (!AnalyticsSettings::Instance()->ServicesEnabled()) AnalyticsServices::UseNull();
}

void AnalyticsManager::Initialize() {
    // Later calls do nothing. The flag is set before any service is started, so a call made from
    // inside the start returns here as well.
    if (initialized_) return;
    initialized_ = true;
    IFacebookService& facebook = AnalyticsServices::Facebook();
    if (facebook.IsInitialized())
        facebook.ActivateApp();
    else
        StartFacebookInit();
    // Read once and kept, because each resume connects again with it; this also keeps the warning
    // about a malformed key from repeating.
    apiKey_ = AnalyticsSettings::Instance()->TenjinApiKey();
    ConnectAttribution();
    AnalyticsServices::GameAnalytics().Initialize();
}

void AnalyticsManager::StartFacebookInit() {
    // Facebook may call back after this component is gone, so both callbacks hold a Ref and test
    // it before use.
    Ref<AnalyticsManager> self(this);
    AnalyticsServices::Facebook().Init(
        [self] {
            if (self) self->InitCallback();
        },
        [self](bool isGameShown) {
            if (self) self->OnHideGame(isGameShown);
        });
}

void AnalyticsManager::ConnectAttribution() {
    // Without a key the client stays absent and attribution sends are skipped.
    tenjin = apiKey_.empty() ? std::weak_ptr<ITenjinClient>() : AnalyticsServices::Tenjin().GetInstance(apiKey_);
    // Only a weak pointer is kept, so the client belongs to the service; lock holds it alive for
    // the length of the call.
    if (auto client = tenjin.lock()) client->Connect();
}

void AnalyticsManager::OnApplicationPause(bool paused) {
    // Going into the background needs no work, and before Initialize there is no key to connect
    // with.
    if (paused || !initialized_) return;
    ConnectAttribution();
}

void AnalyticsManager::InitCallback() {
    IFacebookService& facebook = AnalyticsServices::Facebook();
    if (facebook.IsInitialized())
        facebook.ActivateApp();
    else
        Log::Info("Failed to Initialize the Facebook SDK");
}

// Game time stands still while Facebook covers the game and runs at normal speed once the game is
// shown again.
void AnalyticsManager::OnHideGame(bool isGameShown) { Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

void AnalyticsManager::SendEvent(const std::string& key) {
    if (auto client = tenjin.lock()) client->SendEvent(key);
}

void AnalyticsManager::SendEvent(const std::string& key, int value) {
    if (auto client = tenjin.lock()) client->SendEvent(key, std::to_string(value));
}

void AnalyticsManager::SendEvent(const std::string& key, const std::string& value) {
    if (auto client = tenjin.lock()) client->SendEvent(key, value);
}

void AnalyticsManager::SendFBEvent(const std::string& key, const AnalyticsParams& values) {
    if (!AnalyticsServices::Facebook().IsInitialized()) StartFacebookInit();
    AnalyticsServices::Facebook().LogAppEvent(key, std::nullopt, values);
}

void AnalyticsManager::SendGAProgressionEvent(GAProgressionStatus progressionStatus, const std::string& level) {
    AnalyticsServices::GameAnalytics().NewProgressionEvent(progressionStatus, level);
}

void AnalyticsManager::SendGADesignEvent(const std::string& eventName, float value) {
    AnalyticsServices::GameAnalytics().NewDesignEvent(eventName, value);
}

int AnalyticsManager::ReportedLevelNumber() {
    StatisticsManager* stats = StatisticsManager::Instance();
    // A stored level number of 4 is reported as 5. Without statistics the first level is assumed.
    // SaturatingSum stands in for a plain + 1, which would overflow at the largest int.
    return stats ? StatisticsManager::SaturatingSum(stats->CurrentLevelNumber(), 1) : 1;
}

std::string AnalyticsManager::LevelName(int levelNumber) { return "Level" + std::to_string(levelNumber); }

AnalyticsParams AnalyticsManager::ValueParams(int levelNumber) {
    AnalyticsParams params;
    params[Params::Value] = static_cast<int32_t>(levelNumber);
    return params;
}

void AnalyticsManager::StandardGameStart() { AnalyticsServices::Standard().GameStart(); }
// The level helpers send the number twice, as a name and as a value: 7 goes out as "Level7" and 7.
void AnalyticsManager::StandardLevelStart(int n) { AnalyticsServices::Standard().LevelStart(LevelName(n), n); }
void AnalyticsManager::StandardLevelComplete(int n) { AnalyticsServices::Standard().LevelComplete(LevelName(n), n); }
void AnalyticsManager::StandardLevelFail(int n) { AnalyticsServices::Standard().LevelFail(LevelName(n), n); }
void AnalyticsManager::StandardLevelSkip(int n) { AnalyticsServices::Standard().LevelSkip(LevelName(n), n); }
void AnalyticsManager::StandardCustomEvent(const std::string& name, const AnalyticsParams& data) {
    AnalyticsServices::Standard().CustomEvent(name, data);
}
