// Each kind of physics id is a type of its own: a body id cannot be passed
// where a collider or joint id is wanted, none is a bare number, and each is
// as small and as cheap as the number it wraps.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <unordered_set>

#include "engine/physics/PhysicsTypes.h"

using namespace engine;

static_assert(!std::is_convertible_v<BodyId, ColliderId>);
static_assert(!std::is_convertible_v<ColliderId, BodyId>);
static_assert(!std::is_convertible_v<BodyId, JointId>);
static_assert(!std::is_constructible_v<ColliderId, BodyId>);
static_assert(!std::is_convertible_v<uint64_t, BodyId>);
static_assert(!std::is_convertible_v<BodyId, uint64_t>);
static_assert(std::is_trivially_copyable_v<BodyId> && sizeof(BodyId) == sizeof(uint64_t));
static_assert(std::is_convertible_v<NoPhysicsId, BodyId> && std::is_convertible_v<NoPhysicsId, ColliderId>);

TEST(PhysicsIds, CompareAndHashAsTheirNumbers) {
    EXPECT_EQ(BodyId(kNoPhysicsId), BodyId(UINT64_MAX));
    EXPECT_NE(BodyId(3), kNoPhysicsId);
    EXPECT_LT(ColliderId(1), ColliderId(2));
    const std::unordered_set<JointId> joints{JointId(1), JointId(2), JointId(1)};
    EXPECT_EQ(joints.size(), 2u);
}
