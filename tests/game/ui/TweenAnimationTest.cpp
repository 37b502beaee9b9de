/*
 * Runs TweenAnimation in a bare world and compares position, scale or text with values worked out
 * for chosen moments. Make creates and configures one component inside a construction block,
 * Seconds then advances the world, and the checks read the result from the object or from the
 * tween handle t. The last test looks at the registered fields and methods instead of running an
 * animation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/runtime/World.h"
#include "engine/widgets/Text.h"
#include "runtime/ComponentRegistry.h"
#include "ui/TweenAnimation.h"

using namespace engine;

namespace {

struct TweenAnimationTest : ::testing::Test {
    World world;

    // A component configured the way a scene load does it: fields first,
    // then creation.
    TweenAnimation& Make(const std::function<void(TweenAnimation&)>& setup,
                         const std::function<void(GameObject&)>& prepare = nullptr) {
        world.BeginConstruction();
        GameObject& go = world.CreateGameObject("decoration");
        // Runs before the component is added, so the object already has its Text or its own scale
        // when the animation first reads it. The default nullptr gives an empty function, which
        // must not be called.
        if (prepare) prepare(go);
        auto& a = go.AddComponent<TweenAnimation>();
        setup(a);
        world.EndConstruction();
        return a;
    }
    void Seconds(float s) { world.RunSeconds(s); }
};

}  // namespace

TEST_F(TweenAnimationTest, DefaultsMoveTowardsTargetLinearYoyoForever) {
    auto& a = Make([](TweenAnimation& c) { c.target = {4, 0, 0}; });
    Transform& tr = a.GetTransform();
    EXPECT_EQ(a.duration, 2.0f);
    Seconds(1.0f);
    EXPECT_NEAR(tr.Position().x, 2.0f, 1e-3f);
    Seconds(1.0f);
    EXPECT_NEAR(tr.Position().x, 4.0f, 1e-3f);
    Seconds(1.0f);
    EXPECT_NEAR(tr.Position().x, 2.0f, 1e-3f);
    // 24 s have now passed, which is twelve legs of 2 s. An even number of yoyo legs ends back at
    // the start, and the tween is still active because the default loops have no end.
    Seconds(21.0f);
    EXPECT_NEAR(tr.Position().x, 0.0f, 1e-3f);
    EXPECT_TRUE(a.t.IsActive());
}

// The drawn value replaces duration itself, so the field can be read back after Make.
TEST_F(TweenAnimationTest, DurationMaxDrawsEachComponentsOwnDuration) {
    std::set<float> durations;
    for (int i = 0; i < 6; ++i) {
        auto& a = Make([](TweenAnimation& c) {
            c.duration = 1;
            c.durationMax = 3;
        });
        EXPECT_GE(a.duration, 1.0f);
        EXPECT_LE(a.duration, 3.0f);
        durations.insert(a.duration);
    }
    // Asks for just two different values among six draws, since single draws may coincide.
    EXPECT_GT(durations.size(), 1u);
}

TEST_F(TweenAnimationTest, PauseOnStartWaitsAtRestThenGlidesBackWhileScaleSnaps) {
    auto& a = Make([](TweenAnimation& c) {
        c.target = {0, 10, 0};
        c.isLocal = true;
        c.isPauseOnStart = true;
    });
    Transform& tr = a.GetTransform();
    // With the scale left at one, the snap checked further down could not be told from no change.
    tr.SetLocalScale({3, 3, 3});  // something else changed the scale meanwhile
    Seconds(1.0f);
    EXPECT_EQ(tr.LocalPosition().y, 0.0f);
    // No tween has been built yet, so the object is waiting and not running a paused one.
    EXPECT_FALSE(a.t.WasSet());
    a.Resume();
    Seconds(1.0f);
    // Half of the default 2 s towards y = 10 gives 5.
    EXPECT_NEAR(tr.LocalPosition().y, 5.0f, 1e-2f);
    a.Pause(true);
    EXPECT_EQ(tr.LocalScale(), Vector3::One());  // snaps at once
    EXPECT_NEAR(tr.LocalPosition().y, 5.0f, 1e-2f);
    Seconds(1.0f);
    // The glide back also takes 2 s. Half-way, out-quint leaves (1 - 0.5)^5 = 1/32 of the
    // distance, so 5 becomes about 0.16.
    EXPECT_NEAR(tr.LocalPosition().y, 5.0f / 32.0f, 2e-2f);  // out-quint half-way
    Seconds(1.0f);
    EXPECT_NEAR(tr.LocalPosition().y, 0.0f, 1e-4f);
}

TEST_F(TweenAnimationTest, TextTypesInOnceAfterWait) {
    auto& a = Make(
        [](TweenAnimation& c) {
            c.AnimationType = DoAnimationType::Text;
            c.duration = 1;
            c.wait = 0.5f;
        },
        [](GameObject& go) { go.AddComponent<Text>().text = "<size=40>Open!</size>"; });
    auto* text = a.GetComponent<Text>();
    // The text is cleared at creation, before the wait begins, so the full string does not show
    // early.
    EXPECT_EQ(text->text, "");
    Seconds(0.5f);
    // Compares visible characters only, so tags that may already be written at the end of the wait
    // do not matter.
    EXPECT_EQ(RichTextPlain(text->text), "");
    Seconds(0.6f);
    // 1.1 s less the 0.5 s wait is 0.6 of the typing time, and 0.6 x 5 letters gives 3. The tags
    // are not counted and stay closed around the partial text.
    EXPECT_EQ(text->text, "<size=40>Ope</size>");
    Seconds(0.5f);
    EXPECT_EQ(text->text, "<size=40>Open!</size>");
    EXPECT_FALSE(a.t.IsActive());  // no loops
    Seconds(2.0f);
    EXPECT_EQ(text->text, "<size=40>Open!</size>");
}

TEST_F(TweenAnimationTest, RectTransformScaleRunsWhileTheGameIsFrozen) {
    auto& a = Make([](TweenAnimation& c) {
        c.AnimationType = DoAnimationType::RectTransformScale;
        c.target = {2, 2, 2};
        c.duration = 1;
    });
    // Halts scaled game time, so reaching 1 + 0.5 x (2 - 1) = 1.5 shows that this kind advances on
    // unscaled time.
    world.GetTime().timeScale = 0;
    Seconds(0.5f);
    EXPECT_NEAR(a.GetTransform().LocalScale().x, 1.5f, 1e-3f);
}

TEST_F(TweenAnimationTest, ThreeYoyoLoopsEndAfterOutBackOut) {
    int steps = 0;
    auto& a = Make([](TweenAnimation& c) {
        c.target = {1, 0, 0};
        c.isLocal = true;
        c.duration = 1;
        c.Loops = 3;
    });
    a.onStepComplete.AddListener([&] { ++steps; });
    // Would add 100 for each step if it were still attached, so a final count of exactly 3 also
    // proves the removal.
    int removed = a.onStepComplete.AddListener([&] { steps += 100; });
    a.onStepComplete.RemoveListener(removed);
    Seconds(1.5f);
    EXPECT_NEAR(a.GetTransform().LocalPosition().x, 0.5f, 1e-3f);  // coming back
    // 3.5 s in total, past the three 1 s legs. An odd number of legs ends at the target, not at
    // the start.
    Seconds(2.0f);
    EXPECT_FALSE(a.t.IsActive());
    EXPECT_EQ(steps, 3);
    EXPECT_NEAR(a.GetTransform().LocalPosition().x, 1.0f, 1e-5f);
}

TEST_F(TweenAnimationTest, KillThenResumeLeavesTheObjectStill) {
    auto& a = Make([](TweenAnimation& c) { c.target = {4, 0, 0}; });
    Seconds(0.5f);
    a.Kill();
    Vector3 stopped = a.GetTransform().Position();
    // Resume does not revive a killed tween; a new one comes only from Restart, which also puts
    // the object back at the origin at once.
    a.Resume();
    Seconds(2.0f);
    EXPECT_EQ(a.GetTransform().Position(), stopped);
    // Restart builds anew from the local origin.
    a.Restart();
    EXPECT_EQ(a.GetTransform().LocalPosition(), Vector3::Zero());
    Seconds(1.0f);
    EXPECT_NEAR(a.GetTransform().Position().x, 2.0f, 1e-3f);
}

// With isToFrom the object starts at the target and travels to its rest position, here from y = 5
// down to 0.
TEST_F(TweenAnimationTest, ToFromAnimatesInItsFirstBuildOnly) {
    auto& a = Make([](TweenAnimation& c) {
        c.target = {0, 5, 0};
        c.isToFrom = true;
        c.Loops = 1;
        c.duration = 1;
    });
    Transform& tr = a.GetTransform();
    EXPECT_EQ(tr.LocalPosition(), (Vector3{0, 5, 0}));  // jumped to the old target
    Seconds(0.5f);
    EXPECT_NEAR(tr.LocalPosition().y, 2.5f, 1e-3f);
    a.SetEnabled(false);
    EXPECT_EQ(tr.LocalPosition(), Vector3::Zero());  // snapped to rest
    a.SetEnabled(true);
    Seconds(0.5f);
    // A repeated jump to the target would read about 2.5 here, so zero shows that enabling again
    // does not replay it.
    EXPECT_EQ(tr.LocalPosition(), Vector3::Zero());
}

TEST_F(TweenAnimationTest, ManualScaleMarkerRule) {
    auto& marker = Make([](TweenAnimation& c) { c.AnimationType = DoAnimationType::Scale; },
                        [](GameObject& go) {
                            go.GetTransform().SetLocalScale({2, 2, 2});
                        });
    // With manualSetScale left at its default, the rest scale is taken from the object's own
    // transform.
    EXPECT_EQ(marker.scale, (Vector3{2, 2, 2}));
    auto& real = Make([](TweenAnimation& c) {
        c.AnimationType = DoAnimationType::Scale;
        c.manualSetScale = {-1, -1, -1};
    });
    // Minus one on every axis is kept as a real mirrored scale and is not treated as unset.
    EXPECT_EQ(real.scale, (Vector3{-1, -1, -1}));
    real.Pause(false);
    EXPECT_EQ(real.GetTransform().LocalScale(), (Vector3{-1, -1, -1}));
}

TEST_F(TweenAnimationTest, DisabledComponentBuildsNothingUntilEnabled) {
    auto& a = Make([](TweenAnimation& c) {
        c.target = {4, 0, 0};
        // Must happen inside the construction block; once the block ends, an enabled component
        // would have started its tween.
        c.SetEnabled(false);
    });
    Seconds(1.0f);
    EXPECT_FALSE(a.t.WasSet());
    EXPECT_EQ(a.GetTransform().Position().x, 0.0f);
    a.SetEnabled(true);
    Seconds(1.0f);
    // Time starts counting at enabling: one second of two gives 2, while counting the disabled
    // second would give 4.
    EXPECT_NEAR(a.GetTransform().Position().x, 2.0f, 1e-3f);
}

TEST_F(TweenAnimationTest, SceneDataCanSetFieldsAndCallOperations) {
    const ComponentType* type = ComponentRegistry::Find("TweenAnimation");
    ASSERT_NE(type, nullptr);
    const FieldInfo* ease = type->FindField("easeType");
    ASSERT_NE(ease, nullptr);
    // Checking a name at a fixed index pins the order of the list, so an entry inserted before it
    // would fail here.
    EXPECT_EQ(ease->enumNames[15], "OutQuint");
    const FieldInfo* kind = type->FindField("AnimationType");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->enumNames[12], "ImageColor");
    for (const char* f :
         {"target", "float1", "color1", "duration", "durationMax", "jumpPower", "isToFrom", "isLocal",
          "Loops", "wait", "loopType", "rotateMode", "isAdvancedText", "isPauseOnStart", "manualSetScale"})
        EXPECT_NE(type->FindField(f), nullptr) << f;
    for (const char* m : {"Resume", "Kill", "Restart"}) EXPECT_NE(type->FindMethod(m), nullptr) << m;
}
