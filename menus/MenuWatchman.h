// Watches for open menus: every frame it collects the active objects tagged "menu"; menu_active tells whether any
// is open and goes back to false when none is.
#pragma once
#include "core/Common.h"

namespace carrom {

class MenuWatchman : public Component {
public:
    static inline bool menu_active = false;
    static inline std::vector<GameObject*> menus;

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
