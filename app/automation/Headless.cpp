// The headless frame loop around the script runner.
#include "app/automation/Headless.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <optional>

#include "app/automation/ScriptRunner.h"
#include "app/automation/StateDump.h"
#include "engine/services/Application.h"

namespace carrom::app {

static int WriteDumpIfAsked(engine::Engine& engine, const Options& options, int status) {
    if (options.dump.empty()) return status;
    std::string error;
    if (!WriteStateDump(engine, options.dump, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        if (status == ScriptRunner::kOk) status = ScriptRunner::kBadStep;
    }
    return status;
}

int RunHeadless(engine::Engine& engine, const Options& options) {
    std::optional<ScriptRunner> runner;
    if (!options.script.empty()) {
        std::string error;
        auto script = LoadScript(options.script, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // Nothing ran, but a dump from an earlier run must not pass for this one's.
            return WriteDumpIfAsked(engine, options, ScriptRunner::kBadStep);
        }
        runner.emplace(std::move(*script));
        runner->Begin(engine);
    }

    const float dt = 1.0f / 60.0f;
    // Paced runs sleep to a 60 Hz cadence and give each frame the time that really passed (at most kMaxPacedStep),
    // so the game's timers and the other device see real seconds.
    using Clock = std::chrono::steady_clock;
    constexpr double kMaxPacedStep = 0.1;
    Clock::time_point nextFrame = Clock::now(), lastFrame = Clock::now();
    bool wasPaced = false;
    const long limit = options.frames ? std::max(0L, *options.frames) : -1;
    long ran = 0;
    const char* stoppedBy = nullptr;
    while (!(runner && runner->Finished())) {
        if (limit >= 0 && ran >= limit) {
            stoppedBy = "--frames";
            break;
        }
        if (engine::Application::quitRequested) {
            stoppedBy = "the game quitting";
            break;
        }
        if (runner) runner->BeforeFrame();
        float step = dt;
        if (PacedToClock && PacedToClock()) {
            const Clock::time_point now = Clock::now();
            if (!wasPaced) nextFrame = lastFrame = now;
            nextFrame += std::chrono::microseconds(16667);
            if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
            else if (now - nextFrame > std::chrono::milliseconds(250)) nextFrame = now;  // far behind: catch up no more
            const Clock::time_point after = Clock::now();
            step = static_cast<float>(std::min(kMaxPacedStep, std::chrono::duration<double>(after - lastFrame).count()));
            lastFrame = after;
            wasPaced = true;
        } else {
            wasPaced = false;
        }
        engine.Frame(step);
        ++ran;
        if (runner) runner->AfterFrame();
    }

    int status = runner ? runner->exitCode() : ScriptRunner::kOk;
    if (runner && !runner->message().empty()) std::fprintf(stderr, "%s\n", runner->message().c_str());
    // Not a failure, but the steps after this point never ran: say so rather than let it pass unnoticed.
    if (runner && stoppedBy && runner->currentLine() > 0) {
        std::fprintf(stderr, "%s:%d: the script was stopped by %s before it ended\n", Printable(options.script).c_str(),
                     runner->currentLine(), stoppedBy);
    }
    return WriteDumpIfAsked(engine, options, status);
}

}  // namespace carrom::app
