// Routine scheduling and the coroutine awaiters.
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

// Start runs a routine at once up to its first wait. The awaiter writes the kind of wait and its
// due point into the RoutineState, and a later pass resumes the states that are due. A nested
// routine shares its caller's state, so one state covers a whole chain: root is the outermost
// frame and leaf is where execution continues. active is set while a routine runs so that awaiters
// can reach the clock. Stopping marks a state, and Collect frees it once depth_ is back at zero.
Scheduler* Scheduler::active = nullptr;

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // The inner routine is finished, so the chain continues in its caller, which is resumed
        // directly by returning its handle.
        if (p.state) p.state->leaf = p.continuation;
        return p.continuation;
    }
    if (p.state) p.state->done = true;
    // A finished root hands control back to Resume. Its frame stays suspended, so the promise can
    // still be read for an error and destroyed later.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    RoutineState* s = parent.promise().state;
    handle_.promise().state = s;
    handle_.promise().continuation = parent;
    if (s) {
        s->leaf = handle_;
        s->wait = WaitKind::None;
    }
    return handle_;
}

// Rethrows an inner routine's exception at the caller's co_await, where the caller can catch it.
void Routine::await_resume() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    RoutineState* s = h.promise().state;
    if (!s) return;
    s->leaf = h;
    s->wait = kind;
    Scheduler* sch = Scheduler::active;
    if (!sch) return;
    // At time 10, a wait of 2.5 seconds is due at 12.5.
    s->until = sch->time + seconds;
    // During frame 7 this gives 8. Between frames, frame already names the coming one, so it is
    // used unchanged.
    s->readyFrame = sch->inFrame ? sch->frame + 1 : sch->frame;
    s->readyStep = sch->step + 1;
}

Scheduler::~Scheduler() { StopEverything(); }

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return 0;
    auto state = std::make_unique<RoutineState>();
    state->id = nextId_++;
    state->owner = owner;
    state->root = routine.Release();
    state->leaf = state->root;
    state->root.promise().state = state.get();
    RoutineState& s = *state;
    const RoutineHandle id = s.id;  // a routine that ends at once is freed inside Resume
    // Stored before the first run so the routine can be found and stopped while it runs. The
    // unique_ptr keeps s valid if nested starts make the vector grow.
    routines_.push_back(std::move(state));
    Resume(s);
    return id;
}

void Scheduler::Resume(RoutineState& s) {
    if (s.done || s.stopped) return;
    // Routines can start others, so the previous scheduler is restored afterwards instead of null.
    Scheduler* previous = active;
    active = this;
    s.running = true;
    s.wait = WaitKind::None;
    ++depth_;
    try {
        s.leaf.resume();
    } catch (...) {
        --depth_;
        s.running = false;
        active = previous;
        throw;
    }
    --depth_;
    s.running = false;
    active = previous;
    // Copied out because Collect may destroy the promise that holds it.
    std::exception_ptr err = s.root.promise().error;
    if (s.done && err) {
        s.stopped = true;
        Collect();
        std::rethrow_exception(err);
    }
    if (s.done) Collect();
}

void Scheduler::Stop(RoutineHandle id) {
    for (auto& s : routines_) {
        if (s->id == id) s->stopped = true;
    }
    Collect();
}

void Scheduler::StopAll(Component* owner) {
    for (auto& s : routines_) {
        if (s->owner == owner) s->stopped = true;
    }
    Collect();
}

void Scheduler::StopEverything() {
    for (auto& s : routines_) s->stopped = true;
    Collect();
}

// Frees finished and stopped routines, except ones on the current call stack (freed later).
void Scheduler::Collect() {
    // A frame must not be destroyed while it is executing, so a Stop from inside a routine only
    // leaves its mark here.
    if (depth_ > 0) return;
    std::vector<std::unique_ptr<RoutineState>> keep;
    std::vector<std::unique_ptr<RoutineState>> drop;
    for (auto& s : routines_) {
        if ((s->done || s->stopped) && !s->running) drop.push_back(std::move(s));
        else keep.push_back(std::move(s));
    }
    // The list is complete again before any frame is destroyed, as destructors of a routine's
    // locals may call back into the scheduler.
    routines_ = std::move(keep);
    for (auto& s : drop) s->root.destroy();  // destroys any inner routine frames too
}

template <class Pred>
void Scheduler::ResumeWhere(Pred ready) {
    // Routines started during this pass wait for the next one: take the count first.
    std::vector<RoutineState*> due;
    for (auto& s : routines_) {
        if (!s->done && !s->stopped && ready(*s)) due.push_back(s.get());
    }
    struct Guard {
        int& d;
        explicit Guard(int& x) : d(x) { ++d; }
        // Also restores the depth when Resume throws a routine's error out of the pass.
        ~Guard() { --d; }
    };
    {
        Guard g(depth_);  // keep `due` valid: nothing is freed until the pass ends
        for (RoutineState* s : due) {
            // A routine resumed earlier in the pass may have stopped this one.
            if (s->done || s->stopped || !ready(*s)) continue;
            // A routine that waits for the same kind again is not in due a second time, so a loop
            // on EndOfFrame runs once per pass.
            Resume(*s);
        }
    }
    Collect();
}

void Scheduler::ResumeFrame() {
    ResumeWhere([this](const RoutineState& s) {
        // The small tolerance absorbs rounding: with until at 12.5, a time of 12.4999999995 counts
        // as reached.
        return (s.wait == WaitKind::Seconds && time + 1e-9 >= s.until) ||
               (s.wait == WaitKind::NextFrame && frame >= s.readyFrame);
    });
}

void Scheduler::ResumeEndOfFrame() {
    ResumeWhere([](const RoutineState& s) { return s.wait == WaitKind::EndOfFrame; });
}

void Scheduler::ResumeFixed() {
    ResumeWhere([this](const RoutineState& s) { return s.wait == WaitKind::FixedUpdate && step >= s.readyStep; });
}

bool Scheduler::IsRunning(RoutineHandle id) const {
    for (auto& s : routines_) {
        // Finished or stopped routines that are not freed yet already count as not running.
        if (s->id == id) return !s->done && !s->stopped;
    }
    return false;
}

int Scheduler::Count() const {
    int n = 0;
    for (auto& s : routines_) n += (!s->done && !s->stopped) ? 1 : 0;
    return n;
}

}  // namespace engine
