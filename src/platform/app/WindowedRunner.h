#pragma once
// Runs the engine in an SDL2 window with the GL ES 3.0 renderer: real input (touch first; the
// mouse events SDL makes up from touches are ignored), high-DPI drawable sizes, resizing, and
// the engine's pause notification when the window loses focus (which also fades the sound out
// and pauses it), the sound device and the rumble device. With --frames or --seconds it
// steps the virtual clock like a headless run (deterministic screenshots); otherwise it plays
// in real time. With SDL_VIDEODRIVER=offscreen it needs no display.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/CommandLine.h"
#include "platform/math/Math.h"

class Engine;
class GlWindow;
class GlRenderBackend;
class RenderModule;

enum class PointerPhase { Press, Move, Release };

class WindowedRunner {
public:
    explicit WindowedRunner(Engine& engine);
    ~WindowedRunner();

    // Opens the window (hidden under the offscreen driver) and the renderer; false with the
    // reason logged.
    bool Open(const AppOptions& options);
    // Runs until quit or the stop condition, writes --screenshot, returns the exit status. In
    // the browser it returns at once: the page calls the frames, and the runner must outlive
    // the call.
    int Run(const AppOptions& options);

    // Where pointer input goes: screen pixels, origin bottom-left; id 0 is the mouse, touches
    // count from 1. Unset: the UI's event system.
    std::function<void(PointerPhase phase, int pointerId, const Vector2& position)> onPointer;

    // Called at the start of every frame, before the window's events are read (tools and tests
    // that drive the window push SDL events here).
    std::function<void()> beforeEvents;

    RenderModule* Render() { return render_.get(); }
    // Writes the last rendered frame as a PNG; false (logged) when it cannot.
    bool WriteScreenshot(const std::string& path);

private:
    bool Frame();  // one frame; false when the run is over
    void Finish();
    void PageHidden(bool hidden);
    void NoteFrameTimes(std::chrono::steady_clock::time_point frameStart);
    void PollEvents(bool fixedClock);
    void Pointer(PointerPhase phase, int id, const Vector2& position);
    void Resize();

    Engine& engine_;
    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<GlRenderBackend> backend_;
    std::unique_ptr<RenderModule> render_;
    bool focused_ = true;
    bool mouseDown_ = false;
    AppOptions options_;
    bool fixedClock_ = false;
    bool safeAreaFromOptions_ = false;
    bool firstFrame_ = true;
    // The page's frames so far, counted up to the frame whose end has the scene's programs.
    static constexpr int kSceneProgramsReady = 12;
    int pageFrames_ = 0;
    int status_ = 0;
    std::chrono::steady_clock::time_point last_;
    // The page's frame times since the last page_frames report.
    static constexpr int kFrameTimes = 240;
    float workMs_[kFrameTimes] = {};
    float intervalMs_[kFrameTimes] = {};
    int frameTimeCount_ = 0;
    bool havePreviousFrame_ = false;
    std::chrono::steady_clock::time_point previousFrame_, reportStart_;
};

// Milliseconds since the process started (for the start-up figure in the trace).
double MillisecondsSinceProcessStart();
// Notes the end of a start-up step ("content", "window", "renderer"...): the trace's
// first_frame event lists each step's milliseconds since the process started under "steps"
// (the steps noted since the previous first frame).
void MarkStartupStep(const char* step);
// The process's resident memory (VmRSS) in kilobytes, or -1.
long ResidentKilobytes();
// Of that, the GL driver's libraries (the DRI driver and LLVM, the software rasteriser's shader
// compiler): their code, data and relocations, but not what they allocate. -1 without /proc.
long DriverCodeKilobytes();
