/*
 * Drives small worlds frame by frame and compares what their components recorded with the exact
 * order or frame expected. Recorder writes lifecycle calls to the shared gCalls list, Linker
 * carries references through Instantiate, and Waiter logs from coroutines into its own list. Most
 * tests build a World, add one of these, advance it with Step or RunFrames and read the record.
 * The last tests track which world counts as current while several are created and destroyed, so
 * no world may outlive its test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/runtime/World.h"

using namespace engine;

namespace {
// Shared by all Recorders in all tests, including those that do not read it, so a test comparing
// the list must clear it first.
std::vector<std::string> gCalls;

class Recorder : public Behaviour {
    PARK_COMPONENT(Recorder, Behaviour)
public:
    std::string label = "r";
    void Awake() override { gCalls.push_back(label + ".Awake"); }
    void OnEnable() override { gCalls.push_back(label + ".OnEnable"); }
    void Start() override { gCalls.push_back(label + ".Start"); }
    // Counted and not logged, so the exact call lists do not depend on how many fixed steps fall
    // within a frame.
    void FixedUpdate() override { fixedCount++; }
    void Update() override { gCalls.push_back(label + ".Update"); }
    void LateUpdate() override { gCalls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
    int fixedCount = 0;
};

class Linker : public Behaviour {
    PARK_COMPONENT(Linker, Behaviour)
public:
    Ref<GameObject> target;
    Ref<Transform> child;
    std::vector<Ref<Linker>> others;
    int value = 0;
    // Registers one field of each shape the Instantiate test compares: an object reference, a
    // transform reference, a list of references and a plain value.
    static void RegisterFields(TypeBuilder<Linker>& t) {
        PARK_FIELD(t, target);
        PARK_FIELD(t, child);
        PARK_FIELD(t, others);
        PARK_FIELD(t, value);
    }
};

class Waiter : public Behaviour {
    PARK_COMPONENT(Waiter, Behaviour)
public:
    std::vector<std::string> log;
    Routine Seq(float s) {
        log.push_back("begin");
        co_await WaitForSeconds{s};
        // Logs the frame number so that a test can pin the exact frame of resumption, not just
        // that it happened.
        log.push_back("after " + std::to_string(GetWorld().GetTime().frameCount));
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime{s};
        log.push_back("real");
    }
    Routine EndFrame() {
        co_await EndOfFrame{};
        log.push_back("end");
    }
};
}  // namespace

TEST(World, LifecycleOrderAcrossFrames) {
    gCalls.clear();
    World world;
    auto& go = world.CreateGameObject("A");
    go.AddComponent<Recorder>();
    // On an active object both calls happen inside AddComponent, while Start waits for the next
    // frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    world.Step();
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST(World, AwakeRunsForDisabledBehaviourButStartWaitsForEnable) {
    gCalls.clear();
    World world;
    auto& go = world.CreateGameObject("A");
    go.SetActive(false);
    auto& r = go.AddComponent<Recorder>();
    r.SetEnabled(false);
    EXPECT_TRUE(gCalls.empty());  // object inactive: nothing yet
    go.SetActive(true);
    // Activating the object wakes the component although it is disabled; OnEnable and Start still
    // wait for SetEnabled.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake"}));
    world.Step();
    EXPECT_EQ(gCalls.size(), 1u);
    r.SetEnabled(true);
    world.Step();
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST(World, FixedStepsFollowTheAccumulator) {
    World world;  // 1/60 s frames, 0.02 s steps: 50 steps per simulated second
    auto& r = world.CreateGameObject("A").AddComponent<Recorder>();
    world.RunFrames(60);
    EXPECT_EQ(r.fixedCount, 50);
    // At scale zero frames add no simulated time, so the count has to stay at 50 over another 60
    // frames.
    world.GetTime().timeScale = 0.0f;
    world.RunFrames(60);
    EXPECT_EQ(r.fixedCount, 50);
}

TEST(World, RefReadsEmptyOnlyAfterTheFrameOfDestruction) {
    gCalls.clear();
    World world;
    auto& go = world.CreateGameObject("A");
    auto& child = world.CreateGameObject("B", &go.GetTransform());
    // The reference is to a component of the child, while the parent is what gets destroyed, so
    // this also covers destruction reaching down the hierarchy.
    Ref<Recorder> r = child.AddComponent<Recorder>();
    Ref<GameObject> g = go;
    world.Destroy(go);
    EXPECT_TRUE(r);  // still there until the end of the frame
    world.Step();
    EXPECT_FALSE(r);
    EXPECT_FALSE(g);
    EXPECT_EQ(gCalls.back(), "r.OnDestroy");
    EXPECT_EQ(world.Find("B"), nullptr);
}

TEST(World, InstantiateRemapsInsideReferencesAndKeepsOutsideOnes) {
    World world;
    auto& outside = world.CreateGameObject("Outside");
    auto& tpl = world.CreateTemplate("Tpl");
    auto& inner = world.CreateGameObject("Inner", &tpl.GetTransform());
    auto& l = tpl.AddComponent<Linker>();
    auto& li = inner.AddComponent<Linker>();
    // The target lies outside the template and must stay as it is in the copy. The child and the
    // list entries point inside and must move to the copy's own objects.
    l.target = outside;
    l.child = inner.GetTransform();
    // Inner first, root second: the list's order has to survive the copy, as entries 0 and 1 are
    // compared separately below.
    l.others = {Ref<Linker>(li), Ref<Linker>(l)};
    l.value = 7;
    EXPECT_EQ(world.FindObjectOfType<Linker>(), nullptr);  // templates are not in the scene

    auto& copy = world.Instantiate(tpl);
    auto* cl = copy.GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->value, 7);
    EXPECT_EQ(cl->target.Get(), &outside);
    EXPECT_EQ(cl->child.Get(), copy.GetTransform().GetChild(0));
    EXPECT_EQ(cl->others[1].Get(), cl);
    EXPECT_EQ(cl->others[0].Get(), copy.GetTransform().GetChild(0)->GetGameObject().GetComponent<Linker>());
    EXPECT_TRUE(copy.ActiveInHierarchy());
    EXPECT_EQ(world.FindObjectOfType<Linker>(), cl);
}

TEST(World, TransformHierarchyAndEuler) {
    World world;
    auto& p = world.CreateGameObject("P");
    auto& c = world.CreateGameObject("C", &p.GetTransform());
    p.GetTransform().SetPosition({1, 0, 0});
    p.GetTransform().SetEulerAngles({0, 90, 0});
    c.GetTransform().SetLocalPosition({0, 0, 1});
    // Yaw 90 turns the local offset (0, 0, 1) into (1, 0, 0); adding the parent's (1, 0, 0) gives
    // (2, 0, 0).
    Vector3 w = c.GetTransform().Position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    // Detaching keeps the world position. Had the local offset been kept instead, x would drop
    // from 2 to 0.
    c.GetTransform().SetParent(nullptr);
    EXPECT_NEAR(c.GetTransform().Position().x, 2, 1e-5);
    EXPECT_EQ(world.FindByPath("/C"), &c);
    // Euler read-back wraps into [0, 360)
    p.GetTransform().SetEulerAngles({0, -30, 0});
    EXPECT_NEAR(p.GetTransform().EulerAngles().y, 330, 1e-3);
    p.SetActive(false);
    // Find passes over inactive objects.
    EXPECT_FALSE(world.Find("P"));
}

TEST(Routines, ZeroWaitResumesNextFrameAndNeverInsideTheCall) {
    World world;
    auto& w = world.CreateGameObject("A").AddComponent<Waiter>();
    w.StartRoutine(w.Seq(0.0f));
    // The routine's first part has run before any Step, up to its first wait.
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin"}));
    world.Step();
    // Even a wait of zero seconds gives up control until the next frame.
    EXPECT_EQ(w.log.back(), "after 1");
}

TEST(Routines, ScaledWaitStopsAtTimeScaleZeroRealtimeDoesNot) {
    World world;
    auto& w = world.CreateGameObject("A").AddComponent<Waiter>();
    world.GetTime().timeScale = 0.0f;
    w.StartRoutine(w.Seq(1.0f));
    w.StartRoutine(w.Realtime(1.0f));
    // 59 frames of 1/60 s fall just short of one second; the 60th completes the real-time wait
    // while the scaled one stands still.
    world.RunFrames(59);
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin"}));
    world.RunFrames(1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin", "real"}));
    world.RunFrames(600);
    EXPECT_EQ(w.log.size(), 2u);
}

TEST(Routines, OneSecondWaitEndsAtTheSixtiethFrame) {
    World world;
    auto& w = world.CreateGameObject("A").AddComponent<Waiter>();
    w.StartRoutine(w.Seq(1.0f));
    world.RunFrames(70);
    // Sixty additions of 1/60 in floating point need not total exactly 1, yet the routine must
    // wake at frame 60 and not one later.
    EXPECT_EQ(w.log.back(), "after 60");
}

TEST(Routines, DeactivationDropsDisablingKeeps) {
    World world;
    auto& go = world.CreateGameObject("A");
    auto& w = go.AddComponent<Waiter>();
    w.StartRoutine(w.Seq(0.5f));
    w.SetEnabled(false);
    // Half a second is 30 frames, so 40 leave room for the wait to end.
    world.RunFrames(40);
    EXPECT_EQ(w.log.size(), 2u);  // disabled: still ran

    w.SetEnabled(true);
    w.StartRoutine(w.Seq(0.5f));
    // Off and on again within one frame: dropping happens at deactivation, so the quick return
    // does not rescue the routine. The third log entry is the second routine's "begin".
    go.SetActive(false);
    go.SetActive(true);
    world.RunFrames(40);
    EXPECT_EQ(w.log.size(), 3u);  // dropped, and not revived
    EXPECT_EQ(world.Routines().ActiveCount(), 0u);
}

TEST(Routines, StopByHandleAndEndOfFrame) {
    World world;
    auto& w = world.CreateGameObject("A").AddComponent<Waiter>();
    RoutineHandle h = w.StartRoutine(w.Seq(0.1f));
    w.StopRoutine(h);
    w.StartRoutine(w.EndFrame());
    // The stopped wait would have ended after about 6 frames, so 30 frames show that its "after"
    // entry does not come.
    world.RunFrames(30);
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin", "end"}));
    w.StopRoutine(h);  // stopping a finished routine is harmless
}

TEST(World, ObjectsMadeSinceAReadingAreVisitedAfterRemovals) {
    World world;
    GameObject& old = world.CreateGameObject("Old");
    world.CreateGameObject("Older");
    const uint64_t made = world.ObjectsMade();
    world.CreateTemplate("Template");  // never visited
    world.CreateGameObject("New1");
    GameObject& gone = world.CreateGameObject("Gone");
    world.CreateGameObject("New2");
    world.Destroy(gone);
    // Removing an object older than the reading shifts the later ones forward in the list, so a
    // visit starting at a remembered position could miss New1.
    world.Destroy(old);
    world.Step();  // the destroyed leave the list
    std::vector<std::string> seen;
    world.ForEachObjectMadeSince(made, [&](GameObject& go) { seen.push_back(go.Name()); });
    // Every new object in creation order; an older one may come first.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(seen.end() - 2, seen.end()),
              (std::vector<std::string>{"New1", "New2"}));
    seen.clear();
    world.ForEachObjectMadeSince(world.ObjectsMade(), [&](GameObject& go) { seen.push_back(go.Name()); });
    EXPECT_TRUE(seen.empty());
}

// The current world is the newest one alive, whatever order worlds end in:
// never one already destroyed. (A world cannot be moved: objects hold it by
// reference.)
static_assert(!std::is_move_constructible_v<engine::World>);
static_assert(!std::is_move_assignable_v<engine::World>);

TEST(World, CurrentIsNeverAWorldAlreadyDestroyed) {
    // Requires that no earlier test left a world alive.
    ASSERT_EQ(World::Current(), nullptr);
    {  // the older ends first, then the newer
        auto a = std::make_unique<World>();
        auto b = std::make_unique<World>();
        EXPECT_EQ(World::Current(), b.get());
        a.reset();
        EXPECT_EQ(World::Current(), b.get());
        b.reset();
        EXPECT_EQ(World::Current(), nullptr);
    }
    {  // the newer ends first
        auto a = std::make_unique<World>();
        auto b = std::make_unique<World>();
        b.reset();
        EXPECT_EQ(World::Current(), a.get());
        a.reset();
        EXPECT_EQ(World::Current(), nullptr);
    }
    {  // one in the middle ends while another is current, and a new one comes
        auto a = std::make_unique<World>();
        auto b = std::make_unique<World>();
        auto c = std::make_unique<World>();
        b.reset();
        EXPECT_EQ(World::Current(), c.get());
        auto d = std::make_unique<World>();
        d.reset();
        // The newest world ends and the role falls back to c, the newest of those left.
        EXPECT_EQ(World::Current(), c.get());
        c.reset();
        // Falls back past b, which ended while c was current, to a.
        EXPECT_EQ(World::Current(), a.get());
        a.reset();
        EXPECT_EQ(World::Current(), nullptr);
    }
}

namespace {
// Compared as an address after the world is gone, and not to be dereferenced then.
World* gSeenAtDestroy = nullptr;
class CurrentWatcher : public Behaviour {
    PARK_COMPONENT(CurrentWatcher, Behaviour)
public:
    void OnDestroy() override { gSeenAtDestroy = World::Current(); }
};
}  // namespace

// A component ending with its world finds that world still current.
TEST(World, ItsObjectsSeeTheirWorldCurrentWhileItEnds) {
    auto older = std::make_unique<World>();
    auto w = std::make_unique<World>();
    w->CreateGameObject("Watcher").AddComponent<CurrentWatcher>();
    // Saved beforehand, because w holds null after the reset.
    World* const expected = w.get();
    older.reset();
    w.reset();
    EXPECT_EQ(gSeenAtDestroy, expected);
    EXPECT_EQ(World::Current(), nullptr);
}
