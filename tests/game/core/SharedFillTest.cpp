#include <gtest/gtest.h>

#include "core/ExtensionMethods.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Image.h"

using namespace engine;

// The shared fill serves every zone that uses it: one fill at a time.
TEST(SharedFill, OneHandleForAllZones) {
    World world;
    auto& a = world.CreateGameObject("ZoneA").AddComponent<Image>();
    auto& b = world.CreateGameObject("ZoneB").AddComponent<Image>();
    int fullA = 0, fullB = 0, cancelled = 0;
    EXPECT_TRUE(ExtensionMethods::TwStartImageFillOperation(nullptr, a, [&] { ++fullA; }));
    world.RunFrames(36);  // 0.6 s
    EXPECT_NEAR(a.fillAmount, 0.6f * 0.6f * 0.6f * 0.6f, 0.01f);
    ExtensionMethods::TwCancelImageFillOperation(nullptr, a, [&] { ++cancelled; });
    EXPECT_EQ(cancelled, 1);  // at once, before the drain
    world.RunFrames(6);       // part of the drain
    float partial = a.fillAmount;
    EXPECT_GT(partial, 0.0f);
    // Another zone's start stops that drain where it is.
    ExtensionMethods::TwStartImageFillOperation(nullptr, b, [&] { ++fullB; });
    world.RunFrames(70);
    EXPECT_EQ(a.fillAmount, partial);
    EXPECT_EQ(fullA, 0);
    EXPECT_EQ(fullB, 1);
    EXPECT_FLOAT_EQ(b.fillAmount, 1.0f);
}
