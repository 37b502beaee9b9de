// The real park, played by the autoplay player, in steady state: the frame's
// own work (crowd, physics, tweens, the interface, the player's glances)
// allocates nothing. Only frames where something happens may allocate: a
// fare's floating label is made, an event is written to the record, the
// player plans a walk. Those come a few frames in a hundred; a per-frame
// allocation anywhere would make every frame allocate.
#include <gtest/gtest.h>

#include <memory>

#include "app/GameSession.h"
#include "support/AllocationCounter.h"
#include "support/AutoplayOptions.h"

TEST(ParkSteadyState, OnlyFramesWhereSomethingHappensAllocate) {
    auto session = std::make_unique<GameSession>(AutoplayOptions(7));
    ASSERT_EQ(session->Setup(), 0);
    ASSERT_EQ(session->RunHeadless(10 * 60 * 60), 0);  // ten minutes: rides built, a crowd about

    constexpr int kFrames = 1200;
    int framesThatAllocate = 0;
    for (int i = 0; i < kFrames; ++i) {
        const long before = AllocationCount();
        ASSERT_EQ(session->RunHeadless(1), 0);
        if (AllocationCount() != before) ++framesThatAllocate;
    }
    // About 3 frames in 100 on this park (fares, labels, events).
    EXPECT_LE(framesThatAllocate, kFrames / 10);
}
