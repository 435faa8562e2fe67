// Disc contact with the board: friction, and the drop into a hole along the disc's whole path.
#include "scene/DiscContact.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DiscFriction.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "scene/SceneConstants.h"

namespace carrom::scene {

namespace {
// Nearest point to c on the segment a-b, in the board plane.
float SegmentDistance(const Vector3& a, const Vector3& b, const Vector3& c) {
    float mx = b.x - a.x, mz = b.z - a.z;
    float mm = mx * mx + mz * mz;
    float t = mm > 0 ? std::clamp(((c.x - a.x) * mx + (c.z - a.z) * mz) / mm, 0.0f, 1.0f) : 0.0f;
    return std::hypot(a.x + mx * t - c.x, a.z + mz * t - c.z);
}
}  // namespace

int DiscContact::HoleOnPath(const Vector3& from, const Vector3& to) const {
    // Every disc asks this every sub-step, nearly always far from every hole: a hole outside the path's box
    // widened by the hole's radius (and a little, for rounding) cannot be on it.
    const float reach = holeRadius + 1e-3f;
    const float loX = std::min(from.x, to.x) - reach, hiX = std::max(from.x, to.x) + reach;
    const float loZ = std::min(from.z, to.z) - reach, hiZ = std::max(from.z, to.z) + reach;
    for (size_t i = 0; i < holes.size(); ++i) {
        const Vector3& h = holes[i];
        if (h.x < loX || h.x > hiX || h.z < loZ || h.z > hiZ) continue;
        if (SegmentDistance(from, to, h) < holeRadius) return static_cast<int>(i);
    }
    return -1;
}

float DiscContact::HoleDistance(const Vector3& p) const {
    const Vector3& h = holes[static_cast<size_t>(hole_)];
    return std::hypot(p.x - h.x, p.z - h.z);
}

void DiscContact::Land() {
    LeaveOthersInHole();
    state_ = State::OnBoard;
    hole_ = -1;
    fallSpeed_ = 0;
    if (collider_) collider_->bounciness = bounciness_;
}

// Its centre is over the hole's rim: it tips in, and its edge meets the pocket's lip below the rail's cushion,
// which throws nothing back.
void DiscContact::StartDrop(int hole) {
    state_ = State::Dropping;
    hole_ = hole;
    fallSpeed_ = 0;
    if (collider_) collider_->bounciness = kHoleLipBounciness;
}

// Once it has sunk into a hole the disc cannot leave it sideways: the hole's wall stops it, however fast it came.
// A disc that sank with its centre near the rim slides in off the rim at a walking pace, not at once.
void DiscContact::KeepInsideHole(Vector3& p, float dt) {
    const Vector3& h = holes[static_cast<size_t>(hole_)];
    Vector3 d(p.x - h.x, 0, p.z - h.z);
    float room = std::max(0.0f, holeRadius - radius);
    float distance = d.magnitude();
    auto* rb = gameObject->GetComponent<Rigidbody>();
    Vector3 v = rb->velocity();
    Vector3 flat(v.x, 0, v.z);
    if (distance > room) {
        Vector3 n = d / distance;
        float to = std::min(std::max(room, distance - kHoleSlideSpeed * dt), holeRadius - 0.01f);
        p = Vector3(h.x + n.x * to, p.y, h.z + n.z * to);
        float out = Vector3::Dot(flat, n);
        if (out > 0) flat -= n * out;  // the wall takes the outward part
    }
    flat *= std::exp(-kHoleWallDrag * dt);
    rb->SetVelocity(Vector3(flat.x, v.y, flat.z));
}

void DiscContact::Advance(float dt) {
    Vector3 p = transform().position();
    if (state_ == State::OnBoard) {
        int hole = HoleOnPath(last_, p);
        if (hole < 0) {
            last_ = p;
            return;
        }
        StartDrop(hole);
    }
    // It falls freely from where its centre crossed the rim.
    fallSpeed_ += kGravity * dt;
    p.y -= fallSpeed_ * dt;
    if (state_ == State::Dropping && HoleDistance(p) >= holeRadius) {
        // Across the hole before it sank: it rides out onto the board.
        p.y = restY;
        Land();
    } else if (state_ == State::Dropping && restY - p.y >= kRattleDepth) {
        Sink();
    }
    if (state_ == State::Sunk) {
        if (p.y <= netY) {
            p.y = netY;
            fallSpeed_ = 0;
        }
        KeepInsideHole(p, dt);
    }
    transform().SetPosition(p);
    last_ = p;
}

// Discs sunk in one hole lie side by side or on one another in its net. They no longer push each other: a disc
// sinking onto one already in the net would otherwise meet it deep inside its footprint, and the solver would
// throw the two apart across the hole.
void DiscContact::Sink() {
    state_ = State::Sunk;
    if (!collider_) return;
    for (const auto& go : gameObject->scene->objects()) {
        auto* other = go->GetComponent<DiscContact>();
        if (!other || other == this || other->state_ != State::Sunk || other->hole_ != hole_ || !other->collider_) continue;
        Physics::IgnoreCollision(collider_, other->collider_, true);
        besides_.push_back(other->collider_);
        other->besides_.push_back(collider_);
    }
}

void DiscContact::LeaveOthersInHole() {
    for (Collider* c : besides_) {
        Physics::IgnoreCollision(collider_, c, false);
        if (auto* other = c->gameObject->GetComponent<DiscContact>()) {
            auto& list = other->besides_;
            list.erase(std::remove(list.begin(), list.end(), collider_), list.end());
        }
    }
    besides_.clear();
}

void DiscContact::Start() {
    // A disc lies on the board at its rest height without touching it: the board's collider serves the pointer.
    if (board) Physics::IgnoreCollision(board, gameObject->GetComponent<Collider>(), true);
    collider_ = gameObject->GetComponent<Collider>();
    if (collider_) bounciness_ = collider_->bounciness;
    last_ = transform().position();
    Land();
}

void DiscContact::OnPhysicsSubstep(float dt) {
    substepped_ = true;
    Advance(dt);
}

void DiscContact::FixedUpdate() {
    auto* rb = gameObject->GetComponent<Rigidbody>();
    if (!rb) return;
    Vector3 p = transform().position();
    if (rb->isKinematic) {
        // Out of play, or held by the game: it starts afresh where the game puts it.
        Land();
        last_ = p;
        substepped_ = false;
        return;
    }
    // A body the plane solver does not move (a caught striker, which no longer collides) drops step by step.
    if (!substepped_ && state_ != State::OnBoard) Advance(Time::fixedDeltaTime);
    substepped_ = false;
    p = transform().position();
    // The game put it back on the board.
    if (state_ != State::OnBoard && p.y >= restY - 1e-4f && HoleDistance(p) >= holeRadius) Land();
    last_ = p;
    if (state_ != State::OnBoard) return;  // in the hole: its drop and the hole's wall do the rest
    if (int hole = HoleOnPath(p, p); hole >= 0) {
        StartDrop(hole);  // placed over a hole: it drops from here
        return;
    }
    if (std::fabs(p.y - restY) > 1e-4f) transform().SetPosition(Vector3(p.x, restY, p.z));

    // Coulomb friction shared between the slide and the spin, as for a flat disc on the board: both slow together
    // and stop together; a disc that only slides slows by mu*g, one that only spins by (4/3) mu*g/R.
    Vector3 v = rb->velocity();
    Vector3 flat(v.x, 0, v.z);
    float speed = flat.magnitude(), spin = rb->angularVelocity().y;
    if (speed == 0 && spin == 0) return;
    float slowed = speed, turned = spin;
    StepDiscFriction(slowed, turned, radius, kSlidingFriction * kGravity, Time::fixedDeltaTime);
    if (speed > 0) rb->SetVelocity(slowed == 0 ? Vector3::zero() : flat * (slowed / speed));
    if (turned != spin) rb->SetAngularVelocity(Vector3(0, turned, 0));
}

}  // namespace carrom::scene
