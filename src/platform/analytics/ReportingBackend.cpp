/*
 * Turns analytics calls into AnalyticsReport values and passes them through Report, which traces
 * them as JSON when tracing is on and then hands them to Record. Facebook initialisation takes a
 * delayed path instead: Init queues its callback with the frame number, and Pump runs it on a
 * later frame. Tenjin connects and client requests are counted, not reported.
 */
#include "platform/analytics/ReportingBackend.h"

#include "platform/assets/JsonWriter.h"
#include "platform/core/Trace.h"
#include "platform/time/Time.h"

namespace {
// The map is ordered, so keys come out sorted by name. The last branch relies on string being the
// only type left; another alternative in AnalyticsValue would make std::get throw there.
void WriteParams(JsonWriter& w, const AnalyticsParams& params) {
    w.BeginObject();
    for (const auto& [name, value] : params) {
        w.Key(name);
        if (const int32_t* i = std::get_if<int32_t>(&value))
            w.Int(*i);
        else if (const float* f = std::get_if<float>(&value))
            w.Float(*f);
        else
            w.String(std::get<std::string>(value));
    }
    w.EndObject();
}
}  // namespace

// Optional fields are written only when set, so a missing number differs from 0. Text and number
// share the key "value", so a report should set at most one of them.
std::string AnalyticsReport::ToJson() const {
    JsonWriter w;
    w.BeginObject().Key("service").String(service).Key("kind").String(kind).Key("event").String(event);
    if (text) w.Key("value").String(*text);
    if (number) w.Key("value").Double(*number);
    if (level) w.Key("level").String(*level);
    if (index) w.Key("index").Int(*index);
    // The flag decides, not the map's size: an event sent with no parameters still writes an empty
    // object.
    if (hasParams) {
        w.Key("parameters");
        WriteParams(w, params);
    }
    w.EndObject();
    return w.Text();
}

// Sends its events through the backend that made it and holds a plain reference to it, so a locked
// client must not be used after that backend is gone.
class ReportingBackend::TenjinClient : public ITenjinClient {
public:
    explicit TenjinClient(ReportingBackend& owner) : owner_(owner) {}
    void Connect() override { ++owner_.tenjinConnects_; }
    void SendEvent(const std::string& eventName) override {
        AnalyticsReport r;
        r.service = "tenjin";
        r.kind = "event";
        r.event = eventName;
        owner_.Report(r);
    }
    void SendEvent(const std::string& eventName, const std::string& eventValue) override {
        AnalyticsReport r;
        r.service = "tenjin";
        r.kind = "event";
        r.event = eventName;
        r.text = eventValue;
        owner_.Report(r);
    }

private:
    ReportingBackend& owner_;
};

ReportingBackend::ReportingBackend() = default;
ReportingBackend::~ReportingBackend() = default;

void ReportingBackend::Report(const AnalyticsReport& report) {
    // The JSON is built only when tracing is on; recording below happens either way.
    if (Trace::Enabled()) {
        std::string json = report.ToJson();
        // The report's own fields follow the trace's t, frame and ev.
        TraceEvent ev("analytics");
        ev.RawField("report", json);
    }
    Record(report);
}

void ReportingBackend::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    ++facebookInits_;
    onHideUnity_ = std::move(onHideUnity);
    // The frame stamp keeps the callback out of the current frame: queued in frame 10, it is due
    // from frame 11.
    pendingInits_.push_back({std::move(onInitComplete), Time::FrameCount()});
    AnalyticsServices::EnsurePump();
}

void ReportingBackend::Pump() {
    if (pendingInits_.empty()) return;
    int64_t now = Time::FrameCount();
    // Due callbacks are moved out first and run after the scan, because one of them may call Init
    // and grow the pending list. Such a new request carries the current frame and waits for a
    // later Pump.
    std::vector<std::function<void()>> due;
    for (size_t i = 0; i < pendingInits_.size();) {
        if (pendingInits_[i].frame < now) {
            due.push_back(std::move(pendingInits_[i].callback));
            // The next entry slides into slot i, so i advances only when nothing was erased.
            pendingInits_.erase(pendingInits_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (auto& callback : due) {
        // Set before the callback, so code in it sees the outcome. The callback runs even when
        // initialisation is set not to succeed.
        if (facebookInitSucceeds_) facebookInitialized_ = true;
        if (callback) callback();
    }
}

void ReportingBackend::SimulateHideGame(bool isGameShown) {
    if (onHideUnity_) onHideUnity_(isGameShown);
}

void ReportingBackend::LogAppEvent(const std::string& logEvent, std::optional<float> valueToSum,
                                   const AnalyticsParams& parameters) {
    AnalyticsReport r;
    r.service = "facebook";
    r.kind = "event";
    r.event = logEvent;
    // Left unset when there is no value, which keeps "none" apart from a sum of 0.
    if (valueToSum) r.number = *valueToSum;
    r.params = parameters;
    r.hasParams = true;
    Report(r);
}

std::weak_ptr<ITenjinClient> ReportingBackend::GetInstance(const std::string& apiKey) {
    ++tenjinRequests_;
    if (apiKey.empty()) return {};
    // One client per key: a repeated request returns a handle to the same client. The list keeps
    // the owning pointer, and callers get a weak one.
    for (auto& [key, client] : tenjinClients_)
        if (key == apiKey) return client;
    tenjinClients_.emplace_back(apiKey, std::make_shared<TenjinClient>(*this));
    return tenjinClients_.back().second;
}

void ReportingBackend::NewProgressionEvent(GAProgressionStatus status, const std::string& progression01) {
    AnalyticsReport r;
    r.service = "gameanalytics";
    r.kind = "progression";
    // The status name becomes the event and the progression name goes under level: Start with "A1"
    // is reported as event "Start", level "A1".
    r.event = ToString(status);
    r.level = progression01;
    Report(r);
}

void ReportingBackend::NewDesignEvent(const std::string& eventName, float eventValue) {
    AnalyticsReport r;
    r.service = "gameanalytics";
    r.kind = "design";
    r.event = eventName;
    r.number = eventValue;
    Report(r);
}

void ReportingBackend::GameStart() {
    AnalyticsReport r;
    r.service = "engine";
    r.kind = "standard";
    r.event = "game_start";
    Report(r);
}

// Common body for standard events about a level; the index is set even when it is 0, so it is
// written every time.
void ReportingBackend::Level(const char* event, const std::string& name, int index) {
    AnalyticsReport r;
    r.service = "engine";
    r.kind = "standard";
    r.event = event;
    r.level = name;
    r.index = index;
    Report(r);
}

void ReportingBackend::CustomEvent(const std::string& name, const AnalyticsParams& data) {
    AnalyticsReport r;
    r.service = "engine";
    // Keeps a custom event apart from a standard one that happens to share its name.
    r.kind = "custom";
    r.event = name;
    r.params = data;
    r.hasParams = true;
    Report(r);
}
