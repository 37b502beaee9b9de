// The real park's crowd over seeded autoplays of half an hour and more, as
// a player watching it would judge it (tests/support/CrowdWatch.h): a
// visitor called to a ride walks there in the time a walk across the park
// takes, nobody stands stuck on the way, bodies do not pass through each
// other or through the keeper, and nobody is shoved faster than anyone walks.
// tools/crowd-trials runs the same watch over two hours of several seeds.
#include <gtest/gtest.h>

#include <memory>

#include "app/GameSession.h"
#include "support/AutoplayOptions.h"
#include "support/CrowdWatch.h"

namespace {

CrowdFigures Watch(uint64_t seed, double seconds) {
    auto session = std::make_unique<GameSession>(AutoplayOptions(seed));
    EXPECT_EQ(session->Setup(), 0);
    CrowdWatch watch(session->GetWorld());
    const auto frames = static_cast<int64_t>(seconds * 60);
    for (int64_t f = 0; f < frames; ++f) {
        if (session->RunHeadless(1) != 0) break;
        watch.AfterFrame();
    }
    return watch.figures;
}

// Idle visitors pause at their idle points, not on the way. (How long a
// walk to a ride may take: CrowdFigures.)
constexpr double kLongestStandStill = 10.0;

TEST(ParkCrowdFlow, CalledVisitorsReachTheirRideAndNobodyStandsStuck) {
    // Seed 3 once had a visitor dither for minutes 5.7 m from the water
    // boat's boarding point, and seed 2 two idle visitors stall head-on.
    for (const auto& [seed, seconds] : {std::pair<uint64_t, double>{3, 2400}, {2, 1800}}) {
        const CrowdFigures f = Watch(seed, seconds);
        EXPECT_EQ(f.lateRideWalks, 0) << "seed " << seed << ": " << f.Text();
        EXPECT_LE(f.longestStandStill, kLongestStandStill) << "seed " << seed << ": " << f.Text();
    }
}

TEST(ParkCrowdFlow, BodiesKeepApartFromEachOtherAndTheKeeperWithoutShoves) {
    const CrowdFigures f = Watch(1, 1800);
    ASSERT_GT(f.visitorSamples, 10000);
    EXPECT_LT(f.OverlapShare(), 0.0005) << f.Text();
    // The keeper walks at four times a visitor's pace and more: visitors
    // step out of the lane it is about to cover. What is left are sudden
    // turns right beside a visitor and visitors pinned between it and a wall
    // (about a second per half hour).
    EXPECT_LT(f.insideKeeper, 4.0) << f.Text();
    EXPECT_LE(f.shoves, 3) << f.Text();
}

}  // namespace
