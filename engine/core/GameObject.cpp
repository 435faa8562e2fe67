// GameObject, Component and scene-wide look-ups.
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Implements the ownership and lifetime of objects and their components. Attach hands a component
// to its object and registers it with the scene; the component's destructor undoes this by
// stopping its routines and unregistering. The scene must therefore outlive its objects. Static
// look-ups use the running engine's scene, so they need a current Engine.
GameObject::GameObject(Scene* s, std::string n) : name(std::move(n)), scene(s) {}

GameObject::~GameObject() {
    // Components go first (they may still look at the transform), then the hierarchy links.
    for (auto& c : components_) c->OnDestroy();
    // The physics world forgets a collider or a body by its type, which the component's own destructor (where it
    // is unregistered) no longer has: it is told while each is still what it is.
    for (auto& c : components_) scene->physics().OnComponentRemoved(c.get());
    components_.clear();
    for (Transform* child : std::vector<Transform*>(transform.children())) child->parent_ = nullptr;
    ++hierarchyChanges;
    transform.DetachFromParent();
}

bool GameObject::activeInHierarchy() const {
    if (activeSeen_ == hierarchyChanges) return activeRemembered_;
    bool active = true;
    for (const Transform* t = &transform; t && active; t = t->parent()) active = t->gameObject->active_;
    activeSeen_ = hierarchyChanges;
    activeRemembered_ = active;
    return active;
}

static void StopRoutinesBelow(GameObject* go) {
    for (auto& c : go->components()) c->StopAllCoroutines();
    for (Transform* child : go->transform.children()) StopRoutinesBelow(child->gameObject);
}

void GameObject::SetActive(bool value) {
    if (active_ == value) return;
    active_ = value;
    ++hierarchyChanges;
    // Deactivating an object ends the routines of its components and of its children's.
    if (!value) StopRoutinesBelow(this);
    transform.Touch();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // Set before Register so that the component is already linked to its object when the scene
    // receives it.
    c->gameObject = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    scene->Register(raw);
}

GameObject* GameObject::Find(const std::string& nameOrPath) { return Engine::current->scene().Find(nameOrPath); }
GameObject* GameObject::FindWithTag(const std::string& t) { return Engine::current->scene().FindWithTag(t); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
    return Engine::current->scene().FindAllWithTag(t);
}

Component::~Component() {
    // A component that was never attached has no scene to leave. For the others, stopping the
    // routines here keeps them from resuming with a destroyed owner.
    if (gameObject) {
        gameObject->scene->routines().StopAll(this);
        gameObject->scene->Unregister(this);
    }
}

Transform& Component::transform() const { return gameObject->transform; }

bool Component::isActiveAndEnabled() const { return enabled && gameObject && gameObject->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine routine) {
    return gameObject->scene->routines().Start(this, std::move(routine));
}
void Component::StopCoroutine(RoutineHandle handle) { gameObject->scene->routines().Stop(handle); }
void Component::StopAllCoroutines() { gameObject->scene->routines().StopAll(this); }

}  // namespace engine
