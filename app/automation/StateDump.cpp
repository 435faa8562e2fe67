// Builds the state dump from the scene, the interface model and the state registry.
#include "app/automation/StateDump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace carrom::app {

using engine::GameObject;

Json FloatJson(double value, bool singlePrecision) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Callers pass false for values that are doubles already, such as the engine time, which keep
    // their full precision.
    if (!singlePrecision) return value;
    // The shortest text that reads back as the same float, so 0.1f is 0.1 rather than 0.10000000149011612.
    char buf[64];
    // One byte of the buffer is held back because to_chars writes no terminator and strtod below
    // needs one.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, static_cast<float>(value));
    if (ec != std::errc()) return value;
    *end = '\0';
    // Parsing the short text as a double gives the nearest double to it, which the JSON writer
    // prints just as briefly: 0.1f becomes "0.1", then 0.1.
    return std::strtod(buf, nullptr);
}

// Works in place and depth first through arrays and objects. Integers, strings and finite floats
// stay as they are, and since a replaced number is now a string, a second pass changes nothing.
void SanitiseNumbers(Json& value) {
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (!std::isfinite(d)) value = FloatJson(d, false);
    } else if (value.is_structured()) {
        for (auto& child : value) SanitiseNumbers(child);
    }
}

static Json VectorJson(const engine::Vector3& v) { return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }

// Joins the listener names of the events in the order given, so an input field's onValueChanged
// names come before its onEndEdit ones, with no mark between them. Without listeners the result is
// an empty array, not null. The pointers must not be null.
static Json ActionNames(std::initializer_list<const engine::UIEvent*> events) {
    Json names = Json::array();
    for (const auto* e : events) {
        for (const auto& l : e->listeners()) names.push_back(l.name);
    }
    return names;
}

// Some keys are conditional, so a reader must test for them: "kinematic" and "velocity" need a
// Rigidbody, and "screen" needs a camera and a point inside the window.
static Json ObjectJson(const GameObject& go, engine::Camera* camera) {
    Json o = Json::object();
    o["name"] = go.name;
    o["path"] = go.transform.Path();
    o["tag"] = go.tag;
    o["active"] = go.activeInHierarchy();
    engine::Vector3 position = go.transform.position();
    o["position"] = VectorJson(position);
    o["rotation"] = VectorJson(go.transform.eulerAngles());
    if (auto* body = go.GetComponent<engine::Rigidbody>()) {
        o["kinematic"] = body->isKinematic;
        o["velocity"] = VectorJson(body->velocity());
    }
    // Interface objects are laid out on the screen, not seen by the camera: their place is the rect in "ui".
    if (camera && !go.GetComponent<engine::RectTransform>()) {
        engine::Vector3 s = camera->WorldToScreenPoint(position);
        const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
        // A point behind the camera can still project to coordinates inside the window, so depth
        // is tested too. The window's edges count as inside.
        if (std::isfinite(s.x) && std::isfinite(s.y) && s.z > 0 && s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h) {
            // Flips y to a top-left origin: with a height of 720, a point at y 700 is written as
            // 20.
            o["screen"] = Json::array({FloatJson(s.x), FloatJson(h - s.y)});
        }
    }
    return o;
}

// One entry per object with interface components; the control (if any) names the type.
static bool UiJson(const GameObject& go, Json& out) {
    auto* text = go.GetComponent<engine::Text>();
    auto* image = go.GetComponent<engine::Image>();
    auto* button = go.GetComponent<engine::Button>();
    auto* slider = go.GetComponent<engine::Slider>();
    auto* dropdown = go.GetComponent<engine::Dropdown>();
    auto* toggle = go.GetComponent<engine::Toggle>();
    auto* field = go.GetComponent<engine::InputField>();
    if (!text && !image && !button && !slider && !dropdown && !toggle && !field) return false;

    out = Json::object();
    out["path"] = go.transform.Path();
    // The first match wins, so an object with both a Button and an Image is a "Button". "Image"
    // needs no test, since the early return leaves nothing else. The chain of branches below must
    // keep this order, or the type and the value would describe different components.
    out["type"] = button ? "Button" : slider ? "Slider" : dropdown ? "Dropdown" : toggle ? "Toggle"
                : field ? "InputField" : text ? "Text" : "Image";
    out["active"] = go.activeInHierarchy();
    if (text) out["text"] = text->text;
    // Stays null for a plain Text or Image, which then gets neither "interactable" nor "action".
    engine::Selectable* control = nullptr;
    Json actions = Json::array();
    if (button) {
        out["label"] = button->Label();
        actions = ActionNames({&button->onClick});
        control = button;
    } else if (slider) {
        out["value"] = FloatJson(slider->value());
        actions = ActionNames({&slider->onValueChanged});
        control = slider;
    } else if (dropdown) {
        out["value"] = dropdown->value();
        out["options"] = dropdown->options;
        actions = ActionNames({&dropdown->onValueChanged});
        control = dropdown;
    } else if (toggle) {
        out["value"] = toggle->isOn();
        actions = ActionNames({&toggle->onValueChanged});
        control = toggle;
    } else if (field) {
        out["value"] = field->text();
        actions = ActionNames({&field->onValueChanged, &field->onEndEdit});
        control = field;
    }
    if (control) {
        out["interactable"] = control->interactable;
        out["action"] = std::move(actions);
    }
    if (auto* rt = go.GetComponent<engine::RectTransform>()) {
        const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
        // The rect's y is its bottom edge, so the top is h - (y + height): with h 720, y 100 and
        // height 50 it is 570.
        engine::Rect r = rt->ScreenRect(w, h);
        // Top-left origin like every other screen point a script sees: [left, top, width, height].
        out["rect"] = Json::array({FloatJson(r.x), FloatJson(h - (r.y + r.height)), FloatJson(r.width), FloatJson(r.height)});
    }
    return true;
}

Json MakeStateDump(engine::Engine& engine) {
    Json dump = Json::object();
    dump["time"] = FloatJson(engine::Time::time, false);
    dump["frame"] = engine::Time::frameCount;
    engine::Camera* camera = engine::Camera::main();
    Json objects = Json::array();
    Json ui = Json::array();
    for (const auto& go : engine.scene().objects()) {
        // Destroyed objects can still be in the scene's list. Inactive ones are kept and marked by
        // "active".
        if (go->destroyed) continue;
        objects.push_back(ObjectJson(*go, camera));
        Json entry;
        if (UiJson(*go, entry)) ui.push_back(std::move(entry));
    }
    dump["objects"] = std::move(objects);
    dump["ui"] = std::move(ui);
    dump["state"] = engine::StateRegistry::Dump();
    // Must run after everything is filled in: the registry's values did not pass through FloatJson
    // here, and the JSON writer would turn a non-finite number into null.
    SanitiseNumbers(dump);
    return dump;
}

static bool WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Pushes the buffered text out now, so that a write error such as a full disk shows in the
    // stream's state returned below.
    out.flush();
    return static_cast<bool>(out);
}

bool WriteStateDump(engine::Engine& engine, const std::string& file, std::string& error) {
    // Names and typed text may hold broken UTF-8: replace it rather than fail the whole dump.
    std::string text = MakeStateDump(engine).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::error_code ec;
    // Looks at the name itself without following a link, so a link is told apart from the file it
    // points to. A name that does not exist yet takes the temporary file route below.
    auto status = std::filesystem::symlink_status(file, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A link, a device (/dev/stdout) or a pipe: write through it; renaming over it would replace it.
        if (std::filesystem::is_directory(file, ec) || !WriteWhole(file, text)) {
            // Also reached for a directory, or a link to one, before anything is written.
            error = "cannot write " + file;
            return false;
        }
        return true;
    }
    // A regular file is replaced whole, so a failed write never leaves half a dump.
    std::string temp = file + ".tmp";
    // The temporary file lies beside the target, so the rename stays within one folder.
    if (!WriteWhole(temp, text)) {
        error = "cannot write " + file;
        std::remove(temp.c_str());
        return false;
    }
    // Replaces an existing file, and clears ec on success, so an error left from the status check
    // above cannot be mistaken for a failed rename.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot write " + file + ": " + ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace carrom::app
