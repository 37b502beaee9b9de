/*
 * Holds a position, rotation and scale relative to a parent and derives the world values by
 * walking up the parent chain. For a transform with a parent, world values are computed on first
 * request and then kept; the setters turn a world value into the matching local one and call
 * MarkChanged. SetParent moves a transform between child lists and the world's root list, then has
 * World refresh which components are live.
 */
#include "engine/runtime/Transform.h"

#include <algorithm>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"

namespace engine {

PARK_REGISTER_COMPONENT(Transform);

// A set keptBelow_ means that this transform or one below it may hold a kept world value. The walk
// up stops at the first marked ancestor, because the ancestors of a marked transform are marked
// too.
void Transform::Keep(uint8_t what) const {
    kept_ |= what;
    for (const Transform* t = this; t && !t->keptBelow_; t = t->parent_) t->keptBelow_ = true;
}

// Goes down into marked children and skips unmarked branches, which hold nothing to forget. A kept
// value depends on the chain above it, so the values further down must go with this one's.
void Transform::ForgetKept() {
    kept_ = 0;
    keptBelow_ = false;
    for (Transform* c : children_)
        if (c->keptBelow_) c->ForgetKept();
}

Vector3 Transform::Position() const {
    if (!parent_) return localPosition_;
    if (!(kept_ & kKeptPosition)) {
        worldPosition_ = parent_->TransformPoint(localPosition_);
        Keep(kKeptPosition);
    }
    return worldPosition_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkChanged();
}

Quaternion Transform::Rotation() const {
    if (!parent_) return localRotation_;
    if (!(kept_ & kKeptRotation)) {
        worldRotation_ = parent_->Rotation() * localRotation_;
        Keep(kKeptRotation);
    }
    return worldRotation_;
}

// World rotation is parent * local, so the parent's part is undone from the left.
void Transform::SetRotation(Quaternion q) {
    q = q.Normalized();
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q;
    MarkChanged();
}

Vector3 Transform::LossyScale() const {
    if (!parent_) return localScale_;
    if (!(kept_ & kKeptScale)) {
        worldScale_ = Vector3::Scale(parent_->LossyScale(), localScale_);
        Keep(kKeptScale);
    }
    return worldScale_;
}

// Scale, rotation and offset apply in that order, then the parent's. With scale 2, no rotation and
// position (5,0,0), the local point (1,0,0) becomes (7,0,0) in the parent's space.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root downwards: 7 - 5 = 2, then 2 / 2 = 1. An axis with scale
// zero has no inverse and yields 0 rather than infinity.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 d = localRotation_.Inverse() * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

void Transform::Translate(Vector3 delta, Space space) {
    if (space == Space::Self) delta = Rotation() * delta;
    SetPosition(Position() + delta);
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
    Quaternion r = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    Quaternion r = Quaternion::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 dir = worldPoint - Position();
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // Read before the links change: afterwards the same calls would answer for the new parent.
    Vector3 wp = Position();
    Quaternion wr = Rotation();
    Vector3 ws = LossyScale();
    World& world = GetWorld();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        auto& roots = world.roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &GetGameObject()), roots.end());
    }
    ForgetWorldPose();
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else if (!GetGameObject().IsTemplate())
        world.roots_.push_back(&GetGameObject());
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        // World scale 2 under a parent of scale 4 gives a local scale of 0.5.
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    MarkChanged();
    world.RefreshSubtree(GetGameObject());
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Takes the first child with a matching name at each level and does not go back to try a namesake.
// An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->GetGameObject().Name() == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

}  // namespace engine
