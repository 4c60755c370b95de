#include "platform/app/WindowedRunner.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/app/Session.h"
#include "platform/audio/Audio.h"
#include "platform/audio/sdl/SdlAudioBackend.h"
#include "platform/app/WebPage.h"
#include "platform/core/Engine.h"
#include "platform/haptics/Haptics.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/render/Bitmap.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/time/Time.h"
#include "platform/ui/UiSystem.h"

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kPage = true;  // a browser page: frames paced by the browser, paused when hidden
#else
constexpr bool kPage = false;
#endif
// The longest frame that counts in full as game time; a longer one (a stall) loses the rest. A
// browser's software WebGL takes up to 150 ms a frame at phone sizes, and its game time must
// keep up with the wall clock (the engine takes up to eight 20 ms physics steps a frame).
constexpr float kLongestFrame = kPage ? 0.15f : 0.1f;
}  // namespace

double MillisecondsSinceProcessStart() {
#ifdef __EMSCRIPTEN__
    return WebPage::MillisecondsSinceLoad();  // the page's start: what a player waits through
#endif
    // Field 22 of /proc/self/stat: the start time in clock ticks after boot.
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    int field = 2;
    unsigned long long start = 0;
    for (const char* c = p + 1; *c; ++c) {
        if (*c == ' ') {
            ++field;
            if (field == 22) {
                start = std::strtoull(c + 1, nullptr, 10);
                break;
            }
        }
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - static_cast<double>(start) * 1000.0 / ticks;
}

namespace {
struct StartupStep {
    const char* name;
    double ms;
};
// Holds the steps noted since the last first frame. The names are kept as pointers, so they must
// stay valid until then; string literals do.
StartupStep startupSteps[16];
int startupStepCount = 0;
}  // namespace

// Steps beyond the sixteenth are dropped silently.
void MarkStartupStep(const char* step) {
    if (startupStepCount < 16) startupSteps[startupStepCount++] = {step, MillisecondsSinceProcessStart()};
}

long ResidentKilobytes() {
#ifdef __EMSCRIPTEN__
    return WebPage::HeapKilobytes();  // the wasm memory is all the page's own memory
#endif
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

// Sums the Rss lines of mappings whose header names a driver library. 0 means no such mapping was
// found, and -1 that the file could not be opened.
long DriverCodeKilobytes() {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return -1;
    char line[512];
    long kb = 0;
    bool driver = false;
    while (std::fgets(line, sizeof line, f)) {
        // A mapping's first line starts with its address range ("7f12-7f34 r-xp ..."); its
        // fields follow as "Name: value" lines.
        const char* colon = std::strchr(line, ':');
        const char* dash = std::strchr(line, '-');
        // A header has its dash before any colon, as the address range comes first; a field line
        // has its colon first. `driver` then holds for the field lines up to the next header.
        if (dash && (!colon || dash < colon)) {
            driver = std::strstr(line, "/dri/") || std::strstr(line, "libLLVM") || std::strstr(line, "libgallium");
        } else if (driver && std::strncmp(line, "Rss:", 4) == 0) {
            kb += std::strtol(line + 4, nullptr, 10);
        }
    }
    std::fclose(f);
    return kb;
}

WindowedRunner::WindowedRunner(Engine& engine) : engine_(engine) {}

// Releases in the reverse of Open's order: the render module was built on the backend, and the
// backend on the window's GL context.
WindowedRunner::~WindowedRunner() {
    render_.reset();
    backend_.reset();
    window_.reset();
}

bool WindowedRunner::Open(const AppOptions& options) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    GlWindowConfig config;
    config.width = options.width;
    config.height = options.height;
    config.visible = !offscreen;
    config.resizable = !offscreen;
    config.vsync = options.frames < 0 && options.seconds < 0;
    // One sample per pixel draws straight into the window (no screen target, no copy), which
    // needs a depth buffer there. A screenshot is read after the last swap, when a window's
    // back buffer is undefined, so such runs keep the screen target.
    const bool direct = options.screenshot.empty();
    config.depth = direct;
    window_ = std::make_unique<GlWindow>();
    std::string error;
    if (!window_->Create(config, error)) {
        Log::Error("Cannot open the game window: " + error +
                   " (without a display, set SDL_VIDEODRIVER=offscreen or run with --headless)");
        return false;
    }
    MarkStartupStep("window");
    int w, h;
    window_->DrawableSize(w, h);
#ifdef __EMSCRIPTEN__
    Rect safeArea;
    WebPage::FitCanvas(w, h, safeArea);
    if (!options.safeAreaSet) Screen::SetSafeArea(safeArea);
    WebPage::WatchVisibility([this](bool hidden) { PageHidden(hidden); });
#endif
    if (w <= 0 || h <= 0) {
        w = options.width;
        h = options.height;
    }
    Screen::SetSize(w, h);
    if (SessionRecorder* r = SessionRecorder::Current()) r->Size(w, h);
    backend_ = std::make_unique<GlRenderBackend>(w, h, true);
    if (!backend_->Valid()) {
        Log::Error("The renderer could not start (see the shader errors above)");
        return false;
    }
#ifdef __EMSCRIPTEN__
    if (backend_->SoftwareRasterizer()) {
        WebPage::LimitPixelRatio(WebPage::kSoftwarePixelRatio);
        safeAreaFromOptions_ = options.safeAreaSet;
        Resize();
    }
#endif
    render_ = std::make_unique<RenderModule>(engine_, *backend_);
    // A CPU rasteriser pays for every sample (a 720x1280 frame takes twice as long and the
    // multisampled target costs about 30 MB), so it draws one sample per pixel unless asked.
    if (options.msaa >= 0) {
        RenderSettings::Current().msaaSamples = options.msaa;
    } else if (backend_->SoftwareRasterizer()) {
        backend_->LimitSamples(1);
    }
    backend_->DrawStraightToWindow(direct);
    MarkStartupStep("renderer");
    // Without a display nobody listens or holds the phone: sound stays on the null backend.
    if (!offscreen) {
        if (Audio* audio = Audio::Current(); audio && options.audioOut.empty()) UseSoundDevice(*audio);
        if (Haptics* haptics = Haptics::Current()) haptics->SetBackend(OpenDeviceHaptics());
        MarkStartupStep("sound");
    }
    return true;
}

void WindowedRunner::Resize() {
    int w, h;
    window_->DrawableSize(w, h);
#ifdef __EMSCRIPTEN__
    Rect safeArea;
    WebPage::FitCanvas(w, h, safeArea);
    if (!safeAreaFromOptions_) Screen::SetSafeArea(safeArea);
#endif
    if (w <= 0 || h <= 0) return;
    Screen::SetSize(w, h);
    if (SessionRecorder* r = SessionRecorder::Current()) r->Size(w, h);
    backend_->SetDrawableSize(w, h);
}

void WindowedRunner::Pointer(PointerPhase phase, int id, const Vector2& position) {
    if (SessionRecorder* r = SessionRecorder::Current())
        r->Pointer(phase == PointerPhase::Press  ? SessionEvent::Kind::Press
                   : phase == PointerPhase::Move ? SessionEvent::Kind::Move
                                                 : SessionEvent::Kind::Release,
                   id, position);
    if (onPointer) {
        onPointer(phase, id, position);
        return;
    }
    auto kind = phase == PointerPhase::Press  ? UiSystem::InputKind::Press
                : phase == PointerPhase::Move ? UiSystem::InputKind::Move
                                              : UiSystem::InputKind::Release;
    UiSystem::Get().Queue(kind, id, position);
}

void WindowedRunner::PollEvents(bool fixedClock) {
    int dw = Screen::Width(), dh = Screen::Height();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_->Handle(), &ww, &wh);
    float sx = ww > 0 ? float(dw) / ww : 1.0f, sy = wh > 0 ? float(dh) / wh : 1.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (SessionRecorder* r = SessionRecorder::Current()) r->Quit();
                engine_.RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    Resize();
                } else if (kPage) {
                    // The page pauses on visibility alone (PageHidden): a page beside the
                    // focused window is still watched.
                } else if (!fixedClock && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused_) {
                    focused_ = false;
                    if (SessionRecorder* r = SessionRecorder::Current()) r->Focus(false);
                    if (Audio* audio = Audio::Current()) audio->SetFocused(false);
                    engine_.SendFocus(false);
                    engine_.SendPause(true);
                } else if (!fixedClock && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused_) {
                    focused_ = true;
                    if (SessionRecorder* r = SessionRecorder::Current()) r->Focus(true);
                    if (Audio* audio = Audio::Current()) audio->SetFocused(true);
                    engine_.SendFocus(true);
                    engine_.SendPause(false);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                Pointer(PointerPhase::Press, 0, Vector2(e.button.x * sx, dh - e.button.y * sy));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                Pointer(PointerPhase::Move, 0, Vector2(e.motion.x * sx, dh - e.motion.y * sy));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                Pointer(PointerPhase::Release, 0, Vector2(e.button.x * sx, dh - e.button.y * sy));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int id = 1 + static_cast<int>(e.tfinger.fingerId & 0xffff);
                Vector2 p(e.tfinger.x * dw, (1.0f - e.tfinger.y) * dh);
                PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Press
                                     : e.type == SDL_FINGERUP ? PointerPhase::Release
                                                              : PointerPhase::Move;
                Pointer(phase, id, p);
                break;
            }
            default:
                break;
        }
    }
}

bool WindowedRunner::WriteScreenshot(const std::string& path) {
    Bitmap image;
    // `render_` is null until Open has got as far as the renderer.
    if (!render_ || !render_->ReadPixels(image)) {
        Log::Error("No rendered frame to write to " + path);
        return false;
    }
    if (!image.WritePng(path)) {
        Log::Error("Cannot write the screenshot " + path);
        return false;
    }
    return true;
}

void WindowedRunner::PageHidden(bool hidden) {
    if (hidden == !focused_) return;
    focused_ = !hidden;
    if (SessionRecorder* r = SessionRecorder::Current()) r->Focus(!hidden);
    if (Audio* audio = Audio::Current()) audio->SetFocused(!hidden);
    engine_.SendFocus(!hidden);
    engine_.SendPause(hidden);
    last_ = std::chrono::steady_clock::now();  // the hidden time is no game time
}

bool WindowedRunner::Frame() {
    if (engine_.QuitRequested()) return false;
    if (options_.frames >= 0 && Time::FrameCount() >= options_.frames) return false;
    if (options_.seconds >= 0 && Time::UnscaledTime() + 1e-9 >= options_.seconds) return false;
#ifdef __EMSCRIPTEN__
    if (WebPage::ViewportChanged()) Resize();
#endif
    if (beforeEvents) beforeEvents();
    PollEvents(fixedClock_);
    if (engine_.QuitRequested()) return false;
    auto frameStart = std::chrono::steady_clock::now();
    if (!focused_) {
        if (!kPage) SDL_Delay(50);
        last_ = frameStart;
        return true;
    }
    float dt = 1.0f / engine_.Config().frameRate;
    if (!fixedClock_) {
        dt = Mathf::Clamp(std::chrono::duration<float>(frameStart - last_).count(), 0.0005f, kLongestFrame);
        last_ = frameStart;
    }
    if (SessionRecorder* r = SessionRecorder::Current()) r->Delta(dt);
    // The level's programs are made on the loader, whose frames give the GPU process little to
    // draw: set compiling in the second frame and asked about in the twelfth. A question to
    // WebGL waits until the GPU process has done all that was sent before (the compile, and
    // the frames queued for a software rasteriser): in the frame that creates the level that
    // was 10 to 20 ms and more, in the second frame 60 to 100 ms.
    if (kPage && pageFrames_ < kSceneProgramsReady) {
        ++pageFrames_;
        if (pageFrames_ == 2) backend_->StartScenePrograms();
        if (pageFrames_ == kSceneProgramsReady) backend_->PrepareScenePrograms();
    }
    engine_.Step(dt);
    if (firstFrame_) MarkStartupStep("first_step");
    window_->Swap();
    if (kPage) NoteFrameTimes(frameStart);
    if (firstFrame_) {
        firstFrame_ = false;
        window_->Finish();  // the first frame counts once the GL has really drawn it
        double ms = MillisecondsSinceProcessStart();
        if (Trace::Enabled()) {
            std::string steps = "{";
            for (int i = 0; i < startupStepCount; ++i) {
                if (i) steps += ',';
                AppendJsonString(steps, startupSteps[i].name);
                steps += ':';
                AppendJsonNumber(steps, startupSteps[i].ms);
            }
            steps += '}';
            TraceEvent("first_frame").Field("ms_since_start", ms).RawField("steps", steps);
        }
        startupStepCount = 0;  // a later run in this process lists its own steps
#ifdef __EMSCRIPTEN__
        WebPage::FirstFrameShown();
#endif
    }
    return true;
}

// The browser's frames: each frame's own work (from input to the GL calls issued) and the
// time between frames, reported once a second as a `page_frames` trace event.
void WindowedRunner::NoteFrameTimes(std::chrono::steady_clock::time_point frameStart) {
    if (!Trace::Enabled()) return;
    auto now = std::chrono::steady_clock::now();
    if (frameTimeCount_ < kFrameTimes) {
        workMs_[frameTimeCount_] = std::chrono::duration<float, std::milli>(now - frameStart).count();
        intervalMs_[frameTimeCount_] =
            havePreviousFrame_ ? std::chrono::duration<float, std::milli>(frameStart - previousFrame_).count() : 0.0f;
        ++frameTimeCount_;
    }
    previousFrame_ = frameStart;
    havePreviousFrame_ = true;
    if (std::chrono::duration<float>(now - reportStart_).count() < 1.0f && frameTimeCount_ < kFrameTimes) return;
    std::string work = "[", interval = "[";
    for (int i = 0; i < frameTimeCount_; ++i) {
        if (i) work += ',', interval += ',';
        AppendJsonNumber(work, std::round(workMs_[i] * 100) / 100);
        AppendJsonNumber(interval, std::round(intervalMs_[i] * 100) / 100);
    }
    work += ']';
    interval += ']';
    TraceEvent("page_frames")
        .RawField("work_ms", work)
        .RawField("interval_ms", interval)
        .Field("heap_kb", static_cast<int64_t>(ResidentKilobytes()));
    frameTimeCount_ = 0;
    reportStart_ = now;
}

void WindowedRunner::Finish() {
    if (!options_.screenshot.empty() && !WriteScreenshot(options_.screenshot)) status_ = 1;
    if (Trace::Enabled())
        TraceEvent("run_end")
            .Field("frames", static_cast<int64_t>(Time::FrameCount()))
            .Field("rss_kb", static_cast<int64_t>(ResidentKilobytes()))
            .Field("rss_driver_code_kb", static_cast<int64_t>(DriverCodeKilobytes()));
    engine_.SendQuit();
}

int WindowedRunner::Run(const AppOptions& options) {
    options_ = options;
    fixedClock_ = options.frames >= 0 || options.seconds >= 0;
    safeAreaFromOptions_ = options.safeAreaSet;
    last_ = reportStart_ = std::chrono::steady_clock::now();
    firstFrame_ = true;
#ifdef __EMSCRIPTEN__
    // The browser paces the frames; this returns at once and the runner lives on.
    WebPage::RunFrames([this] {
        if (Frame()) return true;
        Finish();
        return false;
    });
    return 0;
#else
    while (Frame()) {
    }
    Finish();
    return status_;
#endif
}
