// Frame times and processor use of the window front end on the standard scene: the time from start to the first
// drawn frame, the median and worst frame and the frames per second, and the processor time the run used per
// second of wall time (100 % is one core busy). Needs a display (DISPLAY=:N with Xvfb).
// usage: window_bench [--play] [--paced] [FRAMES] [WIDTH HEIGHT]
//   --play   measure the playing view: start a game against the computer as White first, wait out the camera move
//   --break  measure the playing view while the pieces move: two players, the rack turned, then a full-force
//            break; the frames counted start at the striker's release (use about 90 of them: the pieces settle
//            within two seconds)
//   --repeats count the shown frames that repeat the one before (a frame that drew nothing new, or drew the same
//            pixels) while any piece moves, per second of motion: with --break, how often motion judders (reading the pictures back costs time, so
//            the frame rates of such a run are not the window's; BENCH_TRACE=1 prints each compared frame: . new,
//            = the same pixels, s nothing drawn)
//   --paced  keep the window's own frame pacing and its skipping of unchanged frames (as players get it) instead
//            of drawing every frame in full as fast as possible
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Options.h"
#include "app/automation/ScriptRunner.h"
#include "app/window/Window.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "scene/StandardScene.h"

// Under callgrind (valgrind --tool=callgrind --instr-atstart=no) only the measured frames are counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#endif

using Clock = std::chrono::steady_clock;

namespace {

double ProcessorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

long PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Whether any body moves (the frames whose pictures should all differ).
bool Moving(engine::Scene& scene) {
    for (const auto& go : scene.objects()) {
        if (go->destroyed || !go->activeInHierarchy()) continue;
        auto* body = go->GetComponent<engine::Rigidbody>();
        if (body && !body->isKinematic && body->velocity().magnitude() > 0.01f) return true;
    }
    return false;
}

// The way into the playing view, as a player clicks it.
const char* kIntoPlay = "click \"Play vs Computer\"\nclick White\nwait 2.6\n";

// The way into a break, as a player makes it: the rack turned (which ends the rack phase), the striker tapped into
// strike mode, pulled back all the way and let go.
const char* kIntoBreak =
    "click \"Two Players\"\nwait 2.5\n"
    "pointer down at Queen\npointer move at Queen 1 0\npointer move at Queen 2 0\npointer up at Queen 2 0\nframes 2\n"
    "pointer down at CueDisk\npointer up at CueDisk\nframes 2\n"
    "pointer down at CueDisk\npointer move at CueDisk 0 -1\npointer move at CueDisk 0 -3\n"
    "pointer move at CueDisk 0 -5\npointer up at CueDisk 0 -5\n";

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    bool play = false, breakShot = false, paced = false, repeats = false;
    std::vector<const char*> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--play") == 0) play = true;
        else if (std::strcmp(argv[i], "--break") == 0) play = breakShot = true;
        else if (std::strcmp(argv[i], "--paced") == 0) paced = true;
        else if (std::strcmp(argv[i], "--repeats") == 0) repeats = true;
        else rest.push_back(argv[i]);
    }
    long frames = !rest.empty() ? std::atol(rest[0]) : 600;
    carrom::app::Options options;
    if (rest.size() >= 3) {
        options.width = std::atoi(rest[1]);
        options.height = std::atoi(rest[2]);
    }
    frames = std::max(frames, 10L);
    std::string data = (std::filesystem::temp_directory_path() / "carrom_window_bench").string();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);  // a fresh first run: no saved match, no rating prompt
    std::string error;
    if (!engine::Application::EnsureFolder(data, &error)) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 2;
    }
    engine::Application::persistentDataPath = data;
    engine::Random::InitState(1);
    engine::Screen::width = options.width;
    engine::Screen::height = options.height;
    engine::Engine engine(carrom::scene::BuildStandardScene);

    std::unique_ptr<carrom::app::ScriptRunner> runner;
    if (play) {
        auto script = carrom::app::ParseScript(breakShot ? kIntoBreak : kIntoPlay, "window_bench", error);
        if (!script) {
            std::fprintf(stderr, "window_bench: %s\n", error.c_str());
            return 2;
        }
        runner = std::make_unique<carrom::app::ScriptRunner>(std::move(*script));
        runner->Begin(engine);
    }
    auto measuring = [&] { return !runner || runner->Finished(); };

    std::vector<double> intervals;
    Clock::time_point last{}, measureStart{};
    double firstFrame = -1, cpuStart = 0;
    bool started = false;
    long repeated = 0, compared = 0;
    double motionSeconds = 0;
    bool movingBefore = false;
    Clock::time_point lastMoving{};
    std::vector<unsigned char> shown, picture;
    carrom::window::FrameHooks hooks;
    hooks.paceFrames = paced;
    hooks.drawEveryFrame = !paced;  // unpaced: what every frame of a moving scene costs
    hooks.beforeFrame = [&] {
        if (runner) runner->BeforeFrame();
    };
    hooks.afterFrame = [&] {
        Clock::time_point now = Clock::now();
        if (firstFrame < 0) firstFrame = std::chrono::duration<double, std::milli>(now - start).count();
        if (runner && !runner->Finished()) runner->AfterFrame();
        if (!measuring()) return;
        if (repeats && Moving(engine.scene())) {
            motionSeconds += std::chrono::duration<double>(now - lastMoving).count() * (movingBefore ? 1 : 0);
            int w = 0, h = 0;
            bool fresh = false;
            if (carrom::window::ReadShownPicture(picture, w, h, fresh)) {
                if (!shown.empty()) {
                    ++compared;
                    const bool same = !fresh || picture == shown;
                    if (same) ++repeated;
                    if (std::getenv("BENCH_TRACE")) std::fprintf(stderr, "%c", !fresh ? 's' : same ? '=' : '.');
                }
                if (fresh) shown.swap(picture);
            }
        }
        movingBefore = repeats && Moving(engine.scene());
        lastMoving = now;
        if (!started) {
            started = true;
            measureStart = now;
            cpuStart = ProcessorSeconds();
            CALLGRIND_START_INSTRUMENTATION;
        } else {
            intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        }
        last = now;
    };
    long residentOpen = 0;  // read while the window is still open
    hooks.finished = [&] {
        const bool done = static_cast<long>(intervals.size()) + 1 >= frames;
        if (done) residentOpen = ResidentMegabytes();
        return done;
    };
    int status = carrom::window::RunWindow(engine, options, hooks, error);
    if (status != 0) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return status;
    }
    if (runner && runner->exitCode() != 0) {
        std::fprintf(stderr, "window_bench: the way into the game failed: %s\n", runner->message().c_str());
        return 1;
    }
    if (intervals.empty()) {
        std::fprintf(stderr, "window_bench: no frames were measured\n");
        return 1;
    }
    const double wall = std::chrono::duration<double>(last - measureStart).count();
    const double cpu = ProcessorSeconds() - cpuStart;
    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double q) { return intervals[static_cast<size_t>(q * static_cast<double>(intervals.size() - 1))]; };
    std::printf("window %dx%d, %s, %s, %zu frames after the first\n", options.width, options.height,
                breakShot ? "pieces moving after a break" : play ? "playing view" : "main menu", paced ? "paced" : "unpaced", intervals.size());
    std::printf("start to first drawn frame: %.1f ms\n", firstFrame);
    std::printf("frame time: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms\n", at(0.5), at(0.95),
                intervals.back());
    std::printf("frames per second: %.1f (median frame %.1f)\n", static_cast<double>(intervals.size()) / wall,
                1000.0 / at(0.5));
    std::printf("processor use: %.0f %% of one core, %.2f ms of processor time a frame\n", 100.0 * cpu / wall,
                1000.0 * cpu / static_cast<double>(intervals.size()));
    if (repeats) {
        std::printf("repeated frames while pieces move: %ld of %ld in %.2f s (%.1f a second)\n", repeated, compared,
                    motionSeconds, motionSeconds > 0 ? static_cast<double>(repeated) / motionSeconds : 0.0);
    }
    std::printf("resident memory with the window open: %ld MB (peak %ld MB)\n", residentOpen, PeakMegabytes());
    return 0;
}
