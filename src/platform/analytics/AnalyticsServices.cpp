/*
 * Selects the one backend behind all the analytics services and has the engine pump it at the end
 * of each frame. Current creates a memory recorder if none is set, Use swaps the backend, and a
 * static-state reset installs a new recorder. References from Current therefore last only until
 * the next swap or reset.
 */
#include "platform/analytics/AnalyticsServices.h"

#include "platform/analytics/local/LocalAnalytics.h"
#include "platform/analytics/memory/MemoryAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/core/StaticState.h"

const char* ToString(GAProgressionStatus status) {
    switch (status) {
        case GAProgressionStatus::Undefined:
            return "Undefined";
        case GAProgressionStatus::Start:
            return "Start";
        case GAProgressionStatus::Complete:
            return "Complete";
        case GAProgressionStatus::Fail:
            return "Fail";
    }
    return "Undefined";
}

namespace {
// Drops every report. Initialisation never completes and its callbacks are never called; the
// Tenjin handle is already expired, so callers must check the result of lock().
class NullAnalytics : public AnalyticsBackend {
public:
    bool IsInitialized() const override { return false; }
    void Init(std::function<void()>, std::function<void(bool)>) override {}
    void ActivateApp() override {}
    void LogAppEvent(const std::string&, std::optional<float>, const AnalyticsParams&) override {}
    std::weak_ptr<ITenjinClient> GetInstance(const std::string&) override { return {}; }
    void Initialize() override {}
    void NewProgressionEvent(GAProgressionStatus, const std::string&) override {}
    void NewDesignEvent(const std::string&, float) override {}
    void GameStart() override {}
    void LevelStart(const std::string&, int) override {}
    void LevelComplete(const std::string&, int) override {}
    void LevelFail(const std::string&, int) override {}
    void LevelSkip(const std::string&, int) override {}
    void CustomEvent(const std::string&, const AnalyticsParams&) override {}
};

class AnalyticsPump : public EngineModule {
public:
    // Looks the backend up on each frame, so a swap through Use needs no new registration.
    void OnEndOfFrame() override { AnalyticsServices::Current().Pump(); }
};

std::unique_ptr<AnalyticsBackend>& Backend() {
    // The inner lambda runs once, on first access, so the reset callback is registered a single
    // time.
    static std::unique_ptr<AnalyticsBackend>* backend = [] {
        static std::unique_ptr<AnalyticsBackend> b;
        StaticState::OnReset([] { b = std::make_unique<MemoryAnalytics>(); });
        return &b;
    }();
    return *backend;
}
}  // namespace

AnalyticsBackend& AnalyticsServices::Current() {
    auto& b = Backend();
    if (!b) b = std::make_unique<MemoryAnalytics>();
    return *b;
}

void AnalyticsServices::Use(std::unique_ptr<AnalyticsBackend> backend) {
    Backend() = backend ? std::move(backend) : std::make_unique<NullAnalytics>();
}

void AnalyticsServices::UseNull() { Use(std::make_unique<NullAnalytics>()); }

void AnalyticsServices::UseLocal(const std::string& directory) { Use(std::make_unique<LocalAnalytics>(directory)); }

MemoryAnalytics& AnalyticsServices::UseRecorder() {
    auto recorder = std::make_unique<MemoryAnalytics>();
    // Taken before the move: ownership passes to the slot, but the recorder itself stays at the
    // same address.
    MemoryAnalytics& r = *recorder;
    Use(std::move(recorder));
    return r;
}

void AnalyticsServices::EnsurePump() {
    // Static because the engine is handed its address, which must outlive this call.
    static AnalyticsPump pump;
    Engine* engine = Engine::Current();
    // Without a current engine nothing is registered, so a later call is needed once one exists.
    // The lookup keeps repeated calls from adding the pump twice to one engine.
    if (engine && !engine->FindModule<AnalyticsPump>()) engine->AddModule(&pump);
}
