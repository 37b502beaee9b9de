/*
 * Checks a hold-to-confirm fill on an image: Start raises it from 0 to 1 over one second and then
 * runs the action, while Cancel runs its own callback at once and drains the image over half a
 * second. One HoldFill serves two images, so the tests also cover what a new Start does to a fill
 * or drain still under way.
 */
#include <gtest/gtest.h>

#include "core/HoldFill.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {

struct HoldFillTest : ::testing::Test {
    // Has to stay ahead of the images: members are initialised in order of declaration, and both
    // images are created in this world.
    World world;
    Image& zoneA = world.CreateGameObject("ZoneA").AddComponent<Image>();
    Image& zoneB = world.CreateGameObject("ZoneB").AddComponent<Image>();
    HoldFill fill;
    int actions = 0;
    int cancels = 0;

    void SetUp() override {
        zoneA.fillAmount = 0;
        zoneB.fillAmount = 0;
    }
    void Seconds(float s) { world.RunSeconds(s); }
};

}  // namespace

TEST_F(HoldFillTest, FullSecondRunsTheActionOnce) {
    EXPECT_TRUE(fill.Start(zoneA, [this] { ++actions; }));
    Seconds(0.5f);
    EXPECT_NEAR(zoneA.fillAmount, 0.0625f, 1e-3f);  // in-quart: 0.5^4
    EXPECT_EQ(actions, 0);
    Seconds(0.5f);
    EXPECT_EQ(actions, 1);
    EXPECT_FLOAT_EQ(zoneA.fillAmount, 1.0f);
    Seconds(2.0f);
    EXPECT_EQ(actions, 1);
}

TEST_F(HoldFillTest, LeavingEarlyDrainsFromPartialFillAndCancelsAtOnce) {
    fill.Start(zoneA, [this] { ++actions; });
    Seconds(0.6f);
    // The fill is the fourth power of the elapsed part: 0.6^4 = 0.1296.
    EXPECT_NEAR(zoneA.fillAmount, 0.1296f, 1e-3f);
    fill.Cancel(zoneA, [this] { ++cancels; });
    EXPECT_EQ(cancels, 1);  // before any frame
    world.Step();
    EXPECT_LT(zoneA.fillAmount, 0.1296f);
    Seconds(0.25f);
    // Half-way, (1 - 0.5)^5 = 1/32 of the starting fill is left, about 0.004. The single Step
    // above puts the drain one frame further on, which the tolerance absorbs.
    EXPECT_NEAR(zoneA.fillAmount, 0.1296f * 0.5f * 0.5f * 0.5f * 0.5f * 0.5f, 2e-3f);  // out-quint half-way
    Seconds(0.25f);
    EXPECT_EQ(zoneA.fillAmount, 0.0f);
    EXPECT_FALSE(fill.IsRunning());
    Seconds(1.0f);
    EXPECT_EQ(actions, 0);
}

TEST_F(HoldFillTest, LeavingAfterCompletionDrainsTheFullImage) {
    fill.Start(zoneA, [this] { ++actions; });
    Seconds(1.2f);
    ASSERT_EQ(actions, 1);
    // The action has already run, yet Cancel still calls back and drains, now from a full image.
    fill.Cancel(zoneA, [this] { ++cancels; });
    EXPECT_EQ(cancels, 1);
    Seconds(0.25f);
    EXPECT_NEAR(zoneA.fillAmount, 1.0f / 32.0f, 2e-3f);
    Seconds(0.25f);
    EXPECT_EQ(zoneA.fillAmount, 0.0f);
    EXPECT_EQ(actions, 1);
}

TEST_F(HoldFillTest, StartingAnotherZoneStopsTheDrainWhereItIs) {
    fill.Start(zoneA, [this] { ++actions; });
    Seconds(1.0f);
    fill.Cancel(zoneA, [this] { ++cancels; });
    // A fifth of the drain leaves about 0.8^5 = 0.33, clearly between empty and full.
    Seconds(0.1f);
    float partial = zoneA.fillAmount;
    ASSERT_GT(partial, 0.0f);
    ASSERT_LT(partial, 1.0f);
    fill.Start(zoneB, [this] { ++actions; });
    EXPECT_EQ(zoneB.fillAmount, 0.0f);
    Seconds(1.0f);
    // Exact equality holds because nothing writes to this image once the other zone has started.
    EXPECT_EQ(zoneA.fillAmount, partial);  // the other image keeps its partial fill
    EXPECT_FLOAT_EQ(zoneB.fillAmount, 1.0f);
    EXPECT_EQ(actions, 2);
}

TEST_F(HoldFillTest, RestartingTheSameImageStartsFromZeroAndDropsTheFirstAction) {
    int first = 0, second = 0;
    fill.Start(zoneA, [&] { ++first; });
    Seconds(0.8f);
    fill.Start(zoneA, [&] { ++second; });
    EXPECT_EQ(zoneA.fillAmount, 0.0f);
    // The two halves add up to a full second, while the dropped first action was only 0.2 s from
    // running.
    Seconds(0.5f);
    EXPECT_NEAR(zoneA.fillAmount, 0.0625f, 1e-3f);
    Seconds(0.5f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(HoldFillTest, RunsInScaledGameTime) {
    world.GetTime().timeScale = 0.5f;
    fill.Start(zoneA, [this] { ++actions; });
    // One real second is half a game second here, hence 0.5^4 = 0.0625 and no action yet.
    Seconds(1.0f);
    EXPECT_EQ(actions, 0);
    EXPECT_NEAR(zoneA.fillAmount, 0.0625f, 1e-3f);
    Seconds(1.0f);
    EXPECT_EQ(actions, 1);
}
