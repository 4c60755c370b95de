#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Routine Cannon::Fire() {
//       for (int i = 0; i < count; ++i) {
//           Shoot();
//           co_await WaitForSeconds(0.3f);
//       }
//   }
//   StartRoutine(Fire());
//
// The first step runs at once inside StartRoutine.
//
// Give a WaitWhile / WaitUntil whose condition captures references a name before awaiting it
// (`WaitWhile w(...); co_await w;`): GCC 12 destroys such temporaries of a co_await expression
// twice. A routine ends when its body returns, when
// it is stopped by handle, or when its owner is disabled or destroyed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Coroutine.h"

class Component;
class RoutineScheduler;

// Storage for routine frames, reused: a frame goes back to a free list of its size class (64
// bytes apart) when its routine ends, and a class's first frame brings a few more with it, so
// that starting a routine allocates nothing once routines of its size have run. Frames above
// the largest class come from the heap. Main thread only; the storage is kept for the program.
namespace RoutineFrames {
void* Take(std::size_t size);
void Give(void* frame, std::size_t size);
}  // namespace RoutineFrames

enum class RoutineWait { None, NextFrame, Seconds, RealSeconds, While, Routine };

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double until = 0;
        std::function<bool()> condition;  // wait while it returns true
        uint64_t awaitedRoutine = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
        static void* operator new(std::size_t size) { return RoutineFrames::Take(size); }
        static void operator delete(void* frame, std::size_t size) { RoutineFrames::Give(frame, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_{};
};

// Names one started routine; stays valid (and reads as finished) after the routine ends.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Awaitables.
struct WaitForSeconds {  // scaled time
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {  // unscaled time
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = RoutineWait::NextFrame; }
    void await_resume() const noexcept {}
};

// Waits while the condition holds; tested once per frame from the next frame on.
struct WaitWhile {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = RoutineWait::While;
        h.promise().condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = RoutineWait::While;
        auto c = std::move(condition);
        h.promise().condition = [c]() { return !c(); };
    }
    void await_resume() const noexcept {}
};

// Waits until another started routine has finished.
struct WaitRoutine {
    RoutineHandle routine;
    explicit WaitRoutine(RoutineHandle r) : routine(r) {}
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = RoutineWait::Routine;
        h.promise().awaitedRoutine = routine.id;
    }
    void await_resume() const noexcept {}
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    static RoutineScheduler* Current();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;
    int Count() const;

    // Resumes every routine whose wait is over; called once per frame.
    void Resume();

private:
    struct Entry {
        uint64_t id;
        const Component* owner;
        Routine::Handle handle;
        bool running;
        bool stopRequested;
    };
    bool Ready(const Entry& e) const;
    void Step(size_t index);
    void Compact();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 0;
    int resuming_ = 0;
};
