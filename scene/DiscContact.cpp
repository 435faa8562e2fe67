// Disc contact with the board.
#include "scene/DiscContact.h"

#include <cmath>

#include "scene/SceneConstants.h"

namespace carrom::scene {

int DiscContact::HoleUnder(const Vector3& p) const {
    for (size_t i = 0; i < holes.size(); ++i) {
        float dx = p.x - holes[i].x, dz = p.z - holes[i].z;
        if (dx * dx + dz * dz < holeRadius * holeRadius) return static_cast<int>(i);
    }
    return -1;
}

// Once it has sunk into a hole the disc cannot leave it sideways: the hole's wall stops it, however fast it came.
void DiscContact::KeepInsideHole(const Vector3& p) {
    if (hole_ < 0) return;
    const Vector3& h = holes[static_cast<size_t>(hole_)];
    Vector3 d(p.x - h.x, 0, p.z - h.z);
    float room = std::max(0.0f, holeRadius - radius);
    if (d.magnitude() <= room) return;
    Vector3 n = d.normalized();
    transform().SetPosition(Vector3(h.x + n.x * room, p.y, h.z + n.z * room));
    auto* rb = gameObject->GetComponent<Rigidbody>();
    Vector3 v = rb->velocity();
    float out = Vector3::Dot(Vector3(v.x, 0, v.z), n);
    if (out > 0) v -= n * out;  // the wall takes the outward part
    rb->SetVelocity(Vector3(v.x * 0.5f, v.y, v.z * 0.5f));
}

void DiscContact::SetFalling(bool f) {
    falling_ = f;
    auto* rb = gameObject->GetComponent<Rigidbody>();
    if (f) rb->constraints &= ~RigidbodyConstraints::FreezePositionY;
    else rb->constraints |= RigidbodyConstraints::FreezePositionY;
}

void DiscContact::Start() {
    // A disc lies on the board at its rest height without touching it: the board's collider serves the pointer.
    if (board) Physics::IgnoreCollision(board, gameObject->GetComponent<Collider>(), true);
    SetFalling(false);
}

void DiscContact::FixedUpdate() {
    auto* rb = gameObject->GetComponent<Rigidbody>();
    if (!rb || rb->isKinematic) return;
    Vector3 p = transform().position();
    if (falling_) {
        // Back on the board: it rode out of the hole before it sank, or the game put it back.
        if (HoleUnder(p) < 0 && p.y >= restY - kRattleDepth) {
            SetFalling(false);
            transform().SetPosition(Vector3(p.x, restY, p.z));
            Vector3 v = rb->velocity();
            rb->SetVelocity(Vector3(v.x, 0, v.z));
        } else {
            if (p.y < restY - kRattleDepth) KeepInsideHole(p);
            return;  // in the hole: gravity and the hole's wall do the rest
        }
    } else if ((hole_ = HoleUnder(p)) >= 0) {
        SetFalling(true);
        return;
    }
    if (std::fabs(p.y - restY) > 1e-4f) transform().SetPosition(Vector3(p.x, restY, p.z));

    // Coulomb friction: a constant deceleration against the sliding direction, stopping at rest.
    Vector3 v = rb->velocity();
    Vector3 flat(v.x, 0, v.z);
    float speed = flat.magnitude();
    float dv = kSlidingFriction * kGravity * Time::fixedDeltaTime;
    if (speed > 0) rb->SetVelocity(speed <= dv ? Vector3::zero() : flat * ((speed - dv) / speed));
    Vector3 w = rb->angularVelocity();
    float spin = std::fabs(w.y), dw = kSpinFriction * Time::fixedDeltaTime;
    if (spin > 0) rb->SetAngularVelocity(Vector3(0, spin <= dw ? 0 : w.y - std::copysign(dw, w.y), 0));
}

}  // namespace carrom::scene
