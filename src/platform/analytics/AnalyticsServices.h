#pragma once
// The outside analytics services as the game sees them: Facebook app events, Tenjin
// attribution, GameAnalytics and the engine's own standard events. Only the operations below
// exist; no result ever comes back to the game.
//
// Backends: LocalAnalytics (local/) appends one JSON line per report to analytics.jsonl in the
// save directory; MemoryAnalytics (memory/) records reports for tests; the null backend does
// nothing at all (the settings switch that turns analytics off). A new engine run starts with
// a MemoryAnalytics recorder. Every report of the local and memory backends is also traced as
// `analytics`.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class MemoryAnalytics;

// A boxed parameter value.
using AnalyticsValue = std::variant<int32_t, float, std::string>;
// Parameter name to value (Facebook parameters, the engine's custom event data).
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

// GameAnalytics' progression status; the numbers are the service's.
enum class GAProgressionStatus : int32_t { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
const char* ToString(GAProgressionStatus status);

class IFacebookService {
public:
    virtual ~IFacebookService() = default;
    virtual bool IsInitialized() const = 0;
    // Starts initialisation; `onInitComplete` runs on a later frame, `onHideUnity(isGameShown)`
    // whenever the service's own interface covers or uncovers the game.
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& logEvent, std::optional<float> valueToSum,
                             const AnalyticsParams& parameters) = 0;
};

class ITenjinClient {
public:
    virtual ~ITenjinClient() = default;
    virtual void Connect() = 0;
    virtual void SendEvent(const std::string& eventName) = 0;
    virtual void SendEvent(const std::string& eventName, const std::string& eventValue) = 0;
};

class ITenjinService {
public:
    virtual ~ITenjinService() = default;
    // The client for `apiKey`; the service owns it and may destroy it (the handle then
    // expires). An empty key gives no client.
    virtual std::weak_ptr<ITenjinClient> GetInstance(const std::string& apiKey) = 0;
};

class IGameAnalyticsService {
public:
    virtual ~IGameAnalyticsService() = default;
    virtual void Initialize() = 0;
    virtual void NewProgressionEvent(GAProgressionStatus status, const std::string& progression01) = 0;
    virtual void NewDesignEvent(const std::string& eventName, float eventValue) = 0;
};

// The engine's standard events.
class IStandardAnalytics {
public:
    virtual ~IStandardAnalytics() = default;
    virtual void GameStart() = 0;
    virtual void LevelStart(const std::string& name, int index) = 0;
    virtual void LevelComplete(const std::string& name, int index) = 0;
    virtual void LevelFail(const std::string& name, int index) = 0;
    virtual void LevelSkip(const std::string& name, int index) = 0;
    virtual void CustomEvent(const std::string& name, const AnalyticsParams& data) = 0;
};

// One backend serves all four services.
class AnalyticsBackend : public IFacebookService,
                         public ITenjinService,
                         public IGameAnalyticsService,
                         public IStandardAnalytics {
public:
    // Delivers what is due this frame (a finished Facebook initialisation).
    virtual void Pump() {}
};

class AnalyticsServices {
public:
    static AnalyticsBackend& Current();
    static IFacebookService& Facebook() { return Current(); }
    static ITenjinService& Tenjin() { return Current(); }
    static IGameAnalyticsService& GameAnalytics() { return Current(); }
    static IStandardAnalytics& Standard() { return Current(); }

    static void Use(std::unique_ptr<AnalyticsBackend> backend);
    // Every service does nothing.
    static void UseNull();
    // Appends to `directory`/analytics.jsonl (nothing is written when `directory` is empty).
    static void UseLocal(const std::string& directory);
    // Records in memory; the recorder stays valid until the next Use.
    static MemoryAnalytics& UseRecorder();
    // Makes sure the current engine delivers due callbacks at the end of each frame.
    static void EnsurePump();
};
