#pragma once
// Position, rotation and scale of a game object relative to its parent.
// Y is up, X right, Z forward. Euler angles are degrees, applied Z, then X,
// then Y, and read back each in [0, 360): reading converts the stored
// quaternion, so a read after a write may give an equivalent triple.
//
// World queries are kept: the world position, rotation and scale of a
// transform are worked out when first asked for, exactly as the parent chain
// gives them, and kept until its own or a parent's local pose changes. A
// park whose scenery stands still then reads its world poses for nothing.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
    PARK_COMPONENT(Transform, Component)

public:
    // World space
    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 LossyScale() const;

    // Local space
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        MarkChanged();
    }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.Normalized();
        MarkChanged();
    }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        MarkChanged();
    }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::Up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up()) {
        LookAt(target.Position(), worldUp);
    }

    // Hierarchy
    Transform* Parent() const { return parent_; }
    // worldPositionStays: keep the world pose (true) or the local values (false).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_[static_cast<size_t>(index)]; }
    const std::vector<Transform*>& Children() const { return children_; }
    int GetSiblingIndex() const;
    // Direct child by name, or a path "a/b/c" below this transform.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    Transform* Root();

    // Set whenever the local pose changes; systems clear it when they have synced.
    bool hasChanged = true;
    // Rises every time the local pose (or the parent) changes; stamps of all
    // transforms come from one counter, so the largest stamp along a chain
    // of parents tells a system whether a world pose may have moved since it
    // last looked, without computing it.
    uint64_t ChangeStamp() const { return changeStamp_; }

private:
    void MarkChanged() {
        hasChanged = true;
        changeStamp_ = ++changeClock_;
        ForgetWorldPose();
    }
    // Drops the kept world poses of this transform and everything below it.
    void ForgetWorldPose() {
        if (keptBelow_) ForgetKept();
    }
    void ForgetKept();
    // Records that a world pose of this transform is kept (one of kKept...).
    void Keep(uint8_t what) const;
    static inline uint64_t changeClock_ = 0;
    uint64_t changeStamp_ = ++changeClock_;
    friend class World;
    friend class GameObject;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // The kept world poses (valid where `kept_` says so). keptBelow_: this
    // transform or one below it keeps something; it is set on every parent of
    // a transform that keeps something, so a change need only walk down where
    // something is kept.
    static constexpr uint8_t kKeptPosition = 1, kKeptRotation = 2, kKeptScale = 4;
    mutable uint8_t kept_ = 0;
    mutable bool keptBelow_ = false;
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
};

}  // namespace engine
