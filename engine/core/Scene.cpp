// Scene objects, look-ups and the ordered component hooks.
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Owns the objects in creation order and keeps raw pointers to their components in two sorted
// lists, one for components that want per-frame work and one for all of them. Register and
// Unregister mark both lists dirty, and the next hook that needs one rebuilds it. The hooks walk
// snapshot_, a single shared copy, so one hook must not be run from inside another. Destroy only
// marks objects, which the per-frame hooks then skip; FlushDestroyed frees them later and must run
// outside those walks.
Scene::Scene() : physics_(std::make_unique<PhysicsWorld>(this)) {}

Scene::~Scene() {
    // Routine frames go first, because their locals may still refer to objects and components.
    routines_.StopEverything();
    // Children before parents keeps each destructor's hierarchy work trivial.
    while (!objects_.empty()) objects_.pop_back();
    // Physics goes after the objects, since Unregister still calls into it while components are
    // being removed.
    physics_.reset();
}

GameObject* Scene::CreateObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, name));
    GameObject* go = objects_.back().get();
    // Passing false keeps the local pose, so the new object sits relative to its parent.
    if (parent) go->transform.SetParent(parent, false);
    return go;
}

static void MarkDestroyed(GameObject* go) {
    go->destroyed = true;
    for (Transform* c : go->transform.children()) MarkDestroyed(c->gameObject);
}

// A null or already marked object is ignored. The memory stays valid until FlushDestroyed, so a
// component can destroy its own object from within a hook.
void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyed) return;
    MarkDestroyed(object);
    for (auto& c : object->components()) c->StopAllCoroutines();
    pendingDestroy_ = true;
}

void Scene::FlushDestroyed() {
    if (!pendingDestroy_) return;
    // Cleared before the walk, so a Destroy call made by a destructor asks for another flush.
    pendingDestroy_ = false;
    // Destroy deepest first so that parents outlive their children.
    for (auto it = objects_.rbegin(); it != objects_.rend();) {
        if ((*it)->destroyed) {
            // next(it).base() is the forward iterator to the same element. With A, B, C and B
            // erased, erase returns C, and a reverse iterator built from C points at A, the next
            // one to visit.
            it = decltype(it)(objects_.erase(std::next(it).base()));
        } else {
            ++it;
        }
    }
}

// Splits at the first slash: "a/b/c" looks for a root named a, then lets Transform::Find follow
// "b/c". A name without a slash matches at any depth.
static GameObject* FindByPath(const std::vector<std::unique_ptr<GameObject>>& objects, const std::string& path,
                              bool includeInactive) {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (auto& o : objects) {
        if (o->destroyed || o->name != head) continue;
        if (slash != std::string::npos && o->transform.parent()) continue;  // paths start at a root
        GameObject* found = o.get();
        if (!rest.empty()) {
            Transform* t = o->transform.Find(rest);
            found = t ? t->gameObject : nullptr;
        }
        // An inactive match does not end the search; a later object with the same name can still
        // be returned.
        if (found && (includeInactive || found->activeInHierarchy())) return found;
    }
    return nullptr;
}

GameObject* Scene::Find(const std::string& nameOrPath) const { return FindByPath(objects_, nameOrPath, false); }
GameObject* Scene::FindAny(const std::string& nameOrPath) const { return FindByPath(objects_, nameOrPath, true); }

GameObject* Scene::FindWithTag(const std::string& tag) const {
    for (auto& o : objects_) {
        if (!o->destroyed && o->tag == tag && o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_) {
        if (!o->destroyed && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    }
    return out;
}

void Scene::Register(Component* c) {
    c->creationIndex = nextIndex_++;
    components_.push_back(c);
    orderDirty_ = allOrderDirty_ = unstartedDirty_ = true;
    physics_->OnComponentAdded(c);
}

// Called from a component's destructor (the physics world has already been told, by its object's destructor).
void Scene::Unregister(Component* c) {
    // From the back: a scene is torn down newest object first.
    if (auto at = std::find(components_.rbegin(), components_.rend(), c); at != components_.rend())
        components_.erase(std::next(at).base());
    orderDirty_ = allOrderDirty_ = unstartedDirty_ = true;
}

// WantsUpdates and executionOrder are read only during a rebuild, so changing either has no effect
// here until a component is registered or unregistered.
std::vector<Component*>& Scene::Ordered() {
    if (orderDirty_) {
        ordered_.clear();
        for (Component* c : components_) {
            if (c->WantsUpdates()) ordered_.push_back(c);
        }
        std::stable_sort(ordered_.begin(), ordered_.end(), [](const Component* a, const Component* b) {
            if (a->executionOrder != b->executionOrder) return a->executionOrder < b->executionOrder;
            return a->creationIndex < b->creationIndex;
        });
        orderDirty_ = false;
    }
    return ordered_;
}

template <class Fn>
void Scene::ForEachActive(Fn fn) {
    // Hooks may add components (they join from the next hook on), never remove them: destruction is deferred
    // to the end of the frame. Walk a copy of the current order, reused to avoid allocating per frame.
    snapshot_ = Ordered();
    for (Component* c : snapshot_) {
        // Checked just before each call, because an earlier component in the same walk may have
        // destroyed or disabled this one.
        if (c->gameObject->destroyed || !c->isActiveAndEnabled()) continue;
        fn(c);
    }
}

// Every component wakes and starts, in execution order, whether or not it has per-frame work.
std::vector<Component*>& Scene::AllOrdered() {
    if (allOrderDirty_) {
        allOrdered_ = components_;
        std::stable_sort(allOrdered_.begin(), allOrdered_.end(), [](const Component* a, const Component* b) {
            if (a->executionOrder != b->executionOrder) return a->executionOrder < b->executionOrder;
            return a->creationIndex < b->creationIndex;
        });
        allOrderDirty_ = false;
    }
    return allOrdered_;
}

// A component that has woken and started has nothing more to do in the start-up passes: they walk only the rest,
// which at rest is a few inactive ones instead of every component of the scene.
std::vector<Component*>& Scene::Unstarted() {
    if (unstartedDirty_) {
        unstarted_.clear();
        for (Component* c : AllOrdered()) {
            if (!c->awoken || !c->started) unstarted_.push_back(c);
        }
        unstartedDirty_ = false;
    } else {
        std::erase_if(unstarted_, [](const Component* c) { return c->awoken && c->started; });
    }
    return unstarted_;
}

void Scene::RunAwake() {
    snapshot_ = Unstarted();
    for (Component* c : snapshot_) {
        if (!c->awoken && c->gameObject->activeInHierarchy()) {
            c->awoken = true;
            c->Awake();
        }
    }
}

void Scene::RunStart() {
    // Since the last pass no component was added and no object's activity or parent changed: the components of
    // inactive objects still cannot wake or start, and the others left (disabled ones) only once enabled.
    if (!unstartedDirty_ && startHierarchy_ == GameObject::hierarchyChanges &&
        std::none_of(activeWaiting_.begin(), activeWaiting_.end(), [](const Component* c) { return c->enabled; }))
        return;
    RunAwake();  // components added at run time wake before they start
    snapshot_ = Unstarted();
    for (Component* c : snapshot_) {
        if (c->started || c->gameObject->destroyed || !c->isActiveAndEnabled()) continue;
        c->started = true;
        c->Start();
    }
    activeWaiting_.clear();
    for (Component* c : Unstarted()) {
        if (c->gameObject->activeInHierarchy()) activeWaiting_.push_back(c);
    }
    startHierarchy_ = GameObject::hierarchyChanges;
}

void Scene::RunFixedUpdate() {
    ForEachActive([](Component* c) {
        // A component added during a frame gets no per-frame calls until RunStart has started it.
        if (c->started) c->FixedUpdate();
    });
}

void Scene::RunUpdate() {
    ForEachActive([](Component* c) {
        if (c->started) c->Update();
    });
}

void Scene::RunLateUpdate() {
    ForEachActive([](Component* c) {
        if (c->started) c->LateUpdate();
    });
}

}  // namespace engine
