// Each kind of physics id is a type of its own: a body id cannot be passed
// where a collider or joint id is wanted, none is a bare number, and each is
// as small and as cheap as the number it wraps. The same holds across every
// id kind the engine hands out (sound, navigation, drawing).
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <unordered_set>

#include "engine/audio/AudioIds.h"
#include "engine/nav/NavAgentParams.h"
#include "engine/physics/PhysicsTypes.h"
#include "render/DrawList.h"

using namespace engine;

static_assert(!std::is_convertible_v<BodyId, ColliderId>);
static_assert(!std::is_convertible_v<ColliderId, BodyId>);
static_assert(!std::is_convertible_v<BodyId, JointId>);
static_assert(!std::is_constructible_v<ColliderId, BodyId>);
static_assert(!std::is_convertible_v<uint64_t, BodyId>);
static_assert(!std::is_convertible_v<BodyId, uint64_t>);
static_assert(std::is_trivially_copyable_v<BodyId> && sizeof(BodyId) == sizeof(uint64_t));
static_assert(std::is_convertible_v<NoPhysicsId, BodyId> && std::is_convertible_v<NoPhysicsId, ColliderId>);

namespace {

// Neither of two id kinds converts to, or can be made from, the other.
template <class A, class B>
constexpr bool Apart() {
    return std::is_same_v<A, B> || (!std::is_convertible_v<A, B> && !std::is_constructible_v<B, A> &&
                                    !std::is_convertible_v<B, A> && !std::is_constructible_v<A, B>);
}
// An id kind is its number wrapped: no implicit way in or out, the same size,
// copied as the number is.
template <class Id>
constexpr bool Wrapped() {
    using Rep = typename Id::ValueType;
    return !std::is_convertible_v<Rep, Id> && !std::is_convertible_v<Id, Rep> &&
           std::is_trivially_copyable_v<Id> && sizeof(Id) == sizeof(Rep);
}
template <class... Ids>
struct IdKinds {
    // A is one of the kinds, once (no two kinds are one type), and apart
    // from each other kind.
    template <class A>
    static constexpr bool ApartFromAll() {
        return ((std::is_same_v<A, Ids> ? 1 : 0) + ...) == 1 && (Apart<A, Ids>() && ...);
    }
    static constexpr bool kAllApart = (ApartFromAll<Ids>() && ...);
    static constexpr bool kAllWrapped = (Wrapped<Ids>() && ...);
};
using EngineIds =
    IdKinds<BodyId, ColliderId, JointId, AudioClipId, AudioVoiceId, NavAgentId, MeshHandle, SpriteHandle>;
static_assert(EngineIds::kAllApart);
static_assert(EngineIds::kAllWrapped);
// The two that share an int, and the two drawing handles, spelled out.
static_assert(!std::is_convertible_v<AudioClipId, AudioVoiceId> &&
              !std::is_convertible_v<AudioVoiceId, AudioClipId>);
static_assert(!std::is_convertible_v<NavAgentId, AudioVoiceId> && !std::is_convertible_v<int, NavAgentId>);
static_assert(!std::is_convertible_v<MeshHandle, SpriteHandle> &&
              !std::is_convertible_v<uint32_t, MeshHandle>);

}  // namespace

TEST(PhysicsIds, CompareAndHashAsTheirNumbers) {
    EXPECT_EQ(BodyId(kNoPhysicsId), BodyId(UINT64_MAX));
    EXPECT_NE(BodyId(3), kNoPhysicsId);
    EXPECT_LT(ColliderId(1), ColliderId(2));
    const std::unordered_set<JointId> joints{JointId(1), JointId(2), JointId(1)};
    EXPECT_EQ(joints.size(), 2u);
}
