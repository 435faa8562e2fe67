// A small scene for the automation tests: a camera looking down at the origin, a few objects, an interface with
// every kind of control, and probes that record what the game saw of the input in each frame.
#pragma once
#include <string>
#include <vector>

#include "app/automation/ScriptRunner.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"

namespace carrom::app::test {

// What one frame of the game saw.
struct InputEvent {
    std::uint64_t frame = 0;
    engine::Vector3 position;
};

// Records pointer presses and releases, and the escape key, as the game sees them in Update.
class InputProbe : public engine::Component {
public:
    void Update() override;
    static inline std::vector<InputEvent> downs, ups, held;
    static inline std::vector<std::uint64_t> keyDowns, keyUps, keyHeld;
};

// Counters the bound actions move, also registered as the class-wide state "AutomationTest".
struct Actions {
    static inline int play = 0, close = 0, hidden = 0, changes = 0;
    static inline std::string last;
};

void BuildFixture(engine::Scene& scene);

struct RunResult {
    int exitCode = 0;
    std::string message;
    std::uint64_t frames = 0;  // frames the engine ran
    bool quit = false;
};

// Parses and runs the script on the engine the way the front ends do (with a frame cap against a hung test).
RunResult RunScript(engine::Engine& engine, const std::string& text, const ScreenshotHook& hook = {});
// The same on a fresh fixture.
RunResult RunScript(const std::string& text, const ScreenshotHook& hook = {});

}  // namespace carrom::app::test
