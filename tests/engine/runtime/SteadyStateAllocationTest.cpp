// A park-like world in steady state (behaviours, routines, a physics keeper
// walking through trigger zones, a wandering crowd, looping tweens, the
// camera rig and animators, parts shown and hidden) must run its frames
// without heap allocations.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/graphics/Camera.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "nav/NavigationSystem.h"
#include "support/AllocationCounter.h"

using namespace engine;

namespace {
// Steers its body round a circle: the direction turns 0.02 rad per fixed step at speed 4, which at
// 0.02 s steps is 1 rad/s and a radius of 4. Starting at the origin, the path spans about x 0 to 8
// and z -4 to 4, across the grid of zones.
class Walker : public Behaviour {
    PARK_COMPONENT(Walker, Behaviour)
public:
    int contacts = 0;
    float phase = 0;
    void FixedUpdate() override {
        phase += 0.02f;
        if (auto* rb = GetComponent<Rigidbody>())
            rb->SetVelocity({std::sin(phase) * 4.0f, 0, std::cos(phase) * 4.0f});
    }
    void OnTriggerEnter(Collider&) override { ++contacts; }
    void OnTriggerExit(Collider&) override { ++contacts; }
};

class Wanderer : public Behaviour {
    PARK_COMPONENT(Wanderer, Behaviour)
public:
    int index = 0;
    // Loops for as long as the object lives, so one coroutine serves the whole test instead of a
    // new one for each destination.
    Routine Wander() {
        while (true) {
            ++index;
            // Spreads destinations over -15 to 14 on each axis, inside the 40 by 40 surface. For
            // index 3, 21 - 15 gives x = 6 and 9 - 15 gives z = -6.
            float x = static_cast<float>((index * 7) % 30) - 15.0f;
            float z = static_cast<float>((index * 13) % 30) - 15.0f;
            GetComponent<NavMeshAgent>()->SetDestination({x, 0, z});
            if (auto* a = GetComponent<Animator>()) a->SetFloat("Speed", static_cast<float>(index % 3));
            // A seat shows and hides with its rider, as on a ride.
            if (Transform* seat = GetTransform().ChildCount() > 0 ? GetTransform().GetChild(0) : nullptr)
                seat->GetGameObject().SetActive(index % 2 == 0);
            co_await WaitForSeconds{1.5f};
        }
    }
    void Start() override { StartRoutine(Wander()); }
};
}  // namespace

TEST(SteadyState, ParkLikeFramesAllocateNothing) {
    World world;
    auto& ground = world.CreateGameObject("Ground");
    // A box 1 high centred at -0.5 has its top at y = 0, the height the visitors start and walk
    // at.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {60, 1, 60};
    auto& surface = world.CreateGameObject("Walkable").AddComponent<NavMeshSurface>();
    surface.size = {40, 0, 40};
    ASSERT_TRUE(NavigationSystem::Of(world).BakeScene(world));

    auto& keeper = world.CreateGameObject("Keeper");
    keeper.GetTransform().SetPosition({0, 1, 0});
    keeper.AddComponent<Rigidbody>();
    keeper.AddComponent<CapsuleCollider>();
    auto& walker = keeper.AddComponent<Walker>();
    for (int i = 0; i < 50; ++i) {
        auto& zone = world.CreateGameObject("OperationZone");
        // Ten columns by five rows, 2 apart: i = 23 lands at x = -4, z = -1.
        zone.GetTransform().SetPosition(
            {static_cast<float>(i % 10) * 2 - 10, 0.5f, static_cast<float>(i / 10) * 2 - 5});
        auto& box = zone.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {1, 1, 1};
    }
    for (int i = 0; i < 100; ++i) {
        auto& v = world.CreateGameObject("Visitor");
        v.GetTransform().SetPosition({static_cast<float>(i % 10) - 5, 0, static_cast<float>(i / 10) - 5});
        v.AddComponent<NavMeshAgent>();
        v.AddComponent<Animator>();
        // A different starting index sends neighbouring visitors to different places.
        v.AddComponent<Wanderer>().index = i;
        // The seat must be the visitor's first child, since Wander toggles child 0. The rider's
        // Animator goes on and off with it.
        auto& seat = world.CreateGameObject("Seat", &v.GetTransform());
        world.CreateGameObject("Rider", &seat.GetTransform()).AddComponent<Animator>();
    }
    auto& sign = world.CreateGameObject("Sign");
    // The tween has to keep looping: a single 1 s run would be over during the warm-up and leave
    // nothing to measure.
    Tween::LocalMove(sign.GetTransform(), {0, 2, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo);
    auto& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.AddComponent<CameraBrain>();
    auto& vcam = world.CreateGameObject("CM Main").AddComponent<VirtualCamera>();
    vcam.follow = keeper.GetTransform();

    world.RunFrames(600);  // warm up: pools and lists reach their size
    // Read after the warm-up, so its allocations are left out of the difference.
    long before = AllocationCount();
    world.RunFrames(600);
    EXPECT_EQ(AllocationCount() - before, 0);
    // Guards against an empty pass: without zone crossings the trigger callbacks would not have
    // been exercised.
    EXPECT_GT(walker.contacts, 0);
}
