// The headless run: frames at a fixed 1/60 s as fast as the machine allows (paced to the clock while online),
// driven by an optional script.
#pragma once
#include <functional>
#include "app/Options.h"
#include "engine/core/Engine.h"

namespace carrom::app {

// Runs until the script ends (or quits), Application::quitRequested is set, or --frames N frames have run,
// whichever comes first. With neither a script nor --frames it runs until the game requests to quit, which may
// be never. Writes --dump FILE at the end (also after a failure, to show what went wrong). Messages go to
// stderr. Returns 0 when all went well, 1 when an expect failed, 2 on a bad step, an unreadable script or an
// unwritable dump. Screen::width/height are left as the caller set them.
// Asked before every frame: true while the run must keep to the clock (an online game talks to another running
// game). Unset or false: frames of 1/60 s as fast as the machine allows.
inline std::function<bool()> PacedToClock;

int RunHeadless(engine::Engine& engine, const Options& options);

}  // namespace carrom::app
