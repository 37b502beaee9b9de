#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/World.h"
#include "physics/CylinderCollider.h"
#include "physics/PhysicsSystem.h"
#include "runtime/ComponentRegistry.h"

using namespace engine;

namespace {

// Logs "<event> <other object> <fixed step>" for every trigger callback.
class TriggerLog : public Behaviour {
    PARK_COMPONENT(TriggerLog, Behaviour)
public:
    std::vector<std::string> log;
    void OnTriggerEnter(Collider& other) override { Add("enter", other); }
    void OnTriggerStay(Collider& other) override {
        ++stays;
        (void)other;
    }
    void OnTriggerExit(Collider& other) override { Add("exit", other); }
    int stays = 0;

private:
    void Add(const char* what, Collider& other) {
        long step = std::lround(GetWorld().GetTime().fixedTime / 0.02);
        log.push_back(std::string(what) + " " + other.Name() + " " + std::to_string(step));
    }
};

// Sets its body's velocity every fixed step, like the keeper's movement.
class Walker : public Behaviour {
    PARK_COMPONENT(Walker, Behaviour)
public:
    Vector3 velocity;
    void FixedUpdate() override { GetComponent<Rigidbody>()->SetVelocity(velocity); }
};

struct Scene {
    World world;
    GameObject& Ground() {
        GameObject& g = world.CreateGameObject("Ground");
        g.GetTransform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().size = {60, 1, 60};
        return g;
    }
    // A 2 x 2 x 2 zone standing on the ground at x.
    GameObject& Zone(const char* name, float x) {
        GameObject& z = world.CreateGameObject(name);
        z.GetTransform().SetPosition({x, 1, 0});
        auto& box = z.AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
        z.AddComponent<TriggerLog>();
        return z;
    }
    // An upright capsule of radius 0.5 standing on the ground at x.
    GameObject& Keeper(float x, float speed) {
        GameObject& k = world.CreateGameObject("Keeper");
        k.GetTransform().SetPosition({x, 1.0f, 0});
        auto& rb = k.AddComponent<Rigidbody>();
        rb.SetFreezeRotation(true);
        auto& cap = k.AddComponent<CapsuleCollider>();
        cap.friction = 0;
        k.AddComponent<Walker>().velocity = {speed, 0, 0};
        k.AddComponent<TriggerLog>();
        return k;
    }
};

std::vector<std::string>& LogOf(GameObject& go) {
    return go.GetComponent<TriggerLog>()->log;
}

}  // namespace

// The keeper starts at x = -3.01 and walks at 2 units/s (0.04 per step); the
// zone spans x in (-1, 1), so the overlap holds while -1.5 < x < 1.5: from
// step 38 (x = -1.49) until step 113 (x = 1.51), where it has ended.
TEST(PhysicsSystem, KeeperWalkingThroughAZoneTellsBothObjectsOnTheStep) {
    Scene s;
    s.Ground();
    GameObject& zone = s.Zone("OperationBuild", 0);
    GameObject& keeper = s.Keeper(-3.01f, 2.0f);
    s.world.RunFrames(180);  // 3 s: 150 fixed steps

    EXPECT_EQ(LogOf(zone), (std::vector<std::string>{"enter Keeper 38", "exit Keeper 113"}));
    EXPECT_EQ(LogOf(keeper),
              (std::vector<std::string>{"enter OperationBuild 38", "exit OperationBuild 113"}));
    EXPECT_EQ(keeper.GetComponent<TriggerLog>()->stays, 113 - 38 - 1);
    // The body moved its object and the ground held it up.
    Vector3 p = keeper.GetTransform().Position();
    EXPECT_NEAR(p.x, -3.01f + 0.04f * 150, 1e-3f);
    EXPECT_NEAR(p.y, 1.0f, 0.02f);

    // Standing still on the ground, the keeper reads as not moving at all
    // (what the zones' failure check asks) from the first step on.
    keeper.GetComponent<Walker>()->velocity = {};
    s.world.RunFrames(2);  // at least one fixed step
    for (int f = 0; f < 30; ++f) {
        s.world.Step();
        EXPECT_LT(keeper.GetComponent<Rigidbody>()->Velocity().SqrMagnitude(), 1e-10f) << "frame " << f;
    }
}

TEST(PhysicsSystem, DeactivatingOrDestroyingInsideSendsNoExit) {
    Scene s;
    s.Ground();
    GameObject& zone = s.Zone("Zone", 0);
    GameObject& keeper = s.Keeper(0, 0);
    s.world.RunFrames(3);  // frames 2 and 3 hold fixed steps 1 and 2
    ASSERT_EQ(LogOf(zone), (std::vector<std::string>{"enter Keeper 1"}));

    keeper.SetActive(false);
    s.world.RunFrames(6);
    keeper.SetActive(true);  // back inside: a fresh enter
    s.world.RunFrames(3);
    EXPECT_EQ(LogOf(zone), (std::vector<std::string>{"enter Keeper 1", "enter Keeper 8"}));

    // Switching the collider itself off and on behaves the same way.
    keeper.GetComponent<CapsuleCollider>()->SetEnabled(false);
    s.world.RunFrames(3);
    keeper.GetComponent<CapsuleCollider>()->SetEnabled(true);
    s.world.RunFrames(3);
    EXPECT_EQ(LogOf(zone).size(), 3u);
    EXPECT_EQ(LogOf(keeper).back(), "enter Zone 13");

    // Destroyed in the middle of a frame: silent from that moment on, even
    // in the frame's remaining fixed steps.
    s.world.Destroy(zone);
    s.world.RunFrames(6);
    EXPECT_EQ(LogOf(keeper).size(), 3u);  // no exit for the zone that went away
    int stays = keeper.GetComponent<TriggerLog>()->stays;
    s.world.RunFrames(6);
    EXPECT_EQ(keeper.GetComponent<TriggerLog>()->stays, stays);
}

TEST(PhysicsSystem, ColliderOnAChildTellsItsBodysObjectToo) {
    Scene s;
    GameObject& zone = s.Zone("Zone", 0);
    GameObject& keeper = s.world.CreateGameObject("Keeper");
    keeper.GetTransform().SetPosition({-5, 1, 0});
    keeper.AddComponent<Rigidbody>().useGravity = false;
    keeper.AddComponent<TriggerLog>();
    GameObject& shape = s.world.CreateGameObject("Shape", &keeper.GetTransform());
    shape.GetTransform().SetLocalPosition({5, 0, 0});  // the collider sits at the zone
    shape.AddComponent<SphereCollider>();
    shape.AddComponent<TriggerLog>();
    s.world.RunFrames(3);
    EXPECT_EQ(shape.GetComponent<SphereCollider>()->AttachedRigidbody(), keeper.GetComponent<Rigidbody>());
    EXPECT_EQ(LogOf(zone), (std::vector<std::string>{"enter Shape 1"}));
    EXPECT_EQ(LogOf(shape), (std::vector<std::string>{"enter Zone 1"}));
    EXPECT_EQ(LogOf(keeper), (std::vector<std::string>{"enter Zone 1"}));
    // The body carries the child collider out of the zone.
    keeper.GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
    s.world.RunFrames(30);
    EXPECT_EQ(LogOf(keeper).back().rfind("exit Zone", 0), 0u);
}

TEST(PhysicsSystem, MovingObjectsMoveKinematicBodiesAndStaticColliders) {
    Scene s;
    GameObject& zone = s.Zone("Zone", 0);
    // A kinematic body carried by game code into the zone.
    GameObject& cart = s.world.CreateGameObject("Cart");
    cart.GetTransform().SetPosition({-10, 1, 0});
    cart.AddComponent<Rigidbody>().isKinematic = true;
    cart.AddComponent<SphereCollider>();
    s.world.RunFrames(3);
    EXPECT_TRUE(LogOf(zone).empty());
    cart.GetTransform().SetPosition({0, 1, 0});
    s.world.RunFrames(3);
    EXPECT_EQ(LogOf(zone), (std::vector<std::string>{"enter Cart 3"}));
    EXPECT_EQ(cart.GetTransform().Position(), Vector3(0, 1, 0));  // gravity does not move it

    // The zone itself moved away, under a parent: exit.
    GameObject& parent = s.world.CreateGameObject("Parent");
    zone.GetTransform().SetParent(&parent.GetTransform());
    parent.GetTransform().SetPosition({0, 0, 20});
    s.world.RunFrames(3);
    EXPECT_EQ(LogOf(zone).back(), "exit Cart 6");

    // A zone grown from nothing by its scale (a pop-in) enters when it reaches the cart.
    GameObject& grow = s.Zone("Grow", 1.2f);
    grow.GetTransform().SetLocalScale({0, 0, 0});
    s.world.RunFrames(3);
    EXPECT_TRUE(LogOf(grow).empty());
    grow.GetTransform().SetLocalScale({1, 1, 1});
    s.world.RunFrames(3);
    EXPECT_EQ(LogOf(grow).size(), 1u);

    // Fields changed directly take effect at the next step: a dynamic cart falls.
    cart.GetComponent<Rigidbody>()->isKinematic = false;
    s.world.RunFrames(30);
    EXPECT_LT(cart.GetTransform().Position().y, 0.0f);
}

// The keeper among solids: it stops square against a post, slides along a
// wall it meets at a slant (no friction holds it), and a solid that game
// code moved stops it where it now stands.
TEST(PhysicsSystem, KeeperStopsAtSolidsAndSlidesAlongThem) {
    Scene s;
    s.Ground();
    GameObject& post = s.world.CreateGameObject("Post");
    post.GetTransform().SetPosition({0, 1, 0});
    auto& round = post.AddComponent<CylinderCollider>();
    round.radius = 0.5f;
    round.height = 2.0f;
    GameObject& keeper = s.Keeper(-3, 2.0f);
    s.world.RunFrames(180);
    EXPECT_NEAR(keeper.GetTransform().Position().x, -1.0f, 0.05f);  // radius against radius
    EXPECT_NEAR(keeper.GetTransform().Position().z, 0.0f, 0.01f);
    EXPECT_NEAR(keeper.GetTransform().Position().y, 1.0f, 0.02f);

    // Moved away by game code (a raised ride's part settling): the keeper
    // walks on and stops at its new place.
    post.GetTransform().SetPosition({5, 1, 0});
    s.world.RunFrames(240);
    EXPECT_NEAR(keeper.GetTransform().Position().x, 4.0f, 0.05f);

    // A long wall met at 45 degrees: the keeper slides along it at the
    // speed along the wall, held off it by its radius.
    GameObject& wall = s.world.CreateGameObject("Wall");
    wall.GetTransform().SetPosition({0, 1, 3});
    wall.AddComponent<BoxCollider>().size = {40, 2, 0.5f};
    keeper.GetTransform().SetPosition({-10, 1, 0});
    keeper.GetComponent<Walker>()->velocity = {2, 0, 2};
    s.world.RunFrames(120);  // reaches the wall after about 1 s
    const float x = keeper.GetTransform().Position().x;
    s.world.RunFrames(60);  // one more second along it
    EXPECT_NEAR(keeper.GetTransform().Position().z, 3.0f - 0.25f - 0.5f, 0.05f);
    EXPECT_NEAR(keeper.GetTransform().Position().x - x, 2.0f, 0.1f);
    EXPECT_NEAR(keeper.GetTransform().Position().y, 1.0f, 0.02f);
}

TEST(PhysicsSystem, InstantiatedLimpFigureIsThrownAndLandsInOnePiece) {
    Scene s;
    s.Ground();
    // Template: a pelvis box with a chest on a character joint and a leg on a hinge.
    GameObject& figure = s.world.CreateTemplate("LimpFigure");
    auto& pelvisBody = figure.AddComponent<Rigidbody>();
    pelvisBody.mass = 3;
    figure.AddComponent<BoxCollider>().size = {0.4f, 0.3f, 0.25f};
    GameObject& chest = s.world.CreateGameObject("Chest", &figure.GetTransform());
    chest.GetTransform().SetLocalPosition({0, 0.4f, 0});
    chest.AddComponent<Rigidbody>().mass = 4;
    chest.AddComponent<BoxCollider>().size = {0.45f, 0.45f, 0.25f};
    auto& neck = chest.AddComponent<CharacterJoint>();
    neck.connectedBody = &pelvisBody;
    neck.anchor = {0, -0.2f, 0};
    neck.axis = {0, 1, 0};
    GameObject& leg = s.world.CreateGameObject("Leg", &figure.GetTransform());
    leg.GetTransform().SetLocalPosition({0, -0.5f, 0});
    leg.AddComponent<Rigidbody>().mass = 1.5f;
    auto& legShape = leg.AddComponent<CapsuleCollider>();
    legShape.radius = 0.08f;
    legShape.height = 0.7f;
    auto& knee = leg.AddComponent<HingeJoint>();
    knee.connectedBody = &pelvisBody;
    knee.anchor = {0, 0.35f, 0};

    GameObject& thrown = s.world.Instantiate(figure, {0, 2, 0}, Quaternion::Identity());
    std::vector<Rigidbody*> bodies = thrown.GetTransform().GetComponentsInChildren<Rigidbody>();
    ASSERT_EQ(bodies.size(), 3u);
    for (Rigidbody* rb : bodies) rb->AddForce(Vector3(0, 8, -4) * rb->mass, ForceMode::Impulse);
    EXPECT_NEAR(bodies[0]->Velocity().y, 8.0f, 1e-4f);

    float highest = 0;
    for (int f = 0; f < 300; ++f) {
        s.world.Step();
        highest = std::max(highest, thrown.GetTransform().Position().y);
    }
    EXPECT_GT(highest, 4.0f);  // thrown up ...
    for (Rigidbody* rb : bodies) {
        Vector3 p = rb->GetTransform().Position();
        EXPECT_GT(p.y, 0.0f);  // ... and lying on the ground, not through it
        EXPECT_LT(p.y, 0.5f);
        EXPECT_LT(p.z, -2.0f);  // thrown backwards
    }
    // The joints held: the parts are still next to each other.
    Transform* thrownChest = thrown.GetTransform().Find("Chest");
    ASSERT_NE(thrownChest, nullptr);
    EXPECT_LT(Vector3::Distance(thrownChest->Position(), thrown.GetTransform().Position()), 0.7f);
    EXPECT_LT(
        Vector3::Distance(thrown.GetTransform().Find("Leg")->Position(), thrown.GetTransform().Position()),
        0.8f);
}

// Frames of 1/60 s over steps of 1/50 s: a frame runs no step or one, so the simulated pose moves in uneven
// jumps. The drawn pose blends the last step's start and end by the clock's share of the next step and so
// moves the same distance every frame, one step behind.
TEST(PhysicsSystem, DrawnPoseOfAWalkingBodyMovesEvenlyBetweenSteps) {
    Scene s;
    s.Ground();
    GameObject& keeper = s.Keeper(0, 3.0f);
    auto& physics = PhysicsSystem::Of(s.world);
    const Rigidbody& body = *keeper.GetComponent<Rigidbody>();
    s.world.RunFrames(30);  // up to speed
    auto drawnX = [&] {
        PhysicsPose p;
        EXPECT_TRUE(physics.DrawPose(body, s.world.FixedStepFraction(), p));
        return p.position.x;
    };
    float lastDrawn = drawnX(), lastSimulated = keeper.GetTransform().Position().x;
    float smallestJump = 1, largestJump = 0;
    for (int f = 0; f < 30; ++f) {
        s.world.Step();
        float drawn = drawnX(), simulated = keeper.GetTransform().Position().x;
        EXPECT_NEAR(drawn - lastDrawn, 3.0f / 60.0f, 1e-3f) << "frame " << f;
        EXPECT_LE(drawn, simulated + 1e-5f);
        EXPECT_GT(drawn, simulated - 3.0f * 0.02f - 1e-5f);
        smallestJump = std::min(smallestJump, simulated - lastSimulated);
        largestJump = std::max(largestJump, simulated - lastSimulated);
        lastDrawn = drawn, lastSimulated = simulated;
    }
    EXPECT_LT(smallestJump, 1e-5f);                 // a frame without a step
    EXPECT_NEAR(largestJump, 3.0f * 0.02f, 1e-4f);  // a whole step at once

    // Moved by game code since the step, or not blended: drawn where it is.
    PhysicsPose p;
    keeper.GetTransform().SetPosition({5, 1, 0});
    EXPECT_FALSE(physics.DrawPose(body, s.world.FixedStepFraction(), p));
    s.world.RunFrames(3);
    EXPECT_TRUE(physics.DrawPose(body, s.world.FixedStepFraction(), p));
    keeper.GetComponent<Rigidbody>()->interpolation = RigidbodyInterpolation::None;
    EXPECT_FALSE(physics.DrawPose(body, s.world.FixedStepFraction(), p));
}

TEST(PhysicsSystem, ComponentFieldsAreRegistered) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"Rigidbody",
         {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotationX", "interpolation"}},
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"CylinderCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"CharacterJoint", {"connectedBody", "anchor", "axis", "swing1Limit", "twistLimit"}},
        {"HingeJoint", {"connectedBody", "anchor", "axis", "useLimits", "minLimit", "maxLimit"}},
    };
    for (const Case& c : cases) {
        const ComponentType* type = ComponentRegistry::Find(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_NE(type->create, nullptr) << c.type;
        for (const char* f : c.fields) EXPECT_NE(type->FindField(f), nullptr) << c.type << "." << f;
    }
}
