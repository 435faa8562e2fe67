// Frame times of the window front end on the standard scene: the time from start to the first drawn frame, and
// the median and worst frame over a run with no pacing. Needs a display (DISPLAY=:N with Xvfb).
// usage: window_bench [FRAMES] [WIDTH HEIGHT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/Options.h"
#include "app/window/Window.h"
#include "engine/core/Engine.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "scene/StandardScene.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    long frames = argc > 1 ? std::atol(argv[1]) : 600;
    carrom::app::Options options;
    if (argc > 3) {
        options.width = std::atoi(argv[2]);
        options.height = std::atoi(argv[3]);
    }
    frames = std::max(frames, 10L);
    std::string data = (std::filesystem::temp_directory_path() / "carrom_window_bench").string();
    std::string error;
    if (!engine::Application::EnsureFolder(data, &error)) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 2;
    }
    engine::Application::persistentDataPath = data;
    engine::Random::InitState(1);
    engine::Screen::width = options.width;
    engine::Screen::height = options.height;
    carrom::scene::RegisterGameClasses();
    engine::Engine engine(carrom::scene::BuildStandardScene);

    std::vector<double> intervals;
    Clock::time_point last{};
    double firstFrame = -1;
    carrom::window::FrameHooks hooks;
    hooks.paceFrames = false;
    hooks.afterFrame = [&] {
        Clock::time_point now = Clock::now();
        if (firstFrame < 0) firstFrame = std::chrono::duration<double, std::milli>(now - start).count();
        else intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    };
    hooks.finished = [&] { return static_cast<long>(intervals.size()) + 1 >= frames; };
    int status = carrom::window::RunWindow(engine, options, hooks, error);
    if (status != 0) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return status;
    }
    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double q) { return intervals[static_cast<size_t>(q * static_cast<double>(intervals.size() - 1))]; };
    std::printf("window %dx%d, %zu frames after the first\n", options.width, options.height, intervals.size());
    std::printf("start to first drawn frame: %.1f ms\n", firstFrame);
    std::printf("frame time: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms\n", at(0.5), at(0.95),
                intervals.back());
    return 0;
}
