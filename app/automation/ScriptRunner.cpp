// Step execution: the frame bookkeeping of waits, keys and pointer steps, and the control look-ups a person's
// eye would make (a hidden or greyed-out control cannot be used).
#include "app/automation/ScriptRunner.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/automation/StateDump.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace carrom::app {

namespace {

// Time::time adds float frame times; this much slack keeps rounding from costing an extra frame.
constexpr double kTimeSlack = 1e-6;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The dump is compact, on one line. The replace handler swaps broken UTF-8 for a substitute
// character, where the default handler would throw while a failure message is being built.
std::string JsonText(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The pointers lead into the control itself, so they hold only as long as the control lives. An
// input field gives two events, so an action on either one can match; a control of another type
// gives an empty list and cannot be found by action.
std::vector<const engine::UIEvent*> EventsOf(const engine::Selectable* c) {
    if (auto* b = dynamic_cast<const engine::Button*>(c)) return {&b->onClick};
    if (auto* s = dynamic_cast<const engine::Slider*>(c)) return {&s->onValueChanged};
    if (auto* t = dynamic_cast<const engine::Toggle*>(c)) return {&t->onValueChanged};
    if (auto* d = dynamic_cast<const engine::Dropdown*>(c)) return {&d->onValueChanged};
    if (auto* f = dynamic_cast<const engine::InputField*>(c)) return {&f->onValueChanged, &f->onEndEdit};
    return {};
}

// With the prefix, `action:Play` matches a control that has a listener named `Play`, and nothing
// else is tried: an object whose own name starts with `action:` is not found by that name. Without
// it, the object's name or its full path matches, and for a button also its label.
bool Matches(const engine::Selectable* c, const std::string& name) {
    const engine::GameObject& go = *c->gameObject;
    if (name.starts_with("action:")) {
        std::string action = name.substr(7);
        for (const auto* e : EventsOf(c)) {
            for (const auto& l : e->listeners()) {
                if (l.name == action) return true;
            }
        }
        return false;
    }
    if (go.name == name || go.transform.Path() == name) return true;
    if (auto* b = dynamic_cast<const engine::Button*>(c)) return b->Label() == name;
    return false;
}

// The control a person would use: the first usable match in creation order; otherwise why none can be used.
template <class T>
T* FindControl(engine::Scene& scene, const std::string& name, const char* kind, std::string& why) {
    // Kept only to explain a failure. An unusable match does not end the search, so a later usable
    // control of the same name still wins.
    T* firstMatch = nullptr;
    for (const auto& go : scene.objects()) {
        // An object already marked destroyed can still be in the scene's list, so it has to be
        // passed over here.
        if (go->destroyed) continue;
        for (T* c : go->GetComponents<T>()) {
            if (!Matches(c, name)) continue;
            if (c->Usable()) return c;
            if (!firstMatch) firstMatch = c;
        }
    }
    // The tests go from the outermost cause inwards, and the last branch is reached by
    // elimination: the control exists, is active and enabled, yet Usable() refused it.
    if (!firstMatch) {
        why = std::string("unknown ") + kind + " " + Quote(name);
    } else if (!firstMatch->gameObject->activeInHierarchy()) {
        why = std::string(kind) + " " + Quote(name) + " is hidden (inactive), so it cannot be used";
    } else if (!firstMatch->enabled) {
        why = std::string(kind) + " " + Quote(name) + " is disabled, so it cannot be used";
    } else {
        why = std::string(kind) + " " + Quote(name) + " is not interactable, so it cannot be used";
    }
    return nullptr;
}

// FindAny is asked only when Find has no answer, so a hit from Find takes precedence over whatever
// FindAny would return.
engine::GameObject* FindObject(engine::Scene& scene, const std::string& name) {
    if (engine::GameObject* go = scene.Find(name)) return go;
    return scene.FindAny(name);
}

}  // namespace

ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {}

// Resets the run so that the script starts from its first step. The engine is kept as a plain
// pointer and must outlive the run.
void ScriptRunner::Begin(engine::Engine& engine) {
    engine_ = &engine;
    next_ = 0;
    current_ = kNone;
    finished_ = quit_ = false;
    releasePending_ = releaseFrame_ = false;
    exitCode_ = kOk;
    message_.clear();
    // The first frame starts the scene's components before any step looks at them.
    active_ = Active::Frames;
    // The first AfterFrame counts this down to zero and goes on to RunSteps. current_ stays kNone
    // meanwhile, as this frame belongs to no step.
    framesLeft_ = 1;
}

// The line of the step that is taking up frames, otherwise of the next one to run, and 0 once none
// are left.
int ScriptRunner::currentLine() const {
    if (current_ != kNone) return script_.steps[current_].line;
    return next_ < script_.steps.size() ? script_.steps[next_].line : 0;
}

// Feeds the input for the coming frame; AfterFrame then decides whether the active step is done.
// The two must be called in turn around each frame, since the key and pointer steps count on one
// call of each.
void ScriptRunner::BeforeFrame() {
    if (!engine_) return;
    // This comes before the finished_ test, so a control used by the script's last step still gets
    // its release if another frame is run.
    if (releasePending_) {
        engine::Input::SetMousePosition(releaseAt_);
        engine::Input::AddRelease(0);
        releasePending_ = false;
        if (releaseFrame_) return;  // the pointer step begins in the frame after
    }
    // current_ is kNone during the opening frame, when there is no step to index.
    if (finished_ || current_ == kNone) return;
    const Step* step = &script_.steps[current_];
    switch (active_) {
    case Active::Key:
        // keyPressed_ is false in the step's first frame and true in its second, so the key goes
        // down in one and up in the next.
        engine::Input::SetKey(step->key, !keyPressed_);
        break;
    case Active::Pointer:
        // The position is set before the button changes, so a press or release happens at the new
        // point. A move leaves the button as it was.
        engine::Input::SetMousePosition(pointerAt_);
        if (step->pointer == PointerAction::Down) engine::Input::SetMouseButton(0, true);
        if (step->pointer == PointerAction::Up) engine::Input::SetMouseButton(0, false);
        break;
    default:
        break;
    }
}

// In this switch a return means the active step needs more frames or has failed; a break means it
// is done, and the steps after it run at once.
void ScriptRunner::AfterFrame() {
    if (finished_ || !engine_) return;
    switch (active_) {
    case Active::Frames:
        // For `frames 3` the count goes 3 to 2 and 2 to 1 with a return each time, then 1 to 0, so
        // the next step runs after exactly three frames.
        if (--framesLeft_ > 0) return;
        break;
    case Active::Wait:
        // With waitUntil_ at 2.0 and a summed time of 1.9999995, the slack carries the sum past
        // 2.0 and the wait ends here instead of one frame later.
        if (engine::Time::time + kTimeSlack < waitUntil_) return;
        break;
    case Active::Key:
        if (!keyPressed_) {  // pressed in this frame; released in the next
            keyPressed_ = true;
            return;
        }
        break;
    case Active::Pointer:
        if (releaseFrame_) {  // that frame was the control's release; the pointer step runs in the next
            releaseFrame_ = false;
            return;
        }
        break;
    case Active::Await: {
        const Step& step = script_.steps[current_];
        std::string why;
        // The comparison is tried before the clock, so a value that comes right in the very last
        // frame still passes.
        if (!AwaitHolds(step, why)) {
            if (engine::Time::time + kTimeSlack < waitUntil_) return;
            Fail(step, kExpectFailed, "await " + step.target + " " + step.opText + " " + JsonText(step.expected) +
                                          " timed out after " + JsonText(Json(step.timeout)) + " s: " + why);
            return;
        }
        break;
    }
    case Active::WaitFile: {
        const Step& step = script_.steps[current_];
        std::error_code fileError;
        // The error_code overload reports trouble without throwing. A path that cannot be examined
        // counts as absent, and the wait goes on until its timeout.
        if (!std::filesystem::exists(step.target, fileError)) {
            if (engine::Time::time + kTimeSlack < waitUntil_) return;
            Fail(step, kExpectFailed, "waitfile " + step.target + ": no such file after " +
                                          JsonText(Json(step.timeout)) + " s");
            return;
        }
        break;
    }
    case Active::None:
        break;
    }
    // Both must be cleared before RunSteps, which reads active_ after each step to see whether
    // that step needs frames; a leftover value would make an instant step look busy.
    active_ = Active::None;
    current_ = kNone;
    RunSteps();
}

// Runs instant steps back to back between two frames until one sets active_. An `expect` right
// after a `click` therefore sees the state the click's listeners left, before another frame has
// run.
void ScriptRunner::RunSteps() {
    while (next_ < script_.steps.size()) {
        const Step& step = script_.steps[next_++];
        bool ok = false;
        try {
            ok = Execute(step);
        } catch (const std::exception& e) {
            // Anything a step or a listener throws as std::exception ends the script as a bad step
            // with its line, rather than leaving the frame loop.
            ok = Fail(step, kBadStep, std::string("the step failed: ") + e.what());
        }
        // finished_ is tested as well because `quit` succeeds and still has to stop the loop.
        if (!ok || finished_) {
            finished_ = true;
            return;
        }
        if (active_ != Active::None) {
            // next_ has already moved past this step, hence the minus one.
            current_ = next_ - 1;
            return;
        }
    }
    // Running out of steps finishes the script with quit_ still false, which tells this end apart
    // from `quit`.
    finished_ = true;
}

// Returns false so that a step can end with `return Fail(...)`. kBadStep marks a step that could
// not be carried out, kExpectFailed a comparison that did not hold or a wait that timed out.
bool ScriptRunner::Fail(const Step& step, int code, const std::string& reason) {
    exitCode_ = code;
    message_ = Printable(script_.file) + ":" + std::to_string(step.line) + ": " + Printable(reason);
    finished_ = true;
    return false;
}

// True means the step is done or has begun; active_ tells which. False means Fail has already
// recorded the reason.
bool ScriptRunner::Execute(const Step& step) {
    engine::Scene& scene = engine_->scene();
    std::string why;
    std::error_code fileError;
    switch (step.kind) {
    case StepKind::Wait:
        waitUntil_ = engine::Time::time + step.x;
        // A wait of zero leaves active_ at None, so it uses no frame.
        if (engine::Time::time + kTimeSlack < waitUntil_) active_ = Active::Wait;
        return true;
    case StepKind::Frames:
        if (step.count > 0) {
            framesLeft_ = step.count;
            active_ = Active::Frames;
        }
        return true;
    case StepKind::Key:
        // Only arms the step; the press itself is sent by the next BeforeFrame.
        keyPressed_ = false;
        active_ = Active::Key;
        return true;
    case StepKind::Pointer:
        return StartPointer(step);
    case StepKind::Click: {
        auto* b = FindControl<engine::Button>(scene, step.target, "button", why);
        if (!b) return Fail(step, kBadStep, why);
        const engine::Vector2 at = CentreOf(*b);  // before the control acts: its action may remove it
        if (!b->Press()) return Fail(step, kBadStep, "button " + Quote(step.target) + " cannot be used");
        ReleaseAt(at);
        return true;
    }
    case StepKind::Select: {
        auto* d = FindControl<engine::Dropdown>(scene, step.target, "dropdown", why);
        if (!d) return Fail(step, kBadStep, why);
        const engine::Vector2 at = CentreOf(*d);  // before the control acts: its action may remove it
        // The index is compared as a long long before it is narrowed to int, so a huge number
        // cannot wrap round to a valid option. With three options, 3 already fails.
        if (step.count >= static_cast<long long>(d->options.size()) || !d->SetValue(static_cast<int>(step.count))) {
            return Fail(step, kBadStep, "dropdown " + Quote(step.target) + " has no option " +
                                            std::to_string(step.count) + " (it has " +
                                            std::to_string(d->options.size()) + ")");
        }
        ReleaseAt(at);
        return true;
    }
    case StepKind::Toggle: {
        auto* t = FindControl<engine::Toggle>(scene, step.target, "toggle", why);
        if (!t) return Fail(step, kBadStep, why);
        const engine::Vector2 at = CentreOf(*t);  // before the control acts: its action may remove it
        if (!t->SetIsOn(step.on)) return Fail(step, kBadStep, "toggle " + Quote(step.target) + " cannot be used");
        ReleaseAt(at);
        return true;
    }
    case StepKind::Slide: {
        auto* s = FindControl<engine::Slider>(scene, step.target, "slider", why);
        if (!s) return Fail(step, kBadStep, why);
        const engine::Vector2 at = CentreOf(*s);  // before the control acts: its action may remove it
        if (!s->SetValue(static_cast<float>(step.x))) return Fail(step, kBadStep, "slider " + Quote(step.target) + " cannot be used");
        ReleaseAt(at);
        return true;
    }
    case StepKind::Type: {
        auto* f = FindControl<engine::InputField>(scene, step.target, "input field", why);
        if (!f) return Fail(step, kBadStep, why);
        const engine::Vector2 at = CentreOf(*f);  // before the control acts: its action may remove it
        if (!f->SetText(step.text)) return Fail(step, kBadStep, "input field " + Quote(step.target) + " cannot be used");
        ReleaseAt(at);
        return true;
    }
    case StepKind::Dump:
        if (!WriteStateDump(*engine_, step.target, why)) return Fail(step, kBadStep, "dump: " + why);
        return true;
    case StepKind::Expect:
        return Expect(step);
    case StepKind::Await: {
        // A comparison that already holds costs no frame; otherwise the timeout counts from this
        // moment.
        if (AwaitHolds(step, why)) return true;
        waitUntil_ = engine::Time::time + step.timeout;
        active_ = Active::Await;
        return true;
    }
    case StepKind::Net:
        if (!netFaults) return Fail(step, kBadStep, "net: this run has no online client");
        if (!netFaults(step.fault, step.x, step.on, why)) return Fail(step, kBadStep, "net: " + why);
        return true;
    case StepKind::WaitFile:
        if (std::filesystem::exists(step.target, fileError)) return true;
        waitUntil_ = engine::Time::time + step.timeout;
        active_ = Active::WaitFile;
        return true;
    case StepKind::Place: {
        engine::GameObject* go = FindObject(scene, step.target);
        if (!go) return Fail(step, kBadStep, "unknown object " + Quote(step.target));
        // The present height is kept; step.y holds the world Z here.
        const engine::Vector3 at = go->transform.position();
        go->transform.SetPosition(engine::Vector3(static_cast<float>(step.x), at.y, static_cast<float>(step.y)));
        // Without this the object would carry its old motion on from the new place. An object with
        // no Rigidbody is only moved.
        if (auto* body = go->GetComponent<engine::Rigidbody>()) {
            body->SetVelocity(engine::Vector3::zero());
            body->SetAngularVelocity(engine::Vector3::zero());
        }
        return true;
    }
    case StepKind::Screenshot:
        if (!screenshot) {
            return Fail(step, kBadStep, "screenshot needs the window: a headless run has no picture to save");
        }
        if (!screenshot(step.target, why)) {
            return Fail(step, kBadStep, "screenshot " + step.target + " failed" + (why.empty() ? "" : ": " + why));
        }
        return true;
    case StepKind::Quit:
        quit_ = true;
        finished_ = true;
        return true;
    }
    return Fail(step, kBadStep, "unknown step");
}

// The centre in screen pixels: a rectangle at (100, 50) sized 40 by 20 gives (120, 60). A control
// without a RectTransform gives the present mouse position, so its release leaves the pointer
// where it is.
engine::Vector2 ScriptRunner::CentreOf(const engine::Selectable& control) {
    const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
    if (auto* rt = control.gameObject->GetComponent<engine::RectTransform>()) {
        engine::Rect r = rt->ScreenRect(w, h);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    const engine::Vector3 p = engine::Input::mousePosition();
    return {p.x, p.y};
}

// Only one release can be pending. If two controls are used with no frame between them, the later
// position replaces the earlier and a single release is sent.
void ScriptRunner::ReleaseAt(const engine::Vector2& at) {
    releasePending_ = true;
    releaseAt_ = at;
}

// Works out the point once, when the step starts, so an object that moves afterwards is not
// followed. On a screen 720 high, a scripted Y of 100 becomes 620.
bool ScriptRunner::StartPointer(const Step& step) {
    const float height = static_cast<float>(engine::Screen::height);
    if (!step.atObject) {
        // Scripts count pixels from the top-left like screenshots do; the input model counts from the bottom.
        pointerAt_ = {static_cast<float>(step.x), height - static_cast<float>(step.y)};
    } else {
        engine::GameObject* go = FindObject(engine_->scene(), step.target);
        if (!go) return Fail(step, kBadStep, "unknown object " + Quote(step.target));
        engine::Camera* camera = engine::Camera::main();
        if (!camera) return Fail(step, kBadStep, "pointer at " + Quote(step.target) + ": there is no main camera");
        // The offsets go along the world's X and Z axes; the object's own height is kept.
        engine::Vector3 world = go->transform.position() + engine::Vector3(static_cast<float>(step.x), 0, static_cast<float>(step.y));
        engine::Vector3 s = camera->WorldToScreenPoint(world);
        // Written as a negated test so that a NaN depth is refused too; `s.z <= 0` would let it
        // through.
        if (!(s.z > 0) || !std::isfinite(s.x) || !std::isfinite(s.y)) {
            return Fail(step, kBadStep, "pointer at " + Quote(step.target) + ": the point is not in front of the camera");
        }
        pointerAt_ = {s.x, s.y};
    }
    active_ = Active::Pointer;
    // A press in the same frame as a control's release would be a press and release at once.
    releaseFrame_ = releasePending_ && step.pointer == PointerAction::Down;
    return true;
}

// Takes a fresh dump at every call. A path that does not exist yet, or values that cannot be
// ordered, count as not holding rather than as errors; why keeps the latest reason for the timeout
// message.
bool ScriptRunner::AwaitHolds(const Step& step, std::string& why) {
    Json dump = MakeStateDump(*engine_);
    // The result points into dump, which must stay alive until the last use of actual.
    const Json* actual = ResolveDumpPath(dump, step.path, why);
    if (!actual) return false;
    bool holds = false;
    if (!CompareJson(*actual, step.op, step.expected, holds, why)) return false;
    if (!holds) why = "the value is " + JsonText(*actual);
    return holds;
}

// Checks once and fails on the spot, where `await` would keep trying. A missing path, values that
// cannot be ordered and a plain mismatch each get their own message.
bool ScriptRunner::Expect(const Step& step) {
    Json dump = MakeStateDump(*engine_);
    std::string why;
    const Json* actual = ResolveDumpPath(dump, step.path, why);
    // Built only when the check fails: printing the value costs (its depth is bounded at parsing).
    auto head = [&] { return "expect " + step.target + " " + step.opText + " " + JsonText(step.expected) + " failed: "; };
    if (!actual) return Fail(step, kExpectFailed, head() + why);
    bool holds = false;
    if (!CompareJson(*actual, step.op, step.expected, holds, why)) {
        return Fail(step, kExpectFailed, head() + "the value is " + JsonText(*actual) + "; " + why);
    }
    if (!holds) {
        return Fail(step, kExpectFailed, head() + "the value is " + JsonText(*actual) + ", wanted " + step.opText + " " +
                                             JsonText(step.expected));
    }
    return true;
}

}  // namespace carrom::app
