// Runs a parsed script against a running engine, one frame at a time, so the headless runner and the window
// front end share it:
//
//   runner.Begin(engine);
//   while (!runner.Finished()) { runner.BeforeFrame(); engine.Frame(dt); runner.AfterFrame(); }
//
// The first frame runs before the first step, so every component has started when the script begins. Control
// steps (click, select, toggle, slide, type), dump, expect and screenshot act between frames and take none of
// their own; wait and frames run frames; key takes two (pressed in one, released in the next); each pointer step
// takes one. `frames 1` after a click lets the game's Update see what the click did.
//
// A control step is a press and release on the control, as in the window: the press is the interface's alone, and
// the game sees the release (with the pointer over the control) in the next frame, after the control has acted.
// A `pointer down` that comes right after a control step waits one frame for that release.
#pragma once
#include <functional>
#include <string>

#include "app/automation/Script.h"
#include "engine/core/Engine.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UI.h"

namespace carrom::app {

// Sets the online client's fault switch for a `net` step; false with a reason when there is no client.
using NetFaultHook = std::function<bool(NetFault fault, double value, bool on, std::string& error)>;

// Saves a picture of the window to the file; false with a reason when it cannot.
using ScreenshotHook = std::function<bool(const std::string& file, std::string& error)>;

class ScriptRunner {
public:
    static constexpr int kOk = 0;
    static constexpr int kExpectFailed = 1;
    static constexpr int kBadStep = 2;

    explicit ScriptRunner(Script script);

    // Set by the window front end; without it `screenshot` is a bad step.
    ScreenshotHook screenshot;
    // Set by the program for the whole run; without it `net` is a bad step.
    static inline NetFaultHook netFaults;

    void Begin(engine::Engine& engine);
    // True once the script has ended, quit, or stopped on a failure.
    bool Finished() const { return finished_; }
    // Feeds the input model for the coming frame.
    void BeforeFrame();
    // Counts the frame that ran and runs the steps that follow it, up to the next one that needs frames.
    void AfterFrame();

    int exitCode() const { return exitCode_; }
    // "FILE:LINE: reason" of the failure; empty while all is well.
    const std::string& message() const { return message_; }
    // Whether the script ended with `quit`.
    bool quit() const { return quit_; }
    // The line of the step running now, or of the next one; 0 when there is none.
    int currentLine() const;

private:
    enum class Active { None, Frames, Wait, Key, Pointer, Await, WaitFile };

    void RunSteps();
    // Runs one step or starts it; false (with the exit code and message set) when it fails.
    bool Execute(const Step& step);
    bool Fail(const Step& step, int code, const std::string& reason);
    bool StartPointer(const Step& step);
    // After a control step: the pointer over the control (its centre, taken before it acted), released in the
    // next frame.
    static engine::Vector2 CentreOf(const engine::Selectable& control);
    void ReleaseAt(const engine::Vector2& at);
    bool Expect(const Step& step);
    // Whether an await step's comparison holds now; `why` says what the value is when it does not.
    bool AwaitHolds(const Step& step, std::string& why);

    Script script_;
    engine::Engine* engine_ = nullptr;
    size_t next_ = 0;         // the next step to run
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t current_ = kNone;  // the step whose frames are running (an index: the runner may be moved)
    Active active_ = Active::None;
    long long framesLeft_ = 0;
    double waitUntil_ = 0;
    bool keyPressed_ = false;  // the key step's press frame has run
    engine::Vector2 pointerAt_;
    bool releasePending_ = false;  // a control step's release, for the next frame
    engine::Vector2 releaseAt_;
    bool releaseFrame_ = false;    // the pointer step lets the pending release have its frame first
    bool finished_ = false;
    bool quit_ = false;
    int exitCode_ = kOk;
    std::string message_;
};

}  // namespace carrom::app
