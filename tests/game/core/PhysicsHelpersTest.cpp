/*
 * Checks the helpers that push, stop and freeze a hierarchy of rigid bodies, and those that read
 * the name, tag and first contact of a collider or contact record. Each test builds its own World,
 * so no body carries over to the next. The two body tests chain balls from Ball under one another
 * and step the world once before they call a helper. Velocities are compared exactly, which works
 * only while nothing but the helper moves a ball.
 */
#include <gtest/gtest.h>

#include "core/CollisionInfo.h"
#include "core/ExtensionMethods.h"
#include "core/TorvMethods.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {
// A weightless 1 kg ball at x, under parent.
Rigidbody& Ball(World& world, const char* name, float x, Transform* parent = nullptr) {
    GameObject& go = world.CreateGameObject(name, parent);
    go.GetTransform().SetPosition({x, 0, 0});
    auto& body = go.AddComponent<Rigidbody>();
    // With gravity on, the world step before the checks could give a ball a falling speed and
    // break the exact comparisons.
    body.useGravity = false;
    // Neighbouring balls stand 2 apart, so this radius leaves a gap of 1.5 and no contact disturbs
    // a velocity.
    go.AddComponent<SphereCollider>().radius = 0.25f;
    return body;
}
}  // namespace

TEST(PhysicsHelpers, RagDollForceHitsOnlyBodiesOfActiveChildren) {
    World world;
    Rigidbody& root = Ball(world, "Figure", 0);
    Rigidbody& arm = Ball(world, "Arm", 2, &root.GetTransform());
    Rigidbody& hand = Ball(world, "Hand", 4, &arm.GetTransform());
    Rigidbody& leg = Ball(world, "Leg", -2, &root.GetTransform());
    Rigidbody& foot = Ball(world, "Foot", -4, &leg.GetTransform());
    // Switching off the leg takes the foot out as well, though the foot's own flag is untouched: a
    // body counts only if its parents are active too.
    leg.GetGameObject().SetActive(false);
    world.Step();

    // The list includes the starting transform's own body and runs from parent to child; the
    // comparison below depends on that order.
    std::vector<Rigidbody*> bodies = TorvMethods::GetRigidboidies(root.GetTransform());
    EXPECT_EQ(bodies, (std::vector<Rigidbody*>{&root, &arm, &hand}));

    // Equal ends give an exact impulse (newton-seconds on 1 kg: metres per second).
    ExtensionMethods::RagDollForce(root.GetTransform(), {1, 2, 3}, {1, 2, 3});
    for (Rigidbody* b : bodies) EXPECT_EQ(b->Velocity(), Vector3(1, 2, 3)) << b->Name();
    EXPECT_EQ(leg.Velocity(), Vector3());
    EXPECT_EQ(foot.Velocity(), Vector3());

    // Each axis is drawn within its own range.
    ExtensionMethods::RagDollZeroVelocity(root.GetTransform());
    for (Rigidbody* b : bodies) EXPECT_EQ(b->Velocity(), Vector3()) << b->Name();
    // The hand is at rest, so its new velocity is the drawn impulse itself. It is the last link of
    // the chain, so the arm above it must stay still.
    ExtensionMethods::RagDollForce(hand.GetTransform(), {-1, 5, 0}, {1, 6, 0});
    Vector3 v = hand.Velocity();
    EXPECT_TRUE(v.x >= -1 && v.x <= 1 && v.y >= 5 && v.y <= 6 && v.z == 0) << v.x << " " << v.y << " " << v.z;
    EXPECT_EQ(arm.Velocity(), Vector3());

    hand.SetAngularVelocity({0, 3, 0});
    ExtensionMethods::ZeroAngularVelocity(hand);
    ExtensionMethods::ZeroVelocity(hand);
    EXPECT_EQ(hand.AngularVelocity(), Vector3());
    EXPECT_EQ(hand.Velocity(), Vector3());
}

TEST(PhysicsHelpers, KinematicOnOffTogglesBodiesAndAllButThePlayersColliders) {
    World world;
    Rigidbody& seat = Ball(world, "Seat", 0);
    Rigidbody& rider = Ball(world, "Rider", 2, &seat.GetTransform());
    // The rider starts kinematic and the seat does not, so one call shows that each body's flag is
    // flipped rather than set to a common value.
    rider.isKinematic = true;
    GameObject& keeper = world.CreateGameObject("Keeper", &seat.GetTransform());
    keeper.SetTag("Player");
    auto& keeperBox = keeper.AddComponent<BoxCollider>();
    auto* seatCollider = seat.GetComponent<Collider>();
    auto* riderCollider = rider.GetComponent<Collider>();
    world.Step();

    ExtensionMethods::KinematicOnOff(seat.GetTransform());
    EXPECT_TRUE(seat.isKinematic);
    EXPECT_FALSE(rider.isKinematic);
    EXPECT_FALSE(seatCollider->IsEnabled());
    EXPECT_FALSE(riderCollider->IsEnabled());
    EXPECT_TRUE(keeperBox.IsEnabled());

    // The flags flip back, but the colliders switched off by the first call stay off.
    ExtensionMethods::KinematicOnOff(seat.GetTransform(), false);
    EXPECT_FALSE(seat.isKinematic);
    EXPECT_TRUE(rider.isKinematic);
    EXPECT_FALSE(seatCollider->IsEnabled());
    EXPECT_TRUE(keeperBox.IsEnabled());
}

TEST(PhysicsHelpers, NameAndTagTestsOnTriggerAndSolidContacts) {
    World world;
    GameObject& zone = world.CreateGameObject("OperationBuild");
    zone.SetTag("Zone");
    auto& box = zone.AddComponent<BoxCollider>();
    // Of the two contacts only the first may count, and FirstContact returns its second vector,
    // (0, 0, -1).
    CollisionInfo hit{&box, {{{0, 1, 0}, {0, 0, -1}}, {{1, 1, 0}, {1, 0, 0}}}};
    // A record with no collider and no contacts: its name is empty, it matches no tag, not even
    // Untagged, and its first contact is the zero vector.
    CollisionInfo gone{};

    EXPECT_EQ(ExtensionMethods::GetName(box), "OperationBuild");
    EXPECT_EQ(ExtensionMethods::GetTag(hit), "Zone");
    EXPECT_TRUE(ExtensionMethods::IsWithName(hit, "OperationBuild"));
    EXPECT_TRUE(ExtensionMethods::IsWithTag(box, "Zone"));
    EXPECT_FALSE(ExtensionMethods::IsWithTag(box, "Player"));
    EXPECT_EQ(ExtensionMethods::FirstContact(hit), Vector3(0, 0, -1));
    EXPECT_EQ(ExtensionMethods::GetName(gone), "");
    EXPECT_FALSE(ExtensionMethods::IsWithTag(gone, "Untagged"));
    EXPECT_EQ(ExtensionMethods::FirstContact(gone), Vector3());

    // The prefix must match from the first letter and in the same case. An empty prefix fits, and
    // one longer than the name does not.
    struct Case {
        const char* prefix;
        bool starts;
    } cases[] = {{"Operation", true},  {"", true},       {"OperationBuild", true},
                 {"operation", false}, {"Build", false}, {"OperationBuildX", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ExtensionMethods::IsNameStartWith(box, c.prefix), c.starts) << c.prefix;
        EXPECT_EQ(ExtensionMethods::IsNameStartWith(hit, c.prefix), c.starts) << c.prefix;
    }
}
