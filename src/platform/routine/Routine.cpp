/*
 * Runs started coroutines step by step and recycles the memory of their frames. Starting one moves
 * its handle into the scheduler's list and runs it to its first suspension, where the awaitable
 * leaves its wait in the promise. The per-frame pass reads that wait and resumes the routines
 * whose wait is over. An ended routine leaves an empty handle in the list, which is removed only
 * when no routine is executing. The free lists and the current scheduler are plain globals without
 * locks, so all of this belongs to one thread.
 */
#include "platform/routine/Routine.h"

#include <new>

#include "platform/time/Time.h"

namespace {
constexpr std::size_t kFrameClassBytes = 64;
constexpr std::size_t kFrameClasses = 64;  // frames up to 4 KB
constexpr int kFramesPerRefill = 8;
constexpr std::size_t kPrewarmedFrameClasses = 16;  // up to 1 KB: most routines

// The link is written into the unused frame itself, so the lists need no memory of their own.
struct FreeFrame {
    FreeFrame* next;
};
FreeFrame* freeFrames[kFrameClasses] = {};

// Rounds up to a zero-based class: 64 bytes give class 0, 65 give class 1, and 4096 give 63, the
// last one.
std::size_t FrameClass(std::size_t size) { return (size + kFrameClassBytes - 1) / kFrameClassBytes - 1; }
}  // namespace

void* RoutineFrames::Take(std::size_t size) {
    // The first routine fills the common classes, so that a routine first started mid-level
    // finds its frame ready.
    static bool prewarmed = false;
    if (!prewarmed) {
        prewarmed = true;
        for (std::size_t k = 0; k < kPrewarmedFrameClasses; ++k)
            for (int i = 0; i < kFramesPerRefill; ++i) {
                const std::size_t bytes = (k + 1) * kFrameClassBytes;
                Give(::operator new(bytes), bytes);
            }
    }
    const std::size_t c = FrameClass(size);
    if (c >= kFrameClasses) return ::operator new(size);
    if (!freeFrames[c]) {
        const std::size_t bytes = (c + 1) * kFrameClassBytes;
        // The block has the full class size although it is filed under the requested size; both
        // fall in class c, so any later frame of that class fits.
        for (int i = 0; i < kFramesPerRefill; ++i) Give(::operator new(bytes), size);
    }
    FreeFrame* frame = freeFrames[c];
    freeFrames[c] = frame->next;
    return frame;
}

void RoutineFrames::Give(void* frame, std::size_t size) {
    const std::size_t c = FrameClass(size);
    // Take gets sizes above the largest class straight from the heap, so the same test on the same
    // size must send them back there.
    if (c >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[c];
    freeFrames[c] = f;
}

namespace {
RoutineScheduler* current = nullptr;
constexpr double kTimeSlack = 1e-6;  // absorbs the rounding of summed frame times
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait::Seconds;
    h.promise().until = Time::TimeSinceStart() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait::RealSeconds;
    h.promise().until = Time::UnscaledTime() + seconds;
}

// With no scheduler, or when the routine has already finished, the caller goes on without
// suspending.
bool WaitRoutine::await_ready() const noexcept {
    return !RoutineScheduler::Current() || !RoutineScheduler::Current()->IsRunning(routine);
}

RoutineScheduler::RoutineScheduler() { current = this; }

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
    if (current == this) current = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() { return current; }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint64_t id = ++nextId_;
    // The entry must be listed before its first step, so that the routine can be found and stopped
    // while it runs. That step may also finish it, in which case the returned handle already reads
    // as finished.
    entries_.push_back({id, owner, h, false, false});
    Step(entries_.size() - 1);
    Compact();
    return {id};
}

void RoutineScheduler::Step(size_t index) {
    entries_[index].running = true;
    // Clears the previous wait, so that a suspension which sets none counts as ready in the next
    // pass.
    entries_[index].handle.promise().wait = RoutineWait::None;
    Routine::Handle h = entries_[index].handle;
    ++resuming_;
    h.resume();
    --resuming_;
    // The list may have grown while the routine ran: index again.
    Entry& e = entries_[index];
    e.running = false;
    // A routine that was stopped during its own step is destroyed here, once it has suspended,
    // since destroying a coroutine that is executing is undefined.
    if (h.done() || e.stopRequested) {
        h.destroy();
        e.handle = {};
    }
}

bool RoutineScheduler::Ready(const Entry& e) const {
    const auto& p = e.handle.promise();
    switch (p.wait) {
        case RoutineWait::None:
        case RoutineWait::NextFrame:
            return true;
        case RoutineWait::Seconds:
            return Time::TimeSinceStart() + kTimeSlack >= p.until;
        case RoutineWait::RealSeconds:
            return Time::UnscaledTime() + kTimeSlack >= p.until;
        case RoutineWait::While:
            return !p.condition || !p.condition();
        case RoutineWait::Routine:
            // If the awaited routine stands earlier in the list and ends in this pass, the waiting
            // one resumes in the same pass; otherwise it resumes in the next.
            return !IsRunning({p.awaitedRoutine});
    }
    return true;
}

void RoutineScheduler::Resume() {
    size_t count = entries_.size();  // routines started during this pass run their first step only
    for (size_t i = 0; i < count; ++i) {
        if (!entries_[i].handle || entries_[i].stopRequested) continue;
        if (!Ready(entries_[i])) continue;
        Step(i);
    }
    Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : entries_) {
        if (e.id != handle.id || !e.handle) continue;
        if (e.running) {
            e.stopRequested = true;  // destroyed once it suspends
        } else {
            e.handle.destroy();
            e.handle = {};
        }
    }
    Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : entries_) {
        if (e.owner != owner || !e.handle) continue;
        if (e.running) {
            e.stopRequested = true;
        } else {
            e.handle.destroy();
            e.handle = {};
        }
    }
    Compact();
}

void RoutineScheduler::StopAllRoutines() {
    for (auto& e : entries_) {
        if (!e.handle) continue;
        if (e.running) {
            e.stopRequested = true;
        } else {
            e.handle.destroy();
            e.handle = {};
        }
    }
    Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (!handle) return false;
    for (const auto& e : entries_)
        if (e.id == handle.id) return e.handle && !e.stopRequested;
    return false;
}

int RoutineScheduler::Count() const {
    int n = 0;
    for (const auto& e : entries_) n += (e.handle && !e.stopRequested) ? 1 : 0;
    return n;
}

void RoutineScheduler::Compact() {
    // Steps can nest when a routine starts another. Moving entries then would break the indices
    // held by the outer Step and by Resume, so only the outermost call compacts, and it keeps the
    // start order.
    if (resuming_ > 0) return;
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].handle) continue;
        if (out != i) entries_[out] = entries_[i];
        ++out;
    }
    entries_.resize(out);
}
