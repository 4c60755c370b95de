/*
 * Runs rendering from the engine's render phase. OnRender gathers the 2D lists, has the frame
 * builder fill frame_, passes it to the backend to draw and present, and adds the returned
 * statistics to the running interval. Once a second ReportStats traces that interval and clears
 * it. The newest module also serves as the current one until it is destroyed.
 */
#include "platform/render/RenderModule.h"

#include <algorithm>
#include <ctime>

#include "platform/assets/Content.h"
#include "platform/core/Screen.h"
#include "platform/render/RenderSettings.h"
#include "platform/core/Trace.h"
#include "platform/render/Font.h"
#include "platform/time/Time.h"

namespace {
RenderModule* current = nullptr;

// CPU time the calling thread has used; the difference of two readings leaves out time spent
// blocked.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
}  // namespace

RenderModule::RenderModule(Engine& engine, RenderBackend& backend) : engine_(engine), backend_(backend) {
    engine_.AddModule(this);
    current = this;
    Font::InstallTextMeasure();
    if (Content::Exists("settings/Render.json")) RenderSettings::Load();
}

RenderModule::~RenderModule() {
    engine_.RemoveModule(this);
    // A newer module may have taken over, and its pointer must stay.
    if (current == this) current = nullptr;
}

RenderModule* RenderModule::Current() { return current; }

void RenderModule::OnRender() {
    // The slack lets a clock that sums to 2.9999999999 count as 3.
    bool reportDue = Time::UnscaledTime() + 1e-9 >= nextReport_;
    if (enabled) {
        // A report only goes out to the trace: without one, a frame nobody sees is not built.
        if (!reportFramesOnly || ((reportDue || watchingPeak_) && Trace::Enabled())) {
            Draw2D::Collect(ui_);
            builder_.geometry = backend_.NeedsGeometry();
            builder_.Build(frame_, Screen::Width(), Screen::Height(), &ui_);
            stats_ = FrameStats();
            const double backendStart = timeBackend ? ThreadCpuSeconds() : 0;
            backend_.Render(frame_, stats_);
            backend_.Present();
            if (timeBackend) backendCpuSeconds_ += ThreadCpuSeconds() - backendStart;
            ++intervalBuilt_;
            intervalDrawCalls_ += stats_.drawCalls;
            intervalTriangles_ += stats_.triangles;
            intervalMaxDrawCalls_ = std::max(intervalMaxDrawCalls_, stats_.drawCalls);
            peakDrawCalls_ = std::max(peakDrawCalls_, stats_.drawCalls);
        }
        ++framesRendered_;
        ++intervalFrames_;
    }
    // After a stall from 3.0 to 5.4 one report goes out and nextReport_ moves on to 6.
    if (reportDue) {
        ReportStats();
        while (nextReport_ <= Time::UnscaledTime() + 1e-9) nextReport_ += 1.0;
    }
}

void RenderModule::BeginPeakDrawCalls() {
    watchingPeak_ = true;
    peakDrawCalls_ = 0;
}

int RenderModule::EndPeakDrawCalls() {
    watchingPeak_ = false;
    return peakDrawCalls_;
}

void RenderModule::ReportStats() {
    if (reportStats && Trace::Enabled()) {
        // Means are over built frames, not counted ones; with none built, dividing by 1 gives 0.
        double frames = intervalBuilt_ > 0 ? double(intervalBuilt_) : 1.0;
        TraceEvent("frame_stats")
            .Field("backend", backend_.Name())
            .Field("frames", static_cast<int64_t>(intervalFrames_))
            .Field("draw_calls", stats_.drawCalls)
            .Field("triangles", stats_.triangles)
            .Field("mean_draw_calls", double(intervalDrawCalls_) / frames)
            .Field("max_draw_calls", intervalMaxDrawCalls_)
            .Field("mean_triangles", double(intervalTriangles_) / frames)
            .Field("instances", stats_.instances);
    }
    // Cleared even when nothing was traced, so a later report never includes older intervals.
    intervalFrames_ = 0;
    intervalBuilt_ = 0;
    intervalDrawCalls_ = 0;
    intervalTriangles_ = 0;
    intervalMaxDrawCalls_ = 0;
}
