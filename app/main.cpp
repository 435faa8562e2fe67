// The game program: the window front end, or the same frame loop headless for automation and tests.
#include <cstdio>
#include <string>

#include "app/Options.h"
#include "app/window/Window.h"
#include "engine/core/Engine.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "scene/StandardScene.h"

using namespace carrom;

int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "carrom: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    std::string dataDir = options.dataDir.empty() ? engine::Application::DefaultDataPath("carrom") : options.dataDir;
    if (!engine::Application::EnsureFolder(dataDir, &error)) {
        std::fprintf(stderr, "carrom: cannot use the data folder %s: %s\n", dataDir.c_str(), error.c_str());
        return 2;
    }
    engine::Application::persistentDataPath = dataDir;
    engine::Random::InitState(options.seed.value_or(0x5eed));
    engine::Screen::width = options.width;
    engine::Screen::height = options.height;

    scene::RegisterGameClasses();
    engine::Engine engine(scene::BuildStandardScene);
    if (!options.headless) {
        int status = window::RunWindow(engine, options, {}, error);
        if (status != 0) std::fprintf(stderr, "carrom: %s\n", error.c_str());
        return status;
    }
    long frames = options.frames.value_or(600);
    for (long i = 0; i < frames && !engine::Application::quitRequested; ++i) engine.Frame(1.0f / 60.0f);
    return 0;
}
