// A named object of the scene: tag, layer, active flag, transform and components.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

// Defines the scene's objects, each of which owns its transform by value and its components
// through unique_ptr. AddComponent creates a component and passes it to Attach, which links and
// registers it; the Get functions then find it by type. Searches go through components in the
// order they were added and descend through the transform's children.
class Scene;

class GameObject {
public:
    GameObject(Scene* scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // Keeps a pointer to this object, as each component does, which is why a GameObject can't be
    // copied.
    Transform transform{this};
    Scene* const scene;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        // The constructor of T runs before gameObject is set, so it must not call transform() or
        // start routines; Awake is the first hook for that.
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_) {
            // The cast also matches classes derived from T, so asking for a base type returns the
            // first component of that family.
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // This object's component, else the first one found depth-first among the children.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform.children()) {
            // Tests only the child's own flag, and an inactive child hides its whole branch. The
            // object the search starts from is searched even when it is inactive.
            if (!includeInactive && !child->gameObject->activeSelf()) continue;
            if (T* t = child->gameObject->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    // Appends to out without clearing it, this object's matches first and then each child's
    // branch.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (Transform* child : transform.children()) {
            if (!includeInactive && !child->gameObject->activeSelf()) continue;
            child->gameObject->GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    // Adding a component may reallocate this vector and break a loop over it; pointers to the
    // components themselves stay valid.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Scene-wide look-ups on the scene of the running engine.
    // By name (first active object in creation order) or by path "parent/child" from a root.
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    bool destroyed = false;

    // Counts changes of any object's activity or parent, so that each object can remember activeInHierarchy
    // (every hook of every frame asks it) until the next one.
    static inline std::uint64_t hierarchyChanges = 1;

private:
    void Attach(std::unique_ptr<Component> c);
    bool active_ = true;
    mutable std::uint64_t activeSeen_ = 0;  // the hierarchyChanges activeInHierarchy was last worked out at
    mutable bool activeRemembered_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
