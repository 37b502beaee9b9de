#include "window/PointerTracker.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Phase = PointerTracker::Phase;

// What the game reads after each poll, as the windows feed the tracker.
struct Poll {
    InputSnapshot in;
    PointerTracker pointer;
    void Next() { in.BeginPoll(); }
};

TEST(PointerTracker, TheFirstFingerDrivesThePointerUntilItLifts) {
    Poll p;
    p.pointer.Finger(p.in, 7, Phase::Down, {100, 200});
    EXPECT_TRUE(p.in.pointerHeld);
    EXPECT_TRUE(p.in.pointerPressed);
    EXPECT_TRUE(p.in.touchActive);
    // A second finger is counted but does not move the pointer.
    p.Next();
    p.pointer.Finger(p.in, 8, Phase::Down, {300, 300});
    p.pointer.Finger(p.in, 8, Phase::Move, {310, 310});
    EXPECT_EQ(p.in.touchCount, 2);
    EXPECT_FALSE(p.in.pointerPressed);
    EXPECT_EQ(p.in.pointerPosition, Vector2(100, 200));
    p.pointer.Finger(p.in, 7, Phase::Move, {120, 190});
    EXPECT_EQ(p.in.pointerPosition, Vector2(120, 190));
    EXPECT_EQ(p.in.touchPosition, Vector2(120, 190));
    // The second finger lifting changes nothing; the first one lets go.
    p.Next();
    p.pointer.Finger(p.in, 8, Phase::Up, {310, 310});
    EXPECT_TRUE(p.in.pointerHeld);
    p.pointer.Finger(p.in, 7, Phase::Up, {125, 185});
    EXPECT_FALSE(p.in.pointerHeld);
    EXPECT_TRUE(p.in.pointerReleased);
    EXPECT_FALSE(p.in.touchActive);
    EXPECT_EQ(p.in.touchCount, 0);
    // The next finger down takes the pointer again.
    p.Next();
    p.pointer.Finger(p.in, 9, Phase::Down, {50, 60});
    EXPECT_TRUE(p.in.pointerPressed);
    EXPECT_EQ(p.in.pointerPosition, Vector2(50, 60));
}

TEST(PointerTracker, AHeldMouseButtonKeepsThePointerWhenAFingerLifts) {
    Poll p;
    p.pointer.MouseButton(p.in, true, {10, 10});
    p.pointer.Finger(p.in, 1, Phase::Down, {20, 20});
    p.pointer.Finger(p.in, 1, Phase::Up, {20, 20});
    EXPECT_TRUE(p.in.pointerHeld);
    EXPECT_FALSE(p.in.pointerReleased);
    p.pointer.MouseButton(p.in, false, {12, 12});
    EXPECT_FALSE(p.in.pointerHeld);
    EXPECT_TRUE(p.in.pointerReleased);
}

TEST(PointerTracker, ReleaseAllLetsGoOfWhatIsHeldAndOnlyThat) {
    Poll p;
    p.pointer.ReleaseAll(p.in);
    EXPECT_FALSE(p.in.pointerReleased);  // nothing was held
    p.pointer.Finger(p.in, 4, Phase::Down, {5, 5});
    p.Next();
    p.pointer.ReleaseAll(p.in);
    EXPECT_FALSE(p.in.pointerHeld);
    EXPECT_TRUE(p.in.pointerReleased);
    EXPECT_EQ(p.in.touchCount, 0);
    // The finger's own lift afterwards is not a second release.
    p.Next();
    p.pointer.Finger(p.in, 4, Phase::Up, {5, 5});
    EXPECT_FALSE(p.in.pointerReleased);
}

}  // namespace
}  // namespace engine
