#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/World.h"
#include "scene/Wind.h"

using namespace engine;

namespace {
struct WindWorld : ::testing::Test {
    World world;
    Wind* wind = nullptr;
    void SetUp() override {
        GameObject& volume = world.CreateGameObject("Wind");
        auto& box = volume.AddComponent<BoxCollider>();
        box.size = {40, 40, 40};
        box.isTrigger = true;
        wind = &volume.AddComponent<Wind>();
    }
    // A weightless 1 kg ball inside the volume.
    Rigidbody& Ball(const char* name, float x, bool kinematic = false) {
        GameObject& go = world.CreateGameObject(name);
        go.GetTransform().SetPosition({x, 0, 0});
        auto& body = go.AddComponent<Rigidbody>();
        body.useGravity = false;
        body.isKinematic = kinematic;
        go.AddComponent<SphereCollider>();
        return body;
    }
};
}  // namespace

TEST_F(WindWorld, PushesNothingUntilAnIntensityIsSet) {
    Rigidbody& ball = Ball("Ball", 0);
    world.RunSeconds(1.0);
    EXPECT_EQ(ball.Velocity(), Vector3());
    EXPECT_EQ(ball.GetTransform().Position(), Vector3());
}

TEST_F(WindWorld, PushesFreeBodiesAlongTheWindOrTheirOwnForward) {
    Rigidbody& free = Ball("Free", -4);
    Rigidbody& held = Ball("Held", 0, true);
    Rigidbody& turned = Ball("Turned", 4);
    turned.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));  // faces +X
    wind->GetTransform().SetRotation(Quaternion::Euler(0, 180, 0));  // blows toward -Z

    wind->setIntensity(200);  // 0.01 x 200 = 2 N
    EXPECT_FLOAT_EQ(wind->Intensity(), 2.0f);
    world.RunSeconds(1.0);
    // About 2 m/s after a second of 2 N on 1 kg (one step of lag either way).
    EXPECT_NEAR(free.Velocity().z, -2.0f, 0.1f);
    EXPECT_NEAR(free.Velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(turned.Velocity().z, -2.0f, 0.1f);
    EXPECT_EQ(held.Velocity(), Vector3());
    EXPECT_EQ(held.GetTransform().Position(), Vector3());

    wind->UseHitCollidersForwardVectorForWindDir = true;
    Vector3 before = turned.Velocity();
    world.RunSeconds(1.0);
    EXPECT_NEAR(turned.Velocity().x - before.x, 2.0f, 0.1f);
    // The force of the last step under the old setting still lands (2 N x 0.02 s).
    EXPECT_NEAR(turned.Velocity().z - before.z, 0.0f, 0.05f);
}
