/*
 * Brings the game up in a fixed order, then steps it headless until a limit or a quit request.
 * Start sets up the trace, content root and screen before it creates the engine, and opens the
 * save store, seeds the random numbers and builds the main scene after it. RunHeadless uses the
 * engine made there, so it may only follow a Start that returned true.
 */
#include "core/Application.h"

#include <algorithm>

#include "content/MainScene.h"
#include "content/ManagerTemplates.h"
#include "platform/analytics/AnalyticsServices.h"
#include "platform/assets/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/time/Time.h"

// Warning and error lines become `log` trace events.
class Application::TraceLogSink : public LogSink {
public:
    TraceLogSink() { Log::AddSink(this); }
    ~TraceLogSink() override { Log::RemoveSink(this); }
    void Write(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Info || !Trace::Enabled()) return;
        TraceEvent("log").Field("level", LogLevelName(level)).Field("text", text);
    }
};

Application::Application(AppOptions options) : options_(std::move(options)) {}

Application::~Application() {
    // The engine goes first so that warnings logged while it shuts down still reach the trace; the
    // sink is removed before the file closes.
    engine_.reset();
    traceLog_.reset();
    if (!options_.trace.empty()) Trace::CloseFile();
}

bool Application::Start() {
    if (!options_.trace.empty() && !Trace::OpenFile(options_.trace)) {
        Log::Error("Cannot write the trace file " + options_.trace);
        return false;
    }
    traceLog_ = std::make_unique<TraceLogSink>();
    if (!options_.content.empty()) Content::SetRoot(options_.content);
    Screen::SetSize(options_.width, options_.height);
    if (options_.safeAreaSet) {
        // Kept inside the screen: a safe area larger than the screen would push UI off it.
        float x = std::min<float>(options_.safeX, float(options_.width));
        float y = std::min<float>(options_.safeY, float(options_.height));
        // The width is measured from the x already cut: on a screen 1080 wide, x 100 and width
        // 1080 give 980.
        float w = std::min<float>(options_.safeWidth, float(options_.width) - x);
        float h = std::min<float>(options_.safeHeight, float(options_.height) - y);
        if (w != options_.safeWidth || h != options_.safeHeight) Log::Warning("--safe-area was cut to the screen");
        Screen::SetSafeArea(Rect(x, y, w, h));
    }

    engine_ = std::make_unique<Engine>();
    // The engine run starts on an empty in-memory store; open the save file after it.
    Storage::OpenSaveDirectory(options_.save);
    AnalyticsServices::UseLocal(Storage::Directory());
    uint32_t seed = options_.seedSet ? options_.seed : 12345u;
    Random::Seed(seed);
    if (Trace::Enabled()) TraceEvent("start").Field("version", RICOCHET_VERSION).Field("seed", seed);

    RegisterManagerTemplates();
    return BuildMainScene();
}

int Application::RunHeadless() {
    // A negative limit means it was not given; with both given, whichever is reached first ends
    // the run.
    if (options_.frames < 0 && options_.seconds < 0) {
        Log::Error("A headless run needs --frames N or --seconds S");
        return 2;
    }
    while (!engine_->QuitRequested()) {
        if (options_.frames >= 0 && Time::FrameCount() >= options_.frames) break;
        // Frame times add up with rounding, so a sum a hair below the limit counts as reached
        // instead of costing one more frame.
        if (options_.seconds >= 0 && Time::UnscaledTime() + 1e-9 >= options_.seconds) break;
        engine_->Step();
    }
    engine_->SendQuit();
    return 0;
}
