/*
 * Drives navigation agents through whole world steps and checks what the scene objects, the crowd
 * and the baked mesh show afterwards. The fixture bakes a ground with a wall across its middle
 * before each of its tests, so an agent made by its helper can join the crowd as soon as it is
 * added. A destination turns into a path only during World::Step, so the path tests set one, step,
 * then check. The two world tests outside the fixture bake for themselves, because the moment and
 * number of bakes is what they check.
 */
#include "engine/nav/NavMeshAgent.h"

#include <gtest/gtest.h>

#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTestScenes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "nav/NavMesh.h"
#include "nav/NavigationSystem.h"
#include "runtime/ComponentRegistry.h"

namespace {

using namespace engine;

// Gives its agent the same destination every LateUpdate, the way visitors
// do, and notes the frame the usual arrival test first passes.
class Walker : public Behaviour {
    PARK_COMPONENT(Walker, Behaviour)

public:
    Vector3 target;
    // -1 means not arrived yet. The first passing frame is kept, since the check is skipped once
    // this is 0 or more.
    int64_t arrivedFrame = -1;
    // Needs a NavMeshAgent on the same object. The arrival test comes before the destination is
    // given again, because a fresh request can leave PathPending true until the next navigation
    // step.
    void LateUpdate() override {
        NavMeshAgent* agent = GetComponent<NavMeshAgent>();
        // At the first call no destination has been given, so nothing is pending and there is no
        // path. The distance to the target, 10 units in the test below, keeps that from counting
        // as an arrival.
        if (arrivedFrame < 0 && !agent->PathPending() && !agent->HasPath() &&
            agent->RemainingDistance() <= agent->StoppingDistance() &&
            Vector3::Distance(GetTransform().Position(), target) < 1.0f)
            arrivedFrame = GetWorld().GetTime().frameCount;
        agent->SetDestination(target);
    }
};

// The wall scene of the other tests, as scene objects, baked.
class NavMeshAgentTest : public ::testing::Test {
protected:
    // The wall covers x from -1 to 1 and z from -4 to 4, the same area navtest::InsideWall tests,
    // so the two must change together. A fatal failure here makes googletest skip the test body.
    void SetUp() override {
        GameObject& ground = world.CreateGameObject("Ground");
        ground.AddComponent<NavMeshSurface>().size = {20, 0, 20};
        GameObject& wall = world.CreateGameObject("Wall");
        wall.GetTransform().SetPosition({0, 0.5f, 0});
        wall.AddComponent<NavMeshObstacle>().size = {2, 1, 8};
        ASSERT_EQ(NavigationSystem::Of(world).BakeScene(world).Error(), "");
    }
    // The position is set before the component is added, because the agent joins the crowd at
    // once, where its object stands.
    NavMeshAgent& MakeAgent(Vector3 at) {
        GameObject& go = world.CreateGameObject("Visitor");
        go.GetTransform().SetPosition(at);
        return go.AddComponent<NavMeshAgent>();
    }
    World world;
};

// The straight line from x = -5 to x = 5 at z = 0 runs through the wall, so the agent has to go
// round one of its ends.
TEST_F(NavMeshAgentTest, TransformFollowsTheAgentAroundTheWallAndFacesItsWay) {
    NavMeshAgent& agent = MakeAgent({-5, 0, 0});
    Walker& walker = agent.GetGameObject().AddComponent<Walker>();
    walker.target = {5, 0, 0};
    ASSERT_TRUE(agent.IsOnNavMesh());
    Transform& t = agent.GetTransform();
    bool facedTravel = false;
    // The cap of 1200 steps, 20 seconds, lets a stuck agent fail the assertion after the loop
    // instead of hanging the run.
    for (int f = 0; f < 60 * 20 && walker.arrivedFrame < 0; ++f) {
        world.Step();
        ASSERT_FALSE(navtest::InsideWall(t.Position())) << t.Position().x << ", " << t.Position().z;
        const Vector3 v = agent.Velocity();
        // Facing is compared only above 1 unit/s, where the velocity gives a clear direction. One
        // frame within about 18 degrees (dot above 0.95) is enough, so turning at corners does no
        // harm.
        if (v.Magnitude() > 1.0f) facedTravel |= Vector3::Dot(t.Forward(), v.Normalized()) > 0.95f;
    }
    ASSERT_GE(walker.arrivedFrame, 0) << "never arrived";
    EXPECT_TRUE(facedTravel);
    EXPECT_NEAR(t.Position().x, 5.0f, 0.1f);
    EXPECT_NEAR(t.Position().z, 0.0f, 0.1f);
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    EXPECT_NEAR(agent.Destination().x, 5.0f, 0.01f);
}

TEST_F(NavMeshAgentTest, PathPendingUntilTheNavigationStep) {
    // At z = 6 the way passes the wall's end at z = 4, so the path is straight and its length
    // about 10, less what the first step walks.
    NavMeshAgent& agent = MakeAgent({-5, 0, 6});
    ASSERT_TRUE(agent.SetDestination({5, 0, 6}));
    EXPECT_TRUE(agent.PathPending());
    EXPECT_FALSE(agent.HasPath());
    world.Step();
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasPath());
    EXPECT_NEAR(agent.RemainingDistance(), 10.0f, 0.2f);
    EXPECT_FALSE(agent.SetDestination({60, 0, 60}));  // nowhere near the mesh
}

// Disabling the component or deactivating the object takes the agent out of
// the crowd; enabling puts it back where the object then stands.
TEST_F(NavMeshAgentTest, DisablingLeavesTheCrowdAndEnablingRejoinsWhereTheObjectStands) {
    NavMeshAgent& agent = MakeAgent({-5, 0, 6});
    NavCrowd& crowd = *NavigationSystem::Of(world).Crowd();
    agent.SetDestination({5, 0, 6});
    for (int f = 0; f < 30; ++f) world.Step();
    // Makes sure the agent is really under way, half a unit or more from its start, before it is
    // switched off.
    ASSERT_GT(agent.GetTransform().Position().x, -4.5f);

    // Plain function pointers, so the lambdas in the table must not capture anything.
    struct Toggle {
        const char* name;
        void (*off)(NavMeshAgent&);
        void (*on)(NavMeshAgent&);
    };
    const Toggle toggles[] = {
        {"component", [](NavMeshAgent& a) { a.SetEnabled(false); },
         [](NavMeshAgent& a) { a.SetEnabled(true); }},
        {"object", [](NavMeshAgent& a) { a.GetGameObject().SetActive(false); },
         [](NavMeshAgent& a) { a.GetGameObject().SetActive(true); }},
    };
    // Both rounds use the same agent: the second starts where the first put it down, at (-6, 0,
    // -6), enabled and without a path.
    for (const Toggle& toggle : toggles) {
        SCOPED_TRACE(toggle.name);
        toggle.off(agent);
        EXPECT_FALSE(agent.IsOnNavMesh());
        EXPECT_EQ(crowd.ActiveCount(), 0);
        EXPECT_FALSE(agent.SetDestination({5, 0, 6}));
        agent.GetTransform().SetPosition({-6, 1, -6});  // moved while off, e.g. by a tween
        // A step while off must leave the object alone. If it wrote the old crowd position back,
        // the x and z checks below would fail.
        world.Step();
        toggle.on(agent);
        // No step runs between switching on and these checks, so rejoining has to happen within
        // the call itself.
        ASSERT_TRUE(agent.IsOnNavMesh());
        EXPECT_FALSE(agent.HasPath());
        const Vector3 p = agent.GetTransform().Position();
        EXPECT_NEAR(p.x, -6.0f, 0.01f);
        EXPECT_NEAR(p.y, 0.0f, 0.05f);  // put down on the ground
        EXPECT_NEAR(p.z, -6.0f, 0.01f);
    }
}

TEST_F(NavMeshAgentTest, FieldWritesReachTheCrowdAtTheNextStep) {
    NavMeshAgent& agent = MakeAgent({-5, 0, 6});
    NavCrowd& crowd = *NavigationSystem::Of(world).Crowd();
    agent.speed = 1.0f;
    // At 100 units/s² the agent reaches 1 unit/s in 0.01 s, less than one step, so 60 steps carry
    // it about one unit, from x = -5 to -4.
    agent.acceleration = 100.0f;
    agent.SetAvoidancePriority(0);
    EXPECT_EQ(crowd.Params(NavAgentId(0)).avoidancePriority, 0);  // setters apply at once
    agent.SetDestination({5, 0, 6});
    for (int f = 0; f < 60; ++f) world.Step();
    EXPECT_NEAR(agent.GetTransform().Position().x, -4.0f, 0.1f);  // one second at 1 unit/s
    EXPECT_NEAR(agent.Velocity().Magnitude(), 1.0f, 0.05f);

    // The body's size follows the object's scale.
    agent.GetTransform().SetLocalScale({0.4f, 0.5f, 0.4f});
    world.Step();
    // Width and height are scaled by different factors, 0.4 and 0.5, so mixing up the axes would
    // show.
    EXPECT_NEAR(crowd.Params(NavAgentId(0)).radius, agent.radius * 0.4f, 1e-5f);
    EXPECT_NEAR(crowd.Params(NavAgentId(0)).height, agent.height * 0.5f, 1e-5f);
}

// Copies get their own agent; a disabled template agent stays out of the
// crowd until the copy enables it, as visitors do after their entry walk.
TEST_F(NavMeshAgentTest, CopiesGetTheirOwnAgents) {
    NavCrowd& crowd = *NavigationSystem::Of(world).Crowd();
    NavMeshAgent& walking = MakeAgent({-5, 0, 6});
    walking.speed = 2.0f;
    walking.SetDestination({5, 0, 6});
    // The step gives the source a path, so the check below proves that the copy does not take it
    // over, while the speed field is copied.
    world.Step();
    GameObject& copy = world.Instantiate(walking.GetGameObject(), Vector3{-5, 0, -6}, Quaternion::Identity());
    NavMeshAgent* copied = copy.GetComponent<NavMeshAgent>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->IsOnNavMesh());
    EXPECT_FALSE(copied->HasPath());
    EXPECT_EQ(copied->speed, 2.0f);
    EXPECT_EQ(crowd.ActiveCount(), 2);

    GameObject& templ = world.CreateTemplate("VisitorTemplate");
    // Disabled on the template, so its copies start disabled too. The count stays at 2 until the
    // copy is enabled.
    templ.AddComponent<NavMeshAgent>().SetEnabled(false);
    GameObject& visitor = world.Instantiate(templ, Vector3{6, 0, -6}, Quaternion::Identity());
    NavMeshAgent* agent = visitor.GetComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_EQ(crowd.ActiveCount(), 2);
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_EQ(crowd.ActiveCount(), 3);
}

TEST(NavigationSystemTest, ComponentsAreRegisteredForSceneFiles) {
    struct Case {
        const char* type;
        const char* field;
    };
    // Types and fields are looked up by these strings, so renaming one in the code without the
    // registration name staying the same fails here.
    for (const Case& c : {Case{"NavMeshAgent", "avoidancePriority"}, Case{"NavMeshAgent", "stoppingDistance"},
                          Case{"NavMeshSurface", "size"}, Case{"NavMeshObstacle", "carving"}}) {
        SCOPED_TRACE(c.type);
        const ComponentType* type = ComponentRegistry::Find(c.type);
        ASSERT_NE(type, nullptr);
        EXPECT_NE(type->FindField(c.field), nullptr) << c.field;
    }
}

// An obstacle made from the solids below it carves them, hidden ones too (a
// ride not raised yet), but neither triggers nor bodies; switched off after
// the scene was baked, it has the scene baked again at the next step.
TEST(NavigationSystemTest, ObstaclesFromCollidersCarveTheSolidsAndGoingOffBakesAgain) {
    World world;
    world.CreateGameObject("Ground").AddComponent<NavMeshSurface>().size = {20, 0, 20};
    GameObject& ride = world.CreateGameObject("Ride");
    // The three children differ in one respect each: a hidden solid, a trigger, and a collider on
    // an object with a body. Only the first may carve.
    auto& obstacle = ride.AddComponent<NavMeshObstacle>();
    obstacle.fromColliders = true;
    GameObject& model = world.CreateGameObject("Model", &ride.GetTransform());
    model.SetActive(false);
    GameObject& fence = world.CreateGameObject("Fence", &model.GetTransform());
    fence.GetTransform().SetPosition({0, 1, 0});
    fence.AddComponent<BoxCollider>().size = {0.2f, 2, 20};  // across the whole ground, thinner than a cell
    GameObject& zone = world.CreateGameObject("Zone", &ride.GetTransform());
    zone.GetTransform().SetPosition({4, 1, 4});
    auto& trigger = zone.AddComponent<BoxCollider>();
    trigger.size = {2, 2, 2};
    trigger.isTrigger = true;
    GameObject& cart = world.CreateGameObject("Cart", &ride.GetTransform());
    cart.GetTransform().SetPosition({-4, 1, -4});
    cart.AddComponent<Rigidbody>().isKinematic = true;
    cart.AddComponent<BoxCollider>().size = {2, 2, 2};
    ASSERT_EQ(NavigationSystem::Of(world).BakeScene(world).Error(), "");
    NavigationSystem& nav = NavigationSystem::Of(world);
    // The fence spans z from -10 to 10, the full depth of the ground, so there is no way round it
    // and the path can only be partial.
    EXPECT_EQ(nav.Mesh()->FindPath({-5, 0, 0}, {5, 0, 0}).status, NavPathStatus::Partial);
    Vector3 out;
    // Both points are the centres of 2 x 2 footprints. With a reach of 0.1 they would find no mesh
    // if the trigger or the cart had carved.
    EXPECT_TRUE(nav.SamplePosition({4, 0, 4}, 0.1f, &out));
    EXPECT_TRUE(nav.SamplePosition({-4, 0, -4}, 0.1f, &out));

    world.Step();
    // The explicit BakeScene above is the one counted here.
    EXPECT_EQ(nav.SceneBakeCount(), 1);  // nothing changed
    obstacle.SetEnabled(false);
    world.Step();
    EXPECT_EQ(nav.SceneBakeCount(), 2);
    // The mesh is fetched again instead of kept from before, as the new bake may have replaced it.
    EXPECT_EQ(nav.Mesh()->FindPath({-5, 0, 0}, {5, 0, 0}).status, NavPathStatus::Complete);
}

TEST(NavigationSystemTest, AgentsWaitForTheMeshAndBakeErrorsAreReported) {
    World world;
    GameObject& go = world.CreateGameObject("Early");
    go.GetTransform().SetPosition({1, 0, 1});
    NavMeshAgent& agent = go.AddComponent<NavMeshAgent>();
    // The agent is added before any bake, so it has no mesh to stand on and refuses destinations.
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({2, 0, 2}));

    Status bare = NavigationSystem::Of(world).BakeScene(world);
    EXPECT_FALSE(bare);
    // The message has to name the component the scene lacks.
    EXPECT_NE(bare.Error().find("NavMeshSurface"), std::string::npos) << bare.Error();

    world.CreateGameObject("Ground").AddComponent<NavMeshSurface>();
    ASSERT_EQ(NavigationSystem::Of(world).BakeScene(world).Error(), "");
    // The bake itself takes in the waiting agent; no step is needed first.
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_TRUE(agent.SetDestination({4, 0, 4}));
    world.Step();
    ASSERT_TRUE(agent.HasPath());

    // A re-bake (the park grew) keeps a walking agent on its way.
    GameObject& more = world.CreateGameObject("MoreGround");
    more.GetTransform().SetPosition({10, 0, 0});
    more.AddComponent<NavMeshSurface>();
    ASSERT_EQ(NavigationSystem::Of(world).BakeScene(world).Error(), "");
    // The destination survives the new bake but the path has to be found again, hence pending
    // until the next step.
    EXPECT_TRUE(agent.PathPending());
    EXPECT_NEAR(agent.Destination().x, 4.0f, 0.01f);
    // Both states are tested because the route starts out pending and becomes a path only in a
    // step. It gives up after 300 steps, 5 seconds.
    for (int f = 0; f < 60 * 5 && (agent.PathPending() || agent.HasPath()); ++f) world.Step();
    EXPECT_NEAR(agent.GetTransform().Position().x, 4.0f, 0.1f);
    EXPECT_NEAR(agent.GetTransform().Position().z, 4.0f, 0.1f);
}

}  // namespace
