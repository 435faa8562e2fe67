// A game class's class-wide (shared) state, declared once: each field on one line with its first value, whether it
// refers to scene objects and how the state dump shows it. The class's table gives every field its first value when
// an engine starts, drops the references into a scene when that scene unloads (at every reload and when the engine
// ends), and writes the class's part of the state dump, in the order the fields are declared.
//
//     class Pocket : public Component {
//     public:
//         static SharedState& Shared() { static SharedState s("Pocket"); return s; }
//         static inline auto& whitescore = Shared().Value<int>("whitescore");                  // first value 0
//         static inline auto& colour = Shared().Value<std::string>("colour", "white");
//         static inline auto& zoom = Shared().Value<float>("zoom", 80.0f, NotDumped);          // not in the dump
//         static inline auto& queen = Shared().SceneRef<GameObject*>("queen");                 // null at unload
//         static inline auto& turn = Shared().SceneRef<std::shared_ptr<GameTracker>>("turn", Fresh);  // new per engine
//     };
//
// The table holds each field and the class names it by a reference, so `Pocket::whitescore` reads and writes as a
// plain class-wide field does; it holds its first value from the program's start. Dropping scene references keeps
// everything else: a list of turn records stays as long as it was, only the pieces in it are forgotten. Whether a
// field's type can refer to scene objects is checked when it compiles (RefersToScene), so a field cannot be
// declared as a plain value and keep pointers into a dead scene.
#pragma once
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/StateRegistry.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

namespace carrom {

using engine::Json;
struct GameTracker;

// First value of a std::shared_ptr field: a new object of the pointed-to type, made afresh for every engine.
struct FreshObject {};
inline constexpr FreshObject Fresh{};
// First value T{} (zero, empty, null), where a writer follows.
struct BlankValue {};
inline constexpr BlankValue Blank{};

// In place of a writer: the field is left out of the state dump.
struct NotDumpedTag {};
inline constexpr NotDumpedTag NotDumped{};

// Whether a value of type T can hold references to scene objects.
template <class T>
struct RefersToScene : std::false_type {};
template <>
struct RefersToScene<engine::GameObject*> : std::true_type {};
template <>
struct RefersToScene<GameTracker> : std::true_type {};
template <class T>
struct RefersToScene<std::vector<T>> : RefersToScene<T> {};
template <class T, std::size_t N>
struct RefersToScene<std::array<T, N>> : RefersToScene<T> {};
template <class T>
struct RefersToScene<std::shared_ptr<T>> : RefersToScene<T> {};

// Forgetting the scene objects a value refers to.
inline void DropSceneRefs(engine::GameObject*& object) { object = nullptr; }
inline void DropSceneRefs(std::vector<engine::GameObject*>& objects) { objects.clear(); }
void DropSceneRefs(GameTracker& turn);  // its pocketed pieces; the rest of the record stays
template <class T>
void DropSceneRefs(std::shared_ptr<T>& p) {
    if (p) DropSceneRefs(*p);
}
template <class T>
void DropSceneRefs(std::vector<T>& list) {
    for (T& e : list) DropSceneRefs(e);
}

// The state dump's JSON for plain values: vectors as [x, y, z], objects by name.
namespace dump {
Json Num(float f);  // non-finite numbers as "nan", "inf", "-inf": JSON has no such numbers
inline Json Vec(const engine::Vector3& v) { return Json::array({Num(v.x), Num(v.y), Num(v.z)}); }
Json Obj(const engine::GameObject* go);  // its name, or null

template <class T>
inline constexpr bool kIsList = false;
template <class T>
inline constexpr bool kIsList<std::vector<T>> = true;
template <class T, std::size_t N>
inline constexpr bool kIsList<std::array<T, N>> = true;
template <class T>
inline constexpr bool kIsList<std::deque<T>> = true;
template <class T>
inline constexpr bool kNoDefault = false;

// A list dumped as its length.
inline constexpr auto Count = [](const auto& list) { return Json(static_cast<int>(list.size())); };

// The dump of a field with no writer of its own.
template <class T>
Json Default(const T& v) {
    if constexpr (std::is_integral_v<T> || std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, float>) {
        return Num(v);
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        return Vec(v);
    } else if constexpr (std::is_same_v<T, engine::GameObject*>) {
        return Obj(v);
    } else if constexpr (kIsList<T>) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Default(e));
        return a;
    } else {
        static_assert(kNoDefault<T>, "this field's type has no default dump: give it a writer, or NotDumped");
    }
}
}  // namespace dump

class SharedState {
public:
    using Extra = std::function<void(Json& out)>;

    // The table of className; `more` adds to its dump what the class's components in the running scene hold.
    explicit SharedState(std::string className, Extra more = {});
    SharedState(const SharedState&) = delete;
    SharedState& operator=(const SharedState&) = delete;

    // A field that holds no scene references. first: a value convertible to T, Fresh, or Blank (T{}, the default);
    // writer: a function from const T& to Json, or NotDumped (default: dump::Default). Returns the field.
    template <class T, class F = BlankValue, class W = Json (*)(const T&)>
    T& Value(const char* name, F&& first = {}, W&& writer = &dump::Default<T>) {
        static_assert(!RefersToScene<T>::value, "this field can refer to scene objects: declare it with SceneRef");
        return Add<false, T>(name, std::forward<F>(first), std::forward<W>(writer));
    }
    // A field that refers to scene objects: when a scene unloads they are dropped (DropSceneRefs).
    template <class T, class F = BlankValue, class W = Json (*)(const T&)>
    T& SceneRef(const char* name, F&& first = {}, W&& writer = &dump::Default<T>) {
        static_assert(RefersToScene<T>::value, "this field refers to no scene object: declare it with Value");
        return Add<true, T>(name, std::forward<F>(first), std::forward<W>(writer));
    }

    // Every field back to its first value (done for every new engine).
    void Reset();
    // Every field's references into the scene dropped (done whenever a scene unloads).
    void ForgetScene();
    // The class's part of the state dump.
    void Write(Json& out) const;

    const std::string& className() const { return className_; }

private:
    struct Entry {
        std::string name;
        std::shared_ptr<void> storage;  // the field itself
        std::function<void()> reset;
        std::function<void()> forgetScene;  // empty for plain values
        std::function<Json()> dump;         // empty when not dumped
    };

    template <class T, class F>
    static std::function<T()> First(F&& first) {
        if constexpr (std::is_same_v<std::decay_t<F>, FreshObject>) {
            return [] { return std::make_shared<typename T::element_type>(); };
        } else if constexpr (std::is_same_v<std::decay_t<F>, BlankValue>) {
            return [] { return T{}; };
        } else {
            return [value = T(std::forward<F>(first))] { return value; };
        }
    }

    template <bool kScene, class T, class F, class W>
    T& Add(const char* name, F&& first, W&& writer) {
        std::function<T()> make = First<T>(std::forward<F>(first));
        auto field = std::make_shared<T>(make());
        Entry e;
        e.name = name;
        e.storage = field;
        e.reset = [f = field.get(), make] { *f = make(); };
        if constexpr (kScene) e.forgetScene = [f = field.get()] { DropSceneRefs(*f); };
        if constexpr (!std::is_same_v<std::decay_t<W>, NotDumpedTag>) {
            e.dump = [f = field.get(), w = std::function<Json(const T&)>(std::forward<W>(writer))] { return w(*f); };
            Dumped();
        }
        entries_.push_back(std::move(e));
        return *field;
    }

    void Dumped();  // the class has something to dump: it is registered for the state dump

    std::string className_;
    Extra more_;
    bool inDump_ = false;
    std::vector<Entry> entries_;
};

}  // namespace carrom
