#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

ColliderDesc Box(Vector3 size, bool trigger = false) {
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    d.size = size;
    d.isTrigger = trigger;
    return d;
}
ColliderDesc Sphere(float radius, bool trigger = false) {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.radius = radius;
    d.isTrigger = trigger;
    return d;
}
ColliderDesc Capsule(float radius, float height, int direction = 1) {
    ColliderDesc d;
    d.shape = ColliderShape::Capsule;
    d.radius = radius;
    d.height = height;
    d.direction = direction;
    return d;
}

BodyId FloatingBody(PhysicsWorld& w, Vector3 at, bool kinematic = false) {
    BodyDesc b;
    b.pose.position = at;
    b.useGravity = false;
    b.isKinematic = kinematic;
    return w.CreateBody(b);
}

struct Counts {
    int enter = 0, stay = 0, exit = 0;
};
Counts Tally(const PhysicsWorld& w) {
    Counts c;
    for (const TriggerEvent& e : w.TriggerEvents()) {
        if (e.kind == TriggerEventKind::Enter) ++c.enter;
        if (e.kind == TriggerEventKind::Stay) ++c.stay;
        if (e.kind == TriggerEventKind::Exit) ++c.exit;
    }
    return c;
}

void AddGround(PhysicsWorld& w) {
    PhysicsPose ground;
    ground.position = {0, -0.5f, 0};  // top face at y = 0
    w.CreateCollider(Box({40, 1, 40}), kNoPhysicsId, ground);
}

}  // namespace

// A collider crossing a trigger along X at 1 unit/s: every mover below has a
// half-width of 0.5 and every trigger a half-width of 1 on the axis of travel,
// so the overlap holds exactly while the mover's centre is in (-1.5, 1.5).
// Starting at -2.005 the overlap begins in step 26 and has ended in step 176.
TEST(PhysicsWorld, TriggerEventsFallInTheExactStep) {
    struct Case {
        const char* name;
        ColliderDesc mover;
        ColliderDesc zone;
        bool kinematic;
        bool zoneOnBody;  // a kinematic body carries the zone
    };
    ColliderDesc solidBox = Box({2, 2, 2});
    ColliderDesc moverTrigger = Sphere(0.5f, true);
    const Case cases[] = {
        {"sphere into box zone", Sphere(0.5f), Box({2, 2, 2}, true), false, false},
        {"box into box zone", Box({1, 1, 1}), Box({2, 2, 2}, true), false, false},
        {"capsule into box zone", Capsule(0.5f, 2.0f), Box({2, 2, 2}, true), false, false},
        {"sphere into sphere zone", Sphere(0.5f), Sphere(1.0f, true), false, false},
        {"capsule into sphere zone", Capsule(0.5f, 2.0f), Sphere(1.0f, true), false, false},
        {"kinematic box into box zone", Box({1, 1, 1}), Box({2, 2, 2}, true), true, false},
        {"trigger on the body over a solid", moverTrigger, solidBox, false, false},
        {"two triggers, both on bodies", moverTrigger, Box({2, 2, 2}, true), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        int zoneTag = 0, moverTag = 0;
        ColliderDesc zone = c.zone;
        zone.userData = &zoneTag;
        BodyId zoneBody = c.zoneOnBody ? FloatingBody(w, {}, true) : kNoPhysicsId;
        ColliderId zoneId = w.CreateCollider(zone, zoneBody);
        const float x0 = -2.005f;
        BodyId body = FloatingBody(w, {x0, 0, 0}, c.kinematic);
        ColliderDesc mover = c.mover;
        mover.userData = &moverTag;
        ColliderId moverId = w.CreateCollider(mover, body);
        if (!c.kinematic) w.SetVelocity(body, {1, 0, 0});

        std::vector<std::string> log;
        for (int step = 1; step <= 200; ++step) {
            if (c.kinematic) w.SetBodyPose(body, {{x0 + 0.02f * static_cast<float>(step), 0, 0}, {}});
            w.Step(kDt);
            const auto& events = w.TriggerEvents();
            if (step < 26 || step >= 176) {
                ASSERT_TRUE(events.empty() || (step == 176 && events.size() == 1)) << "step " << step;
            } else {
                ASSERT_EQ(events.size(), 1u) << "step " << step;
            }
            if (events.empty()) continue;
            const TriggerEvent& e = events[0];
            TriggerEventKind expected = step == 26    ? TriggerEventKind::Enter
                                        : step == 176 ? TriggerEventKind::Exit
                                                      : TriggerEventKind::Stay;
            ASSERT_EQ(e.kind, expected) << "step " << step;
            // The pair is reported with the lower collider id first.
            EXPECT_EQ(e.colliderA, std::min(zoneId, moverId));
            EXPECT_EQ(e.colliderB, std::max(zoneId, moverId));
            EXPECT_EQ(e.userDataA, zoneId < moverId ? static_cast<void*>(&zoneTag) : &moverTag);
        }
        EXPECT_NEAR(w.GetBodyPose(body).position.x, x0 + 4.0f, 1e-3f);
    }
}

TEST(PhysicsWorld, DisablingForgetsPairsAndEnablingEntersAgain) {
    PhysicsWorld w;
    ColliderId zone = w.CreateCollider(Box({4, 4, 4}, true));
    BodyId body = FloatingBody(w, {0, 0, 0});
    ColliderId keeper = w.CreateCollider(Capsule(0.5f, 2.0f), body);

    w.Step(kDt);
    EXPECT_EQ(Tally(w).enter, 1);
    w.Step(kDt);
    EXPECT_EQ(Tally(w).stay, 1);

    // Disabled inside: silence, no exit, for as long as it stays disabled.
    w.SetColliderEnabled(keeper, false);
    for (int i = 0; i < 3; ++i) {
        w.Step(kDt);
        EXPECT_TRUE(w.TriggerEvents().empty());
    }
    // Enabled while already inside: enter, then stay.
    w.SetColliderEnabled(keeper, true);
    w.Step(kDt);
    EXPECT_EQ(Tally(w).enter, 1);
    w.Step(kDt);
    EXPECT_EQ(Tally(w).stay, 1);

    // Disabling and enabling between two steps starts the overlap afresh.
    w.SetColliderEnabled(zone, false);
    w.SetColliderEnabled(zone, true);
    w.Step(kDt);
    EXPECT_EQ(Tally(w).enter, 1);

    // Destroying the zone with the keeper inside sends no exit either.
    w.DestroyCollider(zone);
    w.Step(kDt);
    EXPECT_TRUE(w.TriggerEvents().empty());

    // A collider created inside a zone enters at the first step.
    w.CreateCollider(Sphere(3.0f, true));
    w.Step(kDt);
    EXPECT_EQ(Tally(w).enter, 1);

    // A body destroyed inside leaves its colliders static: no exit, no more pairs.
    w.DestroyBody(body);
    w.Step(kDt);
    EXPECT_TRUE(w.TriggerEvents().empty());
    EXPECT_EQ(w.ColliderBody(keeper), kNoPhysicsId);
}

TEST(PhysicsWorld, PairsWithoutATriggerOrWithoutABodyAreSilent) {
    PhysicsWorld w;
    // Static trigger over static trigger and over a static solid.
    w.CreateCollider(Box({2, 2, 2}, true));
    w.CreateCollider(Sphere(1.0f, true));
    w.CreateCollider(Box({1, 1, 1}));
    // A trigger and a solid on the same body do not pair with each other.
    BodyId body = FloatingBody(w, {10, 0, 0});
    w.CreateCollider(Sphere(1.0f, true), body);
    w.CreateCollider(Box({1, 1, 1}), body);
    // Two solids overlap without a trigger.
    BodyId other = FloatingBody(w, {20, 0, 0});
    w.CreateCollider(Sphere(1.0f), other);
    w.CreateCollider(Box({1, 1, 1}), kNoPhysicsId, {{20, 0, 0}, {}});
    for (int i = 0; i < 5; ++i) {
        w.Step(kDt);
        EXPECT_TRUE(w.TriggerEvents().empty());
    }
}

TEST(PhysicsWorld, DeepInsideABigZoneStaysUntilItLeaves) {
    PhysicsWorld w;
    w.CreateCollider(Box({50, 2, 50}, true));
    BodyId body = FloatingBody(w, {0, 0, 0});
    w.CreateCollider(Sphere(0.2f), body);
    w.Step(kDt);
    EXPECT_EQ(Tally(w).enter, 1);
    for (int i = 0; i < 50; ++i) {
        w.Step(kDt);
        ASSERT_EQ(Tally(w).stay, 1);
    }
    // Teleported far away: exit in that very step.
    w.SetBodyPose(body, {{100, 0, 0}, {}});
    w.Step(kDt);
    EXPECT_EQ(Tally(w).exit, 1);
}

TEST(PhysicsWorld, DroppedCapsuleSettlesOnGroundAndWallsStopTheKeeper) {
    PhysicsWorld w;
    AddGround(w);
    BodyDesc d;
    d.pose.position = {0, 3, 0};
    BodyId dropped = w.CreateBody(d);
    w.CreateCollider(Capsule(0.5f, 2.0f), dropped);
    for (int i = 0; i < 300; ++i) w.Step(kDt);
    PhysicsPose p = w.GetBodyPose(dropped);
    // Upright (y = 1) or tipped over (y = 0.5), but resting on the top face.
    EXPECT_GT(p.position.y, 0.45f);
    EXPECT_LT(p.position.y, 1.05f);
    EXPECT_LT(w.GetVelocity(dropped).Magnitude(), 0.05f);

    // The keeper: rotation frozen, velocity set every step towards a wall
    // whose face is at x = 5.
    w.CreateCollider(Box({1, 4, 10}), kNoPhysicsId, {{5.5f, 2, 0}, {}});
    BodyDesc k;
    k.pose.position = {0, 1.0f, 6};
    k.freezeRotationX = k.freezeRotationY = k.freezeRotationZ = true;
    BodyId keeper = w.CreateBody(k);
    ColliderDesc cap = Capsule(0.5f, 2.0f);
    cap.friction = 0;
    w.CreateCollider(cap, keeper);
    w.SetBodyPose(keeper, {{0, 1.0f, 0}, {}});
    for (int i = 0; i < 200; ++i) {
        w.SetVelocity(keeper, {4, 0, 0});
        w.Step(kDt);
    }
    p = w.GetBodyPose(keeper);
    EXPECT_LT(p.position.x, 4.55f);
    EXPECT_GT(p.position.x, 4.3f);
    EXPECT_NEAR(p.position.y, 1.0f, 0.05f);
}

TEST(PhysicsWorld, ImpulsesActAtOnceAndForcesLastOneStep) {
    PhysicsWorld w;
    BodyDesc d;
    d.mass = 2;
    d.useGravity = false;
    BodyId b = w.CreateBody(d);
    w.CreateCollider(Sphere(0.5f), b);

    w.AddImpulse(b, {4, 0, 0});
    EXPECT_FLOAT_EQ(w.GetVelocity(b).x, 2.0f);
    w.Step(kDt);
    EXPECT_NEAR(w.GetBodyPose(b).position.x, 0.04f, 1e-5f);

    w.SetVelocity(b, {});
    w.AddForce(b, {10, 0, 0});  // 10 N on 2 kg over 0.02 s: +0.1 m/s
    w.Step(kDt);
    EXPECT_NEAR(w.GetVelocity(b).x, 0.1f, 1e-5f);
    w.Step(kDt);
    EXPECT_NEAR(w.GetVelocity(b).x, 0.1f, 1e-5f);

    // Gravity: one step of free fall.
    w.SetUseGravity(b, true);
    w.Step(kDt);
    EXPECT_NEAR(w.GetVelocity(b).y, -9.81f * kDt, 1e-4f);

    // Drag takes its share of the velocity each step.
    w.SetUseGravity(b, false);
    w.SetVelocity(b, {10, 0, 0});
    w.SetDrag(b, 5);
    w.Step(kDt);
    EXPECT_NEAR(w.GetVelocity(b).x, 10.0f * (1 - 5 * kDt), 1e-4f);
}

TEST(PhysicsWorld, FrozenRotationHoldsThroughImpactsAndSpin) {
    auto dropTilted = [](bool frozen) {
        PhysicsWorld w;
        AddGround(w);
        BodyDesc d;
        d.pose = {{0, 2, 0}, Quaternion::Euler(0, 0, 30)};
        d.freezeRotationX = d.freezeRotationY = d.freezeRotationZ = frozen;
        BodyId b = w.CreateBody(d);
        w.CreateCollider(Box({1, 1, 1}), b);
        for (int i = 0; i < 150; ++i) w.Step(kDt);
        return Quaternion::Angle(w.GetBodyPose(b).rotation, d.pose.rotation);
    };
    EXPECT_LT(dropTilted(true), 0.01f);
    EXPECT_GT(dropTilted(false), 10.0f);  // the free box falls flat on a face

    PhysicsWorld w;
    BodyId b = FloatingBody(w, {});
    w.CreateCollider(Box({1, 1, 1}), b);
    w.SetFreezeRotation(b, true, false, true);
    w.SetAngularDrag(b, 0);
    w.SetAngularVelocity(b, {3, 3, 3});
    EXPECT_EQ(w.GetAngularVelocity(b).x, 0.0f);
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    Quaternion q = w.GetBodyPose(b).rotation;
    EXPECT_NEAR(q.x, 0, 1e-6f);
    EXPECT_NEAR(q.z, 0, 1e-6f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Identity()), 3.0f * 0.2f * Mathf::kRad2Deg, 0.1f);
}

TEST(PhysicsWorld, KinematicBodiesHoldTheirPoseAndPushDynamicOnes) {
    PhysicsWorld w;
    AddGround(w);
    BodyDesc k;
    k.pose.position = {-2, 0.5f, 0};
    k.isKinematic = true;
    BodyId pusher = w.CreateBody(k);
    w.CreateCollider(Box({1, 1, 1}), pusher);
    BodyDesc d;
    d.pose.position = {0, 0.5f, 0};
    BodyId crate = w.CreateBody(d);
    w.CreateCollider(Box({1, 1, 1}), crate);

    // Gravity does not move a kinematic body; its pose is what was set.
    for (int i = 0; i < 20; ++i) w.Step(kDt);
    EXPECT_EQ(w.GetBodyPose(pusher).position, Vector3(-2, 0.5f, 0));

    // Moved 0.04 per step for 100 steps: it ends at x = 2 and has shoved the crate ahead.
    for (int i = 1; i <= 100; ++i) {
        w.SetBodyPose(pusher, {{-2 + 0.04f * static_cast<float>(i), 0.5f, 0}, {}});
        w.Step(kDt);
    }
    EXPECT_NEAR(w.GetBodyPose(pusher).position.x, 2.0f, 1e-4f);
    EXPECT_NEAR(w.GetVelocity(pusher).x, 2.0f, 1e-3f);
    EXPECT_GT(w.GetBodyPose(crate).position.x, 2.9f);

    // Switched to dynamic it falls when the ground is gone; back to kinematic it stops.
    w.SetKinematic(pusher, false);
    w.SetBodyPose(pusher, {{10, 5, 10}, {}});
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    EXPECT_LT(w.GetBodyPose(pusher).position.y, 5.0f);
    w.SetKinematic(pusher, true);
    Vector3 held = w.GetBodyPose(pusher).position;
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    EXPECT_EQ(w.GetBodyPose(pusher).position, held);
}

namespace {
// A limp figure: pelvis, chest and head on cone-twist joints, two legs on hinges.
std::vector<BodyId> AddLimpFigure(PhysicsWorld& w, Vector3 at) {
    struct Part {
        Vector3 offset;
        ColliderDesc shape;
        float mass;
    };
    const Part parts[] = {
        {{0, 1.0f, 0}, Box({0.4f, 0.3f, 0.25f}), 3},      // pelvis
        {{0, 1.4f, 0}, Box({0.45f, 0.45f, 0.25f}), 4},    // chest
        {{0, 1.8f, 0}, Sphere(0.15f), 1},                 // head
        {{-0.12f, 0.5f, 0}, Capsule(0.08f, 0.7f), 1.5f},  // legs
        {{0.12f, 0.5f, 0}, Capsule(0.08f, 0.7f), 1.5f},
    };
    std::vector<BodyId> ids;
    for (const Part& p : parts) {
        BodyDesc d;
        d.pose.position = at + p.offset;
        d.mass = p.mass;
        BodyId b = w.CreateBody(d);
        w.CreateCollider(p.shape, b);
        ids.push_back(b);
    }
    w.CreateConeTwistJoint({ids[0], ids[1], at + Vector3(0, 1.2f, 0), {0, 1, 0}, 30, 30, 20});
    w.CreateConeTwistJoint({ids[1], ids[2], at + Vector3(0, 1.65f, 0), {0, 1, 0}, 40, 40, 30});
    w.CreateHingeJoint({ids[0], ids[3], at + Vector3(-0.12f, 0.85f, 0), {1, 0, 0}, true, -90, 30});
    w.CreateHingeJoint({ids[0], ids[4], at + Vector3(0.12f, 0.85f, 0), {1, 0, 0}, true, -90, 30});
    return ids;
}
}  // namespace

TEST(PhysicsWorld, ThrownLimpFiguresLandOnTheGroundInOnePiece) {
    PhysicsWorld w;
    AddGround(w);
    std::vector<BodyId> figure = AddLimpFigure(w, {0, 0.5f, 0});
    for (BodyId b : figure) w.AddImpulse(b, Vector3(0, 12, -6) * w.GetBodyDesc(b).mass);
    for (int i = 0; i < 400; ++i) w.Step(kDt);
    for (BodyId b : figure) {
        PhysicsPose p = w.GetBodyPose(b);
        EXPECT_GT(p.position.y, 0.0f);   // never through the ground
        EXPECT_LT(p.position.y, 0.6f);   // lying on it
        EXPECT_LT(p.position.z, -2.0f);  // thrown backwards
    }
    // Joints keep the parts together: the head stays by the chest.
    EXPECT_LT(Vector3::Distance(w.GetBodyPose(figure[1]).position, w.GetBodyPose(figure[2]).position), 0.6f);
}

TEST(PhysicsWorld, SameInputsGiveBitIdenticalResults) {
    auto run = [] {
        PhysicsWorld w;
        AddGround(w);
        std::vector<BodyId> all;
        for (int f = 0; f < 3; ++f) {
            auto ids = AddLimpFigure(w, {static_cast<float>(f) * 1.5f, 1.0f, 0});
            for (BodyId b : ids) w.AddImpulse(b, {1.0f * static_cast<float>(f), 8, -3});
            all.insert(all.end(), ids.begin(), ids.end());
        }
        std::vector<PhysicsPose> poses;
        for (int i = 0; i < 250; ++i) w.Step(kDt);
        for (BodyId b : all) poses.push_back(w.GetBodyPose(b));
        return poses;
    };
    std::vector<PhysicsPose> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(PhysicsPose)), 0);
}

// A limp figure's parts are destroyed and new ones made in the freed slots
// every few seconds; an id kept by mistake must never steer the newcomer.
TEST(PhysicsWorld, StaleIdsNeverReachWhatIsMadeInTheirSlot) {
    PhysicsWorld w;
    int oldTag = 0, newTag = 0;
    BodyId oldBody = FloatingBody(w, {0, 0, 0});
    BodyId anchor = FloatingBody(w, {0, 2, 0});
    ColliderDesc oldDesc = Sphere(0.5f);
    oldDesc.userData = &oldTag;
    ColliderId oldCollider = w.CreateCollider(oldDesc, oldBody);
    HingeJointDesc hinge;
    hinge.bodyA = oldBody;
    hinge.bodyB = anchor;
    hinge.anchor = {0, 1, 0};
    JointId oldJoint = w.CreateHingeJoint(hinge);
    w.DestroyBody(oldBody);  // its joint goes with it; its collider stays, static
    w.DestroyCollider(oldCollider);

    BodyId newBody = FloatingBody(w, {5, 0, 0});
    ColliderDesc newDesc = Sphere(0.5f, true);
    newDesc.userData = &newTag;
    ColliderId newCollider = w.CreateCollider(newDesc, newBody);
    hinge.bodyA = newBody;
    hinge.anchor = {2.5f, 1, 0};
    JointId newJoint = w.CreateHingeJoint(hinge);
    // The slots were reused; the ids were not.
    EXPECT_NE(newBody, oldBody);
    EXPECT_NE(newCollider, oldCollider);
    EXPECT_NE(newJoint, oldJoint);
    EXPECT_FALSE(w.IsBody(oldBody));
    EXPECT_FALSE(w.IsCollider(oldCollider));
    EXPECT_FALSE(w.IsJoint(oldJoint));
    EXPECT_TRUE(w.IsBody(newBody) && w.IsCollider(newCollider) && w.IsJoint(newJoint));

    // Every use of a stale id is refused and leaves the newcomers as they were.
    EXPECT_THROW(w.SetVelocity(oldBody, {9, 9, 9}), std::logic_error);
    EXPECT_THROW(w.DestroyBody(oldBody), std::logic_error);
    EXPECT_THROW(w.SetColliderEnabled(oldCollider, false), std::logic_error);
    EXPECT_THROW(w.DestroyCollider(oldCollider), std::logic_error);
    EXPECT_THROW(w.AttachCollider(newCollider, oldBody, {}), std::logic_error);
    EXPECT_THROW(w.CreateCollider(Box({1, 1, 1}), oldBody), std::logic_error);
    EXPECT_THROW(w.DestroyJoint(oldJoint), std::logic_error);
    EXPECT_EQ(w.GetVelocity(newBody), Vector3(0, 0, 0));
    EXPECT_TRUE(w.GetColliderDesc(newCollider).enabled);
    EXPECT_EQ(w.ColliderBody(newCollider), newBody);
    EXPECT_TRUE(w.IsJoint(newJoint));
    EXPECT_EQ(w.BodyCount(), 2u);
    EXPECT_EQ(w.ColliderCount(), 1u);

    // Events name the newcomer by its own id.
    w.CreateCollider(Box({20, 20, 20}), kNoPhysicsId);
    w.Step(kDt);
    ASSERT_EQ(Tally(w).enter, 1);
    const TriggerEvent& e = w.TriggerEvents()[0];
    EXPECT_TRUE(e.colliderA == newCollider || e.colliderB == newCollider);
    EXPECT_EQ(e.colliderA == newCollider ? e.userDataA : e.userDataB, &newTag);
}
