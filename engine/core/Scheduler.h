// Runs the routines of one scene: starts them, resumes them when their wait is over, stops them with their owner.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Scheduler {
public:
    ~Scheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle id);
    void StopAll(Component* owner);
    void StopEverything();

    // Resumes every routine whose wait of this kind is over.
    void ResumeFrame();       // after Update: Seconds and NextFrame
    void ResumeEndOfFrame();  // after drawing
    void ResumeFixed();       // after each physics step

    bool IsRunning(RoutineHandle id) const;
    int Count() const;

    // The clock the waits read; set by the frame loop.
    double time = 0;
    std::uint64_t frame = 0;   // the frame being run, or the next one between frames
    bool inFrame = false;
    std::uint64_t step = 0;

    // The scheduler whose routine is being resumed or started (waits register with it).
    static Scheduler* active;

private:
    void Resume(RoutineState& s);
    void Collect();
    template <class Pred>
    void ResumeWhere(Pred ready);

    std::vector<std::unique_ptr<RoutineState>> routines_;
    RoutineHandle nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
