#pragma once
// The renderer's engine module: in the render phase of every frame it builds the frame from the
// scene and the UI's 2D lists and hands it to its backend. It counts draw calls and triangles
// per frame and writes a `frame_stats` trace event every second of unscaled time.
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/render/Draw2D.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/RenderBackend.h"

class RenderModule : public EngineModule {
public:
    // Registers itself with `engine` (and leaves it in the destructor); the caller keeps both alive.
    RenderModule(Engine& engine, RenderBackend& backend);
    ~RenderModule() override;
    RenderModule(const RenderModule&) = delete;
    RenderModule& operator=(const RenderModule&) = delete;

    // The module of the running engine, or null.
    static RenderModule* Current();

    void OnRender() override;

    // Skips building and drawing (frames still count); for runs that only want the last frame.
    bool enabled = true;
    // Builds and draws only the frame on which a `frame_stats` report falls, and only while the
    // trace is on (the others still count): for headless runs, whose frames nobody sees. The
    // report's per-frame figures are then those of that frame.
    bool reportFramesOnly = false;
    // Off: no `frame_stats` events (a replay's trace holds the game's events, not the renderer's).
    bool reportStats = true;

    // The most draw calls of one frame from now to EndPeakDrawCalls (a level's play). Meanwhile
    // every frame is built, also where only report frames would be (reportFramesOnly) while the
    // trace is on.
    void BeginPeakDrawCalls();
    int EndPeakDrawCalls();

    // On: the main thread's CPU time in the backend (its Render and Present: the GL calls) is
    // summed, so that a benchmark can tell frame building and the game from the driver's work.
    bool timeBackend = false;
    double BackendCpuSeconds() const { return backendCpuSeconds_; }

    RenderBackend& Backend() { return backend_; }
    const RenderFrame& LastFrame() const { return frame_; }
    const FrameStats& LastStats() const { return stats_; }
    int64_t FramesRendered() const { return framesRendered_; }
    // The last frame's pixels (GL backend only).
    bool ReadPixels(Bitmap& out) { return backend_.ReadPixels(out); }

private:
    void ReportStats();
    Engine& engine_;
    RenderBackend& backend_;
    FrameBuilder builder_;
    RenderFrame frame_;
    DrawList2D ui_;
    FrameStats stats_;
    int64_t framesRendered_ = 0;
    // Accumulated since the last frame_stats event.
    double nextReport_ = 1.0;
    int64_t intervalFrames_ = 0;
    int64_t intervalBuilt_ = 0;  // frames built and counted since the last report
    int64_t intervalDrawCalls_ = 0;
    int64_t intervalTriangles_ = 0;
    int intervalMaxDrawCalls_ = 0;
    bool watchingPeak_ = false;
    double backendCpuSeconds_ = 0;
    int peakDrawCalls_ = 0;
};
