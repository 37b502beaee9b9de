/*
 * Checks the small helpers game code leans on: delayed actions, random picks, rounding, stored
 * values and object reuse. The delayed actions need a World that is stepped by hand, since a wait
 * advances only with its frames. The random child registry, the log and the installed preference
 * store are reached through static calls, so what one test leaves there can be seen by the next.
 * The pool test works on objects of its own World and never steps it.
 */
#include <gtest/gtest.h>

#include "core/ExtensionMethods.h"
#include "core/PoolingSystem.h"
#include "core/StoredProperty.h"
#include "core/TorvMethods.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {
// Has no behaviour of its own; the waits below need a component to belong to.
class Owner : public Behaviour {
    PARK_COMPONENT(Owner, Behaviour)
};
}  // namespace

TEST(DeferredAction, FiresOnceAfterTheDelayNeverInsideTheCall) {
    World world;
    auto& o = world.CreateGameObject("O").AddComponent<Owner>();
    int fired = 0;
    // Even a zero delay must wait for the next Step, so a caller can finish its own work before
    // the action runs.
    TorvMethods::Wait([&] { ++fired; }, 0.0f, o);
    EXPECT_EQ(fired, 0);
    world.Step();
    EXPECT_EQ(fired, 1);
    world.RunFrames(10);
    EXPECT_EQ(fired, 1);

    int late = 0;
    ExtensionMethods::Wait(
        o, [&] { ++late; }, 1.0f);
    // A frame lasts 1/60 s: after 59 frames the one-second wait is still short, and the 60th
    // completes it.
    world.RunFrames(59);
    EXPECT_EQ(late, 0);
    world.Step();
    EXPECT_EQ(late, 1);
}

TEST(DeferredAction, TimeScaleZeroStopsScaledButNotRealTime) {
    World world;
    auto& o = world.CreateGameObject("O").AddComponent<Owner>();
    world.GetTime().timeScale = 0.0f;
    int scaled = 0, real = 0;
    TorvMethods::Wait([&] { ++scaled; }, 0.5f, o);
    TorvMethods::Wait([&] { ++real; }, 0.5f, o, true);
    // 120 frames are two real seconds, four times the delay, while scaled time has not moved at
    // all.
    world.RunFrames(120);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
}

TEST(DeferredAction, StopAndDeactivationDropIt) {
    World world;
    auto& go = world.CreateGameObject("O");
    auto& o = go.AddComponent<Owner>();
    int fired = 0;
    RoutineHandle h = TorvMethods::Wait([&] { ++fired; }, 0.2f, o);
    TorvMethods::StopWaitAction(h, o);
    TorvMethods::Wait([&] { ++fired; }, 0.2f, o);
    // Deactivating the object drops the second wait and reactivating does not bring it back. The
    // 60 frames run well past 0.2 s, so a survivor would be counted.
    go.SetActive(false);
    go.SetActive(true);
    world.RunFrames(60);
    EXPECT_EQ(fired, 0);
    o.SetEnabled(false);  // disabling alone keeps it
    TorvMethods::Wait([&] { ++fired; }, 0.2f, o);
    world.RunFrames(60);
    EXPECT_EQ(fired, 1);
    TorvMethods::StopWaitAction(h, o);  // stopping a finished one does nothing
}

TEST(Helpers, ArraysAndValues) {
    World world;
    EXPECT_TRUE(ExtensionMethods::RandomArray(std::vector<int>{}).empty());
    EXPECT_EQ(ExtensionMethods::RandomArray(std::vector<int>{5}), std::vector<int>{5});
    std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
    auto p = ExtensionMethods::RandomArray(v);
    EXPECT_EQ(ExtensionMethods::RandomArray(v), p);  // same clock tick, same permutation
    std::sort(p.begin(), p.end());
    EXPECT_EQ(p, v);
    EXPECT_EQ(ExtensionMethods::AddtoArray(std::vector<int>{}, 3), std::vector<int>{3});

    // With the last argument true a single draw fills all three axes. It comes from the x range, 1
    // to 2, although y and z are given 5 to 9.
    Vector3 same = ExtensionMethods::Random({}, {1, 5, 5}, {2, 9, 9}, true);
    EXPECT_EQ(same.x, same.y);
    EXPECT_EQ(same.y, same.z);
    EXPECT_GE(same.x, 1.0f);
    EXPECT_LE(same.x, 2.0f);

    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 1.25, which a float holds
    // exactly, gives 1.2.
    EXPECT_EQ(ExtensionMethods::Round(2.5f, 0), 2.0f);
    EXPECT_EQ(ExtensionMethods::Round(3.5f, 0), 4.0f);
    EXPECT_FLOAT_EQ(ExtensionMethods::Round(1.25f, 1), 1.2f);

    ExtensionMethods::Print(nullptr, "");
    EXPECT_EQ(Log::Recent().back().text, "<color=#00cc00><b></b></color>");
}

TEST(Helpers, RandomStringPiecesKeepEmptyOnes) {
    // The pick is random, so many draws give a wrong piece the chance to show; no particular piece
    // has to turn up.
    for (int i = 0; i < 50; ++i) {
        std::string s = TorvMethods::GetRendomStringWithSpliter("a,,b", ',');
        EXPECT_TRUE(s == "a" || s == "" || s == "b") << s;
    }
}

TEST(RandomChildRegistry, RepeatsAfterSevenRedrawsAndListGrows) {
    Random::Seed(42);
    // Only one child: every draw repeats, the list still grows by one per draw.
    EXPECT_EQ(ExtensionMethods::GetRandomIndexChild(nullptr, "cat", 1), 0);
    // Index 0 is the only choice, so redrawing cannot help and the call has to give up and return
    // the repeat.
    EXPECT_EQ(ExtensionMethods::GetRandomIndexChild(nullptr, "cat", 1), 0);
    EXPECT_EQ(ExtensionMethods::RandomChildsIndex().at("cat").size(), 2u);
    // With enough children, draws avoid repeats.
    for (int i = 0; i < 5; ++i) ExtensionMethods::GetRandomIndexChild(nullptr, "wide", 1000);
    // This is a copy, so sorting it leaves the registry's own draw order alone. Once sorted, equal
    // indices are neighbours and std::unique would find them.
    auto list = ExtensionMethods::RandomChildsIndex().at("wide");
    std::sort(list.begin(), list.end());
    EXPECT_EQ(std::unique(list.begin(), list.end()), list.end());
    ExtensionMethods::RandomChildRegister(nullptr, "objA", 3);
    ExtensionMethods::RandomChildRegister(nullptr, "objA", 4);
    EXPECT_EQ(ExtensionMethods::GetLastLevelChildIndex(nullptr, "objA"), 4);
}

TEST(StoredProperty, ReadsDefaultsAndWritesSaveAtOnce) {
    auto store = Prefs::MakeMemoryStore();
    // The store is installed as a raw pointer, so it has to be taken out again before the local
    // owner goes away at the end of the test.
    Prefs::Install(store.get());
    StoredInt level{std::string(StoreKeys::kCurrentLevel), 1};
    EXPECT_EQ(level.Get(), 1);
    // Compared as a difference, because the counter may already hold saves from elsewhere.
    uint64_t saves = Prefs::SaveCalls();
    level.Set(4);
    EXPECT_EQ(level.Get(), 4);
    EXPECT_EQ(Prefs::SaveCalls(), saves + 1);
    // A foreign value of 2 reads as on for one rule and off for the other.
    Prefs::SetInt("IsSound", 2);
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    // Both flags default to 1, so the false below comes from the stored 2.
    EXPECT_TRUE((StoredFlag{"IsSound", FlagRule::NonZeroIsTrue, 1}.Get()));
    EXPECT_FALSE((StoredFlag{"IsSound", FlagRule::OneIsTrue, 1}.Get()));
    EXPECT_EQ(StoreKeys::Compose(StoreKeys::kBuiltPrefix, "Ferris"), "BuiltFerris");
    Prefs::Install(nullptr);
}

TEST(Pool, ReusesTheLastReturnedObject) {
    World world;
    auto& tpl = world.CreateTemplate("Note");
    auto& pool = world.CreateGameObject("Pool").AddComponent<PoolingSystem>();
    pool.poolObj = tpl;
    GameObject* a = pool.GetObject();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(a->GetTransform().Parent(), &pool.GetTransform());
    pool.ReturnToPool(*a);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(pool.GetObject(), a);
    GameObject* b = pool.GetObject();
    GameObject* c = pool.GetObject();
    // All three are back in the order a, b, c, and the next request gets c: last in, first out.
    pool.ReturnToPool(*a);
    pool.ReturnToPool(*b);
    pool.ReturnToPool(*c);
    EXPECT_EQ(pool.GetObject(), c);
}
