// Base of everything attached to a GameObject: lifecycle hooks the frame loop calls, and routines.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
struct Collision;

class Component {
public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject = nullptr;
    Transform& transform() const;
    bool enabled = true;
    // Lower runs first in every hook; equal values run in creation order. The scene sets it.
    int executionOrder = 0;

    // True when enabled and the object is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    // After every sub-step of the plane solver that moves this object's body (dt: the sub-step's length), for motion
    // the game adds on top of the solver's, such as a drop through an opening in the plane. The position is the
    // sub-step's; the rotation is brought up to date only at the end of the step.
    virtual void OnPhysicsSubstep(float /*dt*/) {}
    virtual void OnDestroy() {}

    // Starts a routine owned by this component; it runs at once until its first wait.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Engine bookkeeping.
    bool awoken = false;
    bool started = false;
    std::uint64_t creationIndex = 0;
    // Whether the frame loop calls FixedUpdate, Update and LateUpdate: components with nothing to do per frame say
    // false. Awake, Start and collision events reach every component.
    virtual bool WantsUpdates() const { return true; }
};

}  // namespace engine
