// Watches for open menus: every frame it collects the active objects tagged "menu"; menu_active tells whether any
// is open and goes back to false when none is.
#pragma once
#include "core/Common.h"
#include "core/SharedState.h"

namespace carrom {

class MenuWatchman : public Component {
public:
    // Class-wide: field, first value, scene references (core/SharedState.h).
    static SharedState& Shared() {
        static SharedState s("MenuWatchman");
        return s;
    }
    static inline auto& menu_active = Shared().Value<bool>("menu_active");
    static inline auto& menus = Shared().SceneRef<std::vector<GameObject*>>("menus", Blank, NotDumped);

    void Start() override {
        menu_active = false;
        menus.clear();
    }
    void Update() override {
        menus = GameObject::FindGameObjectsWithTag("menu");  // active objects only
        menu_active = false;
        for (GameObject* m : menus) menu_active = menu_active || m->activeInHierarchy();
    }
};

// A hit-test filter for an interface element: it takes a pointer hit only while its object is active in the scene.
class IgnoreUiRaycastWhenInactive : public Component {
public:
    bool IsRaycastLocationValid() const { return gameObject->activeInHierarchy(); }
    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
