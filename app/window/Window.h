// The desktop window front end: an SDL2 window with an OpenGL 3.3 core context, our renderer, the interface,
// input and sound, around the engine's frame loop.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/core/Engine.h"

namespace carrom::window {

// Where a driver (the automation runner, a benchmark) joins the window's frame loop.
struct FrameHooks {
    std::function<void()> beforeFrame;  // after the window's input is fed, before engine.Frame
    std::function<void()> afterFrame;   // after the frame is drawn, before it is shown: screenshots go here
    std::function<bool()> finished;     // asked after each frame; true closes the window (status 0)
    bool paceFrames = true;             // false: no sleeping between frames without vsync (benchmarks)
    bool drawEveryFrame = false;        // true: draw the whole picture every frame even when nothing changed
                                        // (benchmarks measuring what a moving scene costs)
};

// Runs the game in a window until it is closed (the close button, Application::Quit, `finished`, or
// options.frames frames). Returns 0 after a clean close; on failure (no display, no OpenGL 3.3) a non-zero
// status with the reason in `error`, and the engine untouched.
int RunWindow(engine::Engine& engine, const app::Options& options, const FrameHooks& hooks, std::string& error);

// Writes the last finished picture of the running window as a PNG. Safe to call from the hooks (and any time
// the window is open); false with the reason when no window is open or the file cannot be written.
bool TakeScreenshot(const std::string& file, std::string& error);

// The picture the running window shows after this frame, RGBA rows top first, for a hook's afterFrame: fresh is
// false when the frame drew nothing new (the last picture stays on screen). false when nothing can be read.
bool ReadShownPicture(std::vector<unsigned char>& rgba, int& width, int& height, bool& fresh);

// Writes RGBA pixels (rows top first) as a PNG; false with the reason.
bool WritePng(const std::string& file, const std::vector<unsigned char>& rgba, int width, int height,
              std::string& error);

}  // namespace carrom::window
