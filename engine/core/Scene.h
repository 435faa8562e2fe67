// The loaded scene: every object in creation order, look-ups, the physics world, the routines, and the hooks
// the frame loop runs over the components in execution order.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scheduler.h"

namespace engine {

class PhysicsWorld;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // Marks the object and its children for destruction at the end of the frame.
    void Destroy(GameObject* object);

    // First active object with this name, or the object at this path of names ("geeties/arrow").
    GameObject* Find(const std::string& nameOrPath) const;
    // The same, inactive objects included.
    GameObject* FindAny(const std::string& nameOrPath) const;
    GameObject* FindWithTag(const std::string& tag) const;
    // Active objects with the tag, in creation order.
    std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    PhysicsWorld& physics() { return *physics_; }
    Scheduler& routines() { return routines_; }

    // Frame-loop hooks.
    void RunAwake();
    void RunStart();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void FlushDestroyed();

    // Bookkeeping called by GameObject.
    void Register(Component* c);
    void Unregister(Component* c);

private:
    std::vector<Component*>& Ordered();     // components with per-frame work
    std::vector<Component*>& AllOrdered();  // every component
    std::vector<Component*>& Unstarted();   // those still to wake or start, in the same order
    template <class Fn>
    void ForEachActive(Fn fn);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> ordered_;
    std::vector<Component*> snapshot_;
    bool orderDirty_ = true;
    std::vector<Component*> allOrdered_;
    bool allOrderDirty_ = true;
    std::vector<Component*> unstarted_;
    bool unstartedDirty_ = true;
    // What the last start-up pass left: the hierarchy it saw, and the components still to start that lie in
    // active objects (disabled ones).
    std::vector<Component*> activeWaiting_;
    std::uint64_t startHierarchy_ = 0;
    std::uint64_t nextIndex_ = 1;
    bool pendingDestroy_ = false;
    std::unique_ptr<PhysicsWorld> physics_;
    Scheduler routines_;
};

}  // namespace engine
