#pragma once
// The plain data the physics components share with the physics world
// (physics/PhysicsWorld.h, private to the engine): the ids of what the world
// holds, poses, and the descriptions of a collider and a body that a
// component hands over and keeps, to tell later what changed.
//
// Units: world units (metres), seconds, kilograms; angles in degrees.
#include <cstdint>

#include "engine/runtime/Math.h"
#include "engine/runtime/StrongId.h"

namespace engine {

// Bodies, colliders and joints are named by ids that carry their slot and
// the slot's generation (which goes up when what was in the slot is
// destroyed). An id kept past its object's destruction is stale for good:
// IsBody, IsCollider and IsJoint read false for it, every other call treats it
// as a programming fault (std::logic_error), and it never reaches whatever is
// made in that slot later. Each kind is a type of its own: a body id is not
// a collider id.
using BodyId = StrongId<struct BodyIdTag, uint64_t>;
using ColliderId = StrongId<struct ColliderIdTag, uint64_t>;
using JointId = StrongId<struct JointIdTag, uint64_t>;
// "None" for an id of any of the three kinds.
struct NoPhysicsId {
    static constexpr uint64_t kValue = UINT64_MAX;
    template <class Tag>
    constexpr operator StrongId<Tag, uint64_t>() const {  // NOLINT: none converts to every kind
        return StrongId<Tag, uint64_t>(kValue);
    }
};
inline constexpr NoPhysicsId kNoPhysicsId{};

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Cylinder };

struct PhysicsPose {
    Vector3 position;
    Quaternion rotation;
};

// Geometry and flags of one collider, in the frame of whatever carries it
// (sizes already include any object scale).
struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    Vector3 center;         // offset in the carrier's frame
    Vector3 size{1, 1, 1};  // box: full extents
    float radius = 0.5f;    // sphere, capsule and cylinder
    float height = 2.0f;    // capsule and cylinder: end to end (capsule caps included)
    int direction = 1;      // capsule and cylinder axis: 0 = X, 1 = Y, 2 = Z
    bool isTrigger = false;
    bool enabled = true;
    // Surface of a solid collider; two touching surfaces multiply their
    // values. A body with several solid colliders uses its first one's.
    float friction = 0.6f;
    float bounciness = 0.0f;
    void* userData = nullptr;  // handed back in trigger events
};

struct BodyDesc {
    PhysicsPose pose;
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;  // linear: velocity loses drag * dt of itself per step
    float angularDrag = 0.05f;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    // Sweeps fast motion so that small, quick bodies cannot pass through thin
    // solids in one step; costs a convex sweep per fast body per step.
    bool continuousCollision = false;
};

}  // namespace engine
