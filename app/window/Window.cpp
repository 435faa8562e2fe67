// The window's run: SDL and GL set-up, the frame loop (events, input, hooks, engine frame, picture, pacing)
// and screenshots. The real frame time drives the engine; physics keeps its own fixed step inside it.
#include "app/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/window/DrawnMotion.h"
#include "app/window/InputBridge.h"
#include "app/window/Interface.h"
#include "app/window/Renderer.h"
#include "app/window/Sound.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"

namespace carrom::window {

namespace {

Renderer* gOpenRenderer = nullptr;  // the running window's renderer, for screenshots
const bool* gFrameDrawn = nullptr;   // whether the running window's frame drew a new picture
std::function<void()> gDrawSkippedFrame;  // draws this frame after all when it was skipped as unchanged

constexpr double kTargetFrame = 1.0 / 60.0;
constexpr float kMaxFrameTime = 0.1f;  // a stall (a dragged window, a slow disk) is not a leap in game time

struct Cleanup {
    std::function<void()> fn;
    ~Cleanup() {
        if (fn) fn();
    }
};

// Mesa's software renderer starts one drawing thread per processor of the machine; when the game may run on only
// some of them (taskset, a container's share) the extra threads just queue behind each other. Unless the player
// chose a number, it gets the processors this process may use.
void FitSoftwareRendererThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    const int usable = CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (usable > 0 && usable < online) setenv("LP_NUM_THREADS", std::to_string(usable).c_str(), 0);
}

}  // namespace

bool WritePng(const std::string& file, const std::vector<unsigned char>& rgba, int width, int height,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "no picture to write";
        return false;
    }
    if (!stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool TakeScreenshot(const std::string& file, std::string& error) {
    if (!gOpenRenderer) {
        error = "no window is open";
        return false;
    }
    if (gDrawSkippedFrame) gDrawSkippedFrame();  // a skipped frame has no picture of its own to read
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!gOpenRenderer->ReadPicture(rgba, w, h)) {
        error = "nothing has been drawn yet";
        return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque, whatever alpha was left
    return WritePng(file, rgba, w, h, error);
}

bool ReadShownPicture(std::vector<unsigned char>& rgba, int& width, int& height, bool& fresh) {
    if (!gOpenRenderer || !gFrameDrawn) return false;
    fresh = *gFrameDrawn;
    if (!fresh) return true;  // the shown picture stays; nothing new to read
    return gOpenRenderer->ReadPicture(rgba, width, height);
}

int RunWindow(engine::Engine& engine, const app::Options& options, const FrameHooks& hooks, std::string& error) {
    FitSoftwareRendererThreads();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window (is there a display?): ") + SDL_GetError();
        return 1;
    }
    Cleanup quitSdl{[] { SDL_Quit(); }};
    // With no display SDL may fall back to a driver that shows nothing; a player would see no window at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
        error = "cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY is not set or not reachable)";
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the picture is drawn off-screen with its own depth
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    SDL_Window* window = SDL_CreateWindow("Carrom", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                          options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                                                              SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return 1;
    }
    Cleanup closeWindow{[window] { SDL_DestroyWindow(window); }};
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return 1;
    }
    Cleanup dropContext{[context] { SDL_GL_DeleteContext(context); }};
    SDL_GL_MakeCurrent(window, context);
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; this display gives " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return 1;
    }
    // Vsync when the display has it; otherwise (Xvfb) the loop paces itself.
    bool vsync = SDL_GL_SetSwapInterval(1) == 0;

    // Scoped so that GL objects go before the context does.
    {
        Renderer renderer;
        if (!renderer.Init(4, error)) return 1;
        Interface ui;
        if (!ui.Init(window, context, error)) return 1;
        // Sound opens once the first frame is shown: opening the device (or finding there is none) can take a
        // tenth of a second, and the first frame, a menu, plays nothing.
        Sound sound;
        bool soundStarted = false;
        auto startSound = [&] {
            if (soundStarted) return;
            soundStarted = true;
            std::string why;
            if (!sound.Start(why)) engine::Debug::Log("sound: none (" + why + "); playing silently");
        };

        InputBridge input;
        int ww = options.width, wh = options.height, dw = ww, dh = wh;
        auto readSizes = [&] {
            SDL_GetWindowSize(window, &ww, &wh);
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            engine::Screen::width = std::max(ww, 1);
            engine::Screen::height = std::max(wh, 1);
            input.SetWindowSize(ww, wh);
        };
        readSizes();

        // A frame whose scene and interface look as the last one shown is not drawn or shown again: an idle menu
        // costs next to nothing (the scene is only kept this way on a software renderer).
        bool drawn = true, mustDraw = true;
        renderer.SetKeepUnchangedScene(!hooks.drawEveryFrame);
        // Bodies drawn between the poses of the last two physics steps: smooth motion at any frame rate.
        DrawnMotion motion;
        motion.Attach(engine);
        renderer.SetDrawnMotion(&motion.corrections());
        auto previousDraw = engine.onDraw;
        engine.onDraw = [&] {
            if (previousDraw) previousDraw();
            motion.Frame(engine);
            renderer.BeginFrame(dw, dh);
            renderer.DrawScene(engine.scene());
            ui.Draw(engine.scene(), ww, wh);
            drawn = mustDraw || hooks.drawEveryFrame || renderer.sceneChanged() || ui.Changed();
            mustDraw = false;
            if (drawn) {
                renderer.EndScene();
                ui.Paint();
            }
            renderer.Resolve(drawn);
        };
        gOpenRenderer = &renderer;
        gFrameDrawn = &drawn;
        gDrawSkippedFrame = [&] {
            if (drawn) return;
            renderer.EndScene();
            ui.Paint();
            renderer.Resolve(true);
            drawn = true;  // and it is shown, like any frame drawn
        };
        auto previousUrl = engine::Application::urlHandler;
        engine::Application::urlHandler = [](const std::string& address) {
            // Only web addresses go to the desktop's opener; anything else could name a local program or file.
            if (address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0) SDL_OpenURL(address.c_str());
            else engine::Debug::Log("not opening an address that is not a web address: " + address);
        };
        Cleanup restore{[&] {
            engine.onDraw = previousDraw;
            motion.Detach();
            renderer.SetDrawnMotion(nullptr);
            engine::Application::urlHandler = previousUrl;
            gOpenRenderer = nullptr;
            gFrameDrawn = nullptr;
            gDrawSkippedFrame = nullptr;
        }};

        const Uint64 freq = SDL_GetPerformanceFrequency();
        Uint64 last = SDL_GetPerformanceCounter();
        long frames = 0;
        bool first = true;
        for (;;) {
            const Uint64 frameStart = SDL_GetPerformanceCounter();
            readSizes();
            const bool interfaceHolds[3] = {ui.Held(0), ui.Held(1), ui.Held(2)};
            input.StartEvents(interfaceHolds);
            bool quit = false;
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                ui.ProcessEvent(e);
                if (e.type == SDL_QUIT) quit = true;
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
                if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                  e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                    mustDraw = true;
                }
                bool overUi = false;
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    overUi = ui.WantsPointer(static_cast<float>(e.button.x), static_cast<float>(wh - e.button.y));
                } else if (e.type == SDL_MOUSEWHEEL) {
                    int mx = 0, my = 0;
                    SDL_GetMouseState(&mx, &my);
                    overUi = ui.WantsPointer(static_cast<float>(mx), static_cast<float>(wh - my));
                } else if (e.type == SDL_FINGERDOWN) {
                    overUi = ui.WantsPointer(e.tfinger.x * ww, (1 - e.tfinger.y) * wh);
                }
                input.Handle(e, overUi, ui.Typing());
            }
            if (quit) break;
            input.FinishEvents();
            if (engine::Screen::sleepTimeout == engine::Screen::NeverSleep) SDL_DisableScreenSaver();
            else SDL_EnableScreenSaver();

            if (hooks.beforeFrame) hooks.beforeFrame();
            const Uint64 now = SDL_GetPerformanceCounter();
            float dt = first ? static_cast<float>(kTargetFrame) : static_cast<float>(double(now - last) / freq);
            last = now;
            first = false;
            engine.Frame(std::clamp(dt, 0.0f, kMaxFrameTime));
            sound.Sync(engine.scene());
            if (hooks.afterFrame) hooks.afterFrame();
            if (drawn) {
                renderer.Present();
                SDL_GL_SwapWindow(window);
            }
            ++frames;
            startSound();

            if (engine::Application::quitRequested) break;
            if (hooks.finished && hooks.finished()) break;
            if (options.frames && frames >= *options.frames) break;

            if (!vsync && hooks.paceFrames) {  // no vsync: sleep out the rest of a 60 Hz frame
                const Uint64 target = frameStart + static_cast<Uint64>(kTargetFrame * freq);
                for (Uint64 t = SDL_GetPerformanceCounter(); t < target; t = SDL_GetPerformanceCounter()) {
                    double left = double(target - t) / freq;
                    if (left < 0.0005) break;
                    SDL_Delay(std::max<Uint32>(1, static_cast<Uint32>(left * 1000)));
                }
            }
        }
    }
    return 0;
}

}  // namespace carrom::window
