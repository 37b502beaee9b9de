/*
 * Checks how a MonoSingleton finds, creates, replaces and forgets the one instance of its class.
 * An instance can become known in two ways: through the component's own creation step, or through
 * the first call of instance(), which searches the world and makes a temporary object if it finds
 * none. The tests vary which of the two comes first and watch Init, the warnings and the mark that
 * keeps an object over a scene load.
 */
#include <gtest/gtest.h>

#include "core/MonoSingleton.h"
#include "engine/runtime/Log.h"

using namespace engine;

namespace {
// Keeps the inherited creation step, so adding it to a running world registers it without a call
// to instance().
class TestManager : public MonoSingleton<TestManager> {
    PARK_COMPONENT(TestManager, MonoSingleton<TestManager>)
public:
    static inline int initCalls = 0;
    void Init() override { ++initCalls; }
};

// A manager with its own (empty) creation step, like the hiring manager.
class QuietManager : public MonoSingleton<QuietManager> {
    PARK_COMPONENT(QuietManager, MonoSingleton<QuietManager>)
public:
    static inline int initCalls = 0;
    void Awake() override {}
    void Init() override { ++initCalls; }
};

// Counts only warnings whose whole text matches, so a reworded message gives 0.
int CountWarnings(const std::string& text) {
    int n = 0;
    for (const auto& l : Log::Recent())
        if (l.level == LogLevel::Warning && l.text == text) ++n;
    return n;
}
}  // namespace

TEST(MonoSingleton, MissingManagerGetsATemporaryInstanceOnce) {
    World world;
    TestManager* a = TestManager::instance();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(TestManager::isTemporaryInstance());
    EXPECT_EQ(a->GetGameObject().Name(), "Temp Instance of TestManager");
    EXPECT_EQ(CountWarnings("No instance of TestManager, a temporary one is created."), 1);
    EXPECT_EQ(TestManager::initCalls, 1);
    EXPECT_EQ(TestManager::instance(), a);
    // The warning belongs to the creation, not to the access: a second instance() call adds none.
    EXPECT_EQ(CountWarnings("No instance of TestManager, a temporary one is created."), 1);
    EXPECT_EQ(TestManager::initCalls, 1);
}

TEST(MonoSingleton, SceneInstanceIsFoundAndInitialisedOnce) {
    World world;
    auto& go = world.CreateGameObject("Managers");
    auto& m = go.AddComponent<TestManager>();
    EXPECT_EQ(TestManager::initCalls, 1);
    EXPECT_TRUE(go.SurvivesSceneLoad());
    EXPECT_EQ(TestManager::instance(), &m);
    EXPECT_FALSE(TestManager::isTemporaryInstance());
    EXPECT_EQ(TestManager::initCalls, 1);
}

TEST(MonoSingleton, AccessBeforeCreationStepInitialisesWithoutKeepAlive) {
    World world;
    world.BeginConstruction();  // as a scene load: components exist before their Awake
    auto& go = world.CreateGameObject("Managers");
    auto& m = go.AddComponent<TestManager>();
    // The component is found by search here, before its Awake has run.
    EXPECT_EQ(TestManager::instance(), &m);
    EXPECT_EQ(TestManager::initCalls, 1);
    world.EndConstruction();  // its own creation step finds it registered and initialised
    EXPECT_EQ(TestManager::initCalls, 1);
    // The mark is set only when the creation step itself does the registering. Here instance()
    // came first, so the object would go with its scene.
    EXPECT_FALSE(go.SurvivesSceneLoad());
}

TEST(MonoSingleton, SecondInstanceReplacesTheFirstAtOnce) {
    World world;
    auto& a = world.CreateGameObject("A");
    // A Ref turns false once its component is destroyed, where a plain reference would be left
    // dangling.
    Ref<TestManager> first = a.AddComponent<TestManager>();
    auto& b = world.CreateGameObject("B").AddComponent<TestManager>();
    EXPECT_FALSE(first);                      // the older component is gone at once
    EXPECT_TRUE(world.Find("A") != nullptr);  // its object stays
    EXPECT_EQ(TestManager::instance(), &b);
    // Still a single Init: the component that takes over gets no call of its own.
    EXPECT_EQ(TestManager::initCalls, 1);
}

TEST(MonoSingleton, OwnCreationStepRegistersOnlyThroughInstance) {
    World world;
    auto& go = world.CreateGameObject("Hire");
    auto& m = go.AddComponent<QuietManager>();
    EXPECT_EQ(QuietManager::initCalls, 0);
    EXPECT_EQ(QuietManager::instance(), &m);
    EXPECT_EQ(QuietManager::initCalls, 1);
    // Registering through instance() does not set the mark either, as the empty Awake skipped that
    // step.
    EXPECT_FALSE(go.SurvivesSceneLoad());
}

TEST(MonoSingleton, QuitForgetsTheInstanceSoTheSceneIsSearchedAgain) {
    World world;
    auto& m1 = world.CreateGameObject("A").AddComponent<TestManager>();
    world.Quit();
    // After quit the accessor searches again (and finds the same live one).
    EXPECT_EQ(TestManager::instance(), &m1);
    // Finding the instance again is no new start: Init is not repeated, and a component from the
    // scene does not count as temporary.
    EXPECT_EQ(TestManager::initCalls, 1);
    EXPECT_FALSE(TestManager::isTemporaryInstance());
}
