// The game program: the window front end, or the same frame loop headless for automation and tests.
#include <cstdio>
#include <string>

#include "app/OnlineService.h"
#include "app/Options.h"
#include "app/automation/Headless.h"
#include "app/automation/ScriptRunner.h"
#include "app/automation/StateDump.h"
#include "app/window/Window.h"
#include "core/records/RecordFile.h"
#include "core/records/RecordWriter.h"
#include "engine/core/Engine.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "online/PhotonControl.h"
#include "scene/StandardScene.h"

using namespace carrom;

int main(int argc, char** argv) {
    TreatFileSizeLimitAsFullDisk();  // before the first line of a log redirected to a file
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
    if (options.version) {
        std::fputs(app::VersionText(), stdout);
        return 0;
    }
    std::string dataDir = options.dataDir.empty() ? engine::Application::DefaultDataPath("carrom") : options.dataDir;
    if (!engine::Application::EnsureFolder(dataDir, &error)) {
        std::fprintf(stderr, "carrom: cannot use the data folder %s: %s\n", dataDir.c_str(), error.c_str());
        return 2;
    }
    engine::Application::persistentDataPath = dataDir;
    std::string warning;
    app::ConfigureOnlineService(options.server, dataDir, warning);
    if (!warning.empty()) std::fprintf(stderr, "carrom: %s\n", warning.c_str());
    engine::Random::InitState(options.seed.value_or(0x5eed));
    engine::Screen::width = options.width;
    engine::Screen::height = options.height;

    // Online, a headless game keeps to the clock; scripts may set the online client's fault switch.
    app::PacedToClock = [] { return PhotonControl::client() != nullptr; };
    const bool scripted = !options.script.empty();
    app::ScriptRunner::netFaults = [](app::NetFault fault, double value, bool on, std::string& why) {
        net::Client* c = PhotonControl::client();
        if (!c) {
            why = "the game is not online (press Online first)";
            return false;
        }
        net::Faults& f = c->faults();
        switch (fault) {
        case app::NetFault::Drop: f.dropShare = value; break;
        case app::NetFault::Delay: f.delayMs = static_cast<int>(value); break;
        case app::NetFault::Cut: f.cut = on; break;
        case app::NetFault::Clear: f = net::Faults{}; break;
        }
        return true;
    };
    // Headless: the same frame loop, no window, no sound, as fast as the machine allows.
    if (options.headless) {
        engine::Engine engine(scene::BuildStandardScene);
        PhotonControl::fault_switch = scripted;  // after the engine's first values
        const int status = app::RunHeadless(engine, options);
        RecordWriter::WaitAll();  // the last saves are written, and a failure among them reported, before exit
        return status;
    }

    // A script is read before the window opens, so that a bad one fails at once.
    std::optional<app::Script> script;
    if (!options.script.empty()) {
        script = app::LoadScript(options.script, error);
        if (!script) {
            std::fprintf(stderr, "carrom: %s\n", error.c_str());
            return 2;
        }
    }
    engine::Engine engine(scene::BuildStandardScene);
    PhotonControl::fault_switch = scripted;
    window::FrameHooks hooks;
    std::unique_ptr<app::ScriptRunner> runner;
    if (script) {
        runner = std::make_unique<app::ScriptRunner>(std::move(*script));
        runner->screenshot = window::TakeScreenshot;
        hooks.beforeFrame = [&] { runner->BeforeFrame(); };
        hooks.afterFrame = [&] { runner->AfterFrame(); };
        hooks.finished = [&] { return runner->Finished(); };
        runner->Begin(engine);
    }
    int status = window::RunWindow(engine, options, hooks, error);
    RecordWriter::WaitAll();  // the last saves are written, and a failure among them reported, before exit
    if (status != 0) {
        std::fprintf(stderr, "carrom: %s\n", error.c_str());
        return status;
    }
    if (runner) {
        if (!runner->message().empty()) std::fprintf(stderr, "%s\n", runner->message().c_str());
        status = runner->exitCode();
    }
    if (!options.dump.empty() && !app::WriteStateDump(engine, options.dump, error)) {
        std::fprintf(stderr, "carrom: %s\n", error.c_str());
        return 2;
    }
    return status;
}
