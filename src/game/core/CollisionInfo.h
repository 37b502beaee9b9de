#pragma once
// What a solid contact tells the game: the other object's collider and the
// contact points in the order the physics reported them.
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class Collider;
}  // namespace engine

struct ContactPointInfo {
    engine::Vector3 point;   // world position
    engine::Vector3 normal;  // unit, pointing away from the other collider
};

struct CollisionInfo {
    engine::Ref<engine::Collider> collider;  // the other object's collider
    std::vector<ContactPointInfo> contacts;
};
