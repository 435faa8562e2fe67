// Resumable routines as C++20 coroutines: `co_await WaitForSeconds(2.5)`, `co_await NextFrame()`,
// `co_await EndOfFrame()`, `co_await WaitForFixedUpdate()`, and `co_await OtherRoutine()` to run one inside another.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Component;
struct RoutineState;

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, FixedUpdate };

// Identifies a started routine; 0 is no routine.
using RoutineHandle = std::uint64_t;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<promise_type> continuation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it inside the caller's routine until it finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (resumed in the first frame at or after the moment).
struct WaitForSeconds : WaitAwaiter {
    explicit WaitForSeconds(double s) : WaitAwaiter{WaitKind::Seconds, s} {}
};
// Resumes after the next frame's Update.
struct NextFrame : WaitAwaiter {
    NextFrame() : WaitAwaiter{WaitKind::NextFrame, 0} {}
};
// Resumes at the end of this frame, after drawing.
struct EndOfFrame : WaitAwaiter {
    EndOfFrame() : WaitAwaiter{WaitKind::EndOfFrame, 0} {}
};
// Resumes after the next physics step.
struct WaitForFixedUpdate : WaitAwaiter {
    WaitForFixedUpdate() : WaitAwaiter{WaitKind::FixedUpdate, 0} {}
};

// One started routine, as the scheduler tracks it.
struct RoutineState {
    RoutineHandle id = 0;
    Component* owner = nullptr;
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost routine currently suspended
    WaitKind wait = WaitKind::None;
    double until = 0;            // for Seconds
    std::uint64_t readyFrame = 0;  // for NextFrame: first frame it may resume in
    std::uint64_t readyStep = 0;   // for FixedUpdate
    bool done = false;
    bool stopped = false;
    bool running = false;
};

}  // namespace engine
