// The fixture scene and the script-running helper of the automation tests.
#include "tests/automation/Fixture.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/StateRegistry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/ui/UI.h"

namespace carrom::app::test {

using namespace engine;

// Builds the scene the automation tests share, records what the input calls report in each frame,
// and runs script texts on an engine. BuildFixture puts the probe on the camera and binds the
// buttons to lambdas that move the counters in Actions; RunScript parses a text and then steps the
// runner and the engine in turn until the script ends. Counters and event lists are static, so
// they belong to the process and not to one engine. A reset callback clears them, so results must
// be read before another engine is started.
void InputProbe::Update() {
    const InputEvent e{Time::frameCount, Input::mousePosition()};
    if (Input::GetMouseButtonDown(0)) downs.push_back(e);
    if (Input::GetMouseButtonUp(0)) ups.push_back(e);
    // A frame with a press lands in held as well as in downs, so a press followed by one move
    // gives two held entries.
    if (Input::GetMouseButton(0)) held.push_back(e);
    if (Input::GetKeyDown(KeyCode::Escape)) keyDowns.push_back(Time::frameCount);
    if (Input::GetKeyUp(KeyCode::Escape)) keyUps.push_back(Time::frameCount);
    if (Input::GetKey(KeyCode::Escape)) keyHeld.push_back(Time::frameCount);
}

// Every engine starts the counters afresh, as the game's own class-wide state does.
static const int kResetActions = ProcessState::Register([] {
    Actions::play = Actions::close = Actions::hidden = Actions::changes = 0;
    Actions::last.clear();
    InputProbe::downs.clear();
    InputProbe::ups.clear();
    InputProbe::held.clear();
    InputProbe::keyDowns.clear();
    InputProbe::keyUps.clear();
    InputProbe::keyHeld.clear();
    // The Quit button's action asks the application to quit; cleared here, that request does not
    // carry over into the next test.
    Application::quitRequested = false;
});

// Only these three values reach the dump and the script's expectations; the other counters are
// read by the tests straight from Actions.
static const int kRegisterState = StateRegistry::Register("AutomationTest", [](Json& out) {
    out["play"] = Actions::play;
    out["last"] = Actions::last;
    out["broken"] = std::numeric_limits<double>::infinity();
});

static GameObject* UiObject(Scene& scene, const std::string& name, Transform* parent) {
    GameObject* go = scene.CreateObject(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

// The text goes on a child named "Label", giving paths such as Canvas/Menu/Play/Label. Scripts can
// find the button by its object name, its path, this text or the action name, so a change to one
// of them affects the look-ups in the tests.
static Button* AddButton(Scene& scene, const std::string& name, const std::string& label, Transform* parent,
                         const std::string& action, std::function<void()> fn) {
    GameObject* go = UiObject(scene, name, parent);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    b->onClick.AddListener(action, std::move(fn));
    UiObject(scene, "Label", &go->transform)->AddComponent<Text>()->text = label;
    return b;
}

void BuildFixture(Scene& scene) {
    // Creation order matters: tests compare the first six names of the dump and expect objects[0]
    // to be this camera. New objects belong after the Canvas.
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform.SetPosition({0, 10, 0});
    camera->transform.SetEulerAngles({90, 0, 0});  // looking straight down, +z up the screen
    camera->AddComponent<Camera>();
    camera->AddComponent<InputProbe>();

    GameObject* board = scene.CreateObject("Board");
    GameObject* disk = scene.CreateObject("Disk", &board->transform);
    disk->tag = "Disk";
    disk->transform.SetLocalPosition({1, 0, 0.5f});
    auto* body = disk->AddComponent<Rigidbody>();
    // Kinematic and without gravity, the disk stays at its place however many frames a script
    // runs.
    body->isKinematic = true;
    body->useGravity = false;
    scene.CreateObject("Overhead")->transform.SetPosition({0, 20, 0});  // behind the camera
    GameObject* shelf = scene.CreateObject("Shelf");
    shelf->transform.SetPosition({2, 0, 0});
    shelf->SetActive(false);

    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    // The hidden panel comes first: a look-up by its label must pass over it to the visible "Back".
    GameObject* panel = UiObject(scene, "Panel", &canvas->transform);
    AddButton(scene, "Hidden", "Back", &panel->transform, "Menu.Secret", [] { ++Actions::hidden; });
    // Switching off the panel hides the button below it, whose own flag is left alone.
    panel->SetActive(false);
    GameObject* menu = UiObject(scene, "Menu", &canvas->transform);
    UiObject(scene, "Title", &menu->transform)->AddComponent<Text>()->text = "Welcome to the board";
    AddButton(scene, "Play", "Play Game", &menu->transform, "Menu.Play", [] {
        ++Actions::play;
        Actions::last = "play";
    });
    AddButton(scene, "Close", "Back", &menu->transform, "Menu.Close", [] {
        ++Actions::close;
        Actions::last = "close";
    });
    AddButton(scene, "Quit", "Quit", &menu->transform, "Menu.Quit", [] { Application::Quit(); });
    // Shares its counter with the hidden button, so a count of 0 shows that neither action ran.
    AddButton(scene, "Locked", "Locked", &menu->transform, "Menu.Locked", [] { ++Actions::hidden; })->interactable = false;

    auto changed = [] { ++Actions::changes; };
    auto* slider = UiObject(scene, "Volume", &menu->transform)->AddComponent<Slider>();
    slider->onValueChanged.AddListener("Settings.Volume", changed);
    auto* dropdown = UiObject(scene, "Mode", &menu->transform)->AddComponent<Dropdown>();
    dropdown->options = {"One", "Two", "Three"};
    dropdown->onValueChanged.AddListener("Settings.Mode", changed);
    UiObject(scene, "Sound", &menu->transform)->AddComponent<Toggle>()->onValueChanged.AddListener("Settings.Sound", changed);
    auto* field = UiObject(scene, "Name", &menu->transform)->AddComponent<InputField>();
    field->characterLimit = 5;
    field->onEndEdit.AddListener("Settings.Name", changed);
}

RunResult RunScript(Engine& engine, const std::string& text, const ScreenshotHook& hook) {
    RunResult r;
    std::string error;
    auto script = ParseScript(text, "t.txt", error);
    if (!script) {
        // A text that does not parse returns before the engine runs, so frames stays 0.
        r.exitCode = ScriptRunner::kBadStep;
        r.message = error;
        return r;
    }
    ScriptRunner runner(std::move(*script));
    runner.screenshot = hook;
    runner.Begin(engine);
    const std::uint64_t start = Time::frameCount;
    // The cap is 100000 frames, about 1667 s of game time. A script that reaches it unfinished
    // gets exit code -1, which differs from the runner's own 0, 1 and 2.
    for (int cap = 0; !runner.Finished() && cap < 100000; ++cap) {
        runner.BeforeFrame();
        engine.Frame(1.0f / 60.0f);
        runner.AfterFrame();
    }
    r.exitCode = runner.Finished() ? runner.exitCode() : -1;
    r.message = runner.message();
    // Taken as a difference, so frames the engine ran before this call are not counted.
    r.frames = Time::frameCount - start;
    r.quit = runner.quit();
    return r;
}

RunResult RunScript(const std::string& text, const ScreenshotHook& hook) {
    // The engine is gone once this returns; a test that wants to look at scene objects or the
    // camera afterwards has to make its own and use the other form.
    Engine engine(BuildFixture);
    return RunScript(engine, text, hook);
}

}  // namespace carrom::app::test
