// Transform hierarchy math.
#include "engine/core/Transform.h"

#include <algorithm>
#include <sstream>

#include "engine/core/GameObject.h"

namespace engine {

// Raises the version of the whole subtree, because a child's world pose is computed through its
// ancestors and shifts even when its own local values do not.
void Transform::Touch() {
    ++version_;
    for (Transform* c : children_) c->Touch();
}

void Transform::SetLocalPosition(const Vector3& p) { localPosition_ = p; Touch(); }
void Transform::SetLocalRotation(const Quaternion& q) { localRotation_ = q.normalized(); Touch(); }
void Transform::SetLocalScale(const Vector3& s) { localScale_ = s; Touch(); }

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// Multiplies scales axis by axis up the chain and ignores rotation, so under a rotated, unevenly
// scaled parent it only approximates the true world scale.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Turning (2,0,0) by 180 degrees about a vertical axis through (1,0,0) moves it to the origin;
    // the next line then turns the orientation by the same q.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    SetRotation(Quaternion::LookRotation(worldPoint - position(), up));
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order: ancestors first, then translation, rotation and scale.
// With no parent or rotation, position x 1 and scale 2, world x 5 gives (5 - 1) / 2 = 2. An axis
// of zero scale yields 0 instead of a division by zero.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 q = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    auto inv = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
    return Vector3::Scale(q, Vector3(inv(localScale_.x), inv(localScale_.y), inv(localScale_.z)));
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    ++GameObject::hierarchyChanges;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The world pose must be read before the parent link changes, since both getters go through
    // parent_.
    Vector3 p = position();
    Quaternion r = rotation();
    DetachFromParent();
    parent_ = newParent;
    // DetachFromParent returns early for a root, so this count is what invalidates the remembered
    // activeInHierarchy when a root gains a parent.
    ++GameObject::hierarchyChanges;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(r);
    } else {
        Touch();
    }
}

// Each name is matched against direct children only, taking the first match without backtracking;
// an empty path returns this transform.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->gameObject->name == part) { next = c; break; }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

std::string Transform::Path() const {
    return parent_ ? parent_->Path() + "/" + gameObject->name : gameObject->name;
}

}  // namespace engine
