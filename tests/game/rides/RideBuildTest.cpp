/*
 * Drives a ride station's purchase as a keeper in its build zone would: BuildRide starts filling a
 * circle, CancelBuildRide is the keeper stepping out, and money is taken only when the fill
 * completes, about one second later. The tests then follow what the payment sets off: the stored
 * flag, the level, the event, the review request and the raising in two waves. Each test makes its
 * station and steps the world once before entering.
 */
#include <gtest/gtest.h>

#include "RideScene.h"

using namespace ridetest;

TEST_F(RideScene, PurchaseRaisesTheRideInTwoWaves) {
    MakeCrowd({});
    Station s = MakeStation({.cost = 15000, .isChest = true});
    world.Step();
    // Handles rather than the plain pointers in s, because the raising removes both objects and
    // the test must still be able to ask whether they exist.
    Ref<GameObject> tent(s.tent->GetGameObject());
    Ref<GameObject> zone(*s.buildZone);

    ASSERT_TRUE(s.rm->BuildRide());   // a price equal to the balance is affordable
    EXPECT_FALSE(s.rm->BuildRide());  // entering again without leaving
    RunFor(0.5);
    EXPECT_NEAR(s.fillBuild->FillAmount(), 0.0625f, 0.02f);  // 0.5^4
    // Entering takes nothing; the price is due when the circle is full. With 0.5 s gone, the 0.6 s
    // allowed below covers the rest of a fill of about 1 s.
    EXPECT_FLOAT_EQ(Balance(), 15000.0f);
    ASSERT_TRUE(StepUntil([&] { return Balance() == 0.0f; }, 0.6));

    // Paid: stored at once, level raised, the event names the ride.
    EXPECT_EQ(Prefs::GetInt("BuiltFerris", 0), 1);
    EXPECT_EQ(gm->CurrentLevel(), 2);
    EXPECT_EQ(HapticsOf(HapticKind::Success), 1);
    const auto* built = FindAttribution("Ferris");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->params, (AttributionParams{{"2", "val"}}));
    EXPECT_EQ(services.review->requestCalls, 0);
    EXPECT_TRUE(s.chest->ActiveSelf());
    EXPECT_TRUE(s.mainPart->GetGameObject().ActiveSelf());
    EXPECT_LT(s.mainPart->LocalScale().x, 0.5f);
    EXPECT_FALSE(s.mainRenderer->IsEnabled());
    EXPECT_FALSE(s.stats->ActiveSelf());
    EXPECT_TRUE(s.rm->IsSetUp());
    EXPECT_FALSE(s.rm->BuildRide());  // bought

    RunFor(0.55);  // 0.55 s after payment
    EXPECT_FALSE(zone);
    EXPECT_TRUE(tent);
    EXPECT_FALSE(s.stats->ActiveSelf());
    RunFor(0.25);  // 0.8 s: the second wave
    EXPECT_TRUE(s.stats->ActiveSelf());
    EXPECT_TRUE(s.pick->ActiveSelf());
    EXPECT_TRUE(s.detailPart->GetGameObject().ActiveSelf());
    EXPECT_LT(s.detailPart->LocalScale().x, 0.5f);
    EXPECT_FALSE(s.mainRenderer->IsEnabled());
    RunFor(0.25);  // 1.05 s
    EXPECT_FALSE(tent);
    EXPECT_TRUE(s.mainRenderer->IsEnabled());
    EXPECT_FLOAT_EQ(s.mainPart->LocalScale().x, 2.0f);
    RunFor(0.2);
    // The two parts rest at different scales, 2 and 1, so each has to grow to its own size rather
    // than to a common one.
    EXPECT_FLOAT_EQ(s.detailPart->LocalScale().x, 1.0f);
}

TEST_F(RideScene, RefusedWithoutEnoughMoney) {
    SetBalance(14999);
    Station s = MakeStation({.cost = 15000});
    world.Step();
    EXPECT_FALSE(s.rm->BuildRide());
    RunFor(1.2);
    EXPECT_FLOAT_EQ(s.fillBuild->FillAmount(), 0.0f);
    EXPECT_FALSE(s.rm->isBuilt());
}

TEST_F(RideScene, LeavingResetsTheCircleAndReenteringStartsAgainFromEmpty) {
    Station s = MakeStation();
    world.Step();
    ASSERT_TRUE(s.rm->BuildRide());
    RunFor(0.6);
    const float reached = s.fillBuild->FillAmount();
    EXPECT_NEAR(reached, 0.13f, 0.02f);
    s.rm->CancelBuildRide();
    RunFor(0.25);
    EXPECT_GT(s.fillBuild->FillAmount(), 0.0f);
    EXPECT_LT(s.fillBuild->FillAmount(), reached);
    ASSERT_TRUE(s.rm->BuildRide());  // during the reset
    EXPECT_FLOAT_EQ(s.fillBuild->FillAmount(), 0.0f);
    // The 0.6 s of the first attempt and these 0.9 s are more than a whole fill, so a ride still
    // unbuilt here shows that nothing of the first attempt was kept.
    RunFor(0.9);
    EXPECT_FALSE(s.rm->isBuilt());
    ASSERT_TRUE(StepUntil([&] { return s.rm->isBuilt(); }, 0.2));
}

TEST_F(RideScene, BalanceFallingDuringTheFillDropsThePurchaseUntilTheKeeperLeaves) {
    Station s = MakeStation({.cost = 15000});
    world.Step();
    ASSERT_TRUE(s.rm->BuildRide());
    RunFor(0.5);
    // One dollar less leaves 14999 against a price of 15000, so the check made when the circle is
    // full fails although the one at entry passed.
    ASSERT_TRUE(money->Buy(1));
    RunFor(0.6);
    EXPECT_FALSE(s.rm->isBuilt());
    EXPECT_FLOAT_EQ(s.fillBuild->FillAmount(), 1.0f);
    EXPECT_EQ(gm->CurrentLevel(), 1);
    money->AddMoney(1);
    EXPECT_FALSE(s.rm->BuildRide());  // still refused until the keeper leaves
    s.rm->CancelBuildRide();
    EXPECT_TRUE(s.rm->BuildRide());
}

TEST_F(RideScene, ReviewIsAskedWhenTheLevelBecomesFiveSevenOrEleven) {
    struct Case {
        int levelBefore;
        int reviews;
    };
    const Case cases[] = {{3, 0}, {4, 1}, {5, 0}, {6, 1}, {9, 0}, {10, 1}, {11, 0}};
    SetBalance(1e7f);
    int expected = 0;
    int n = 0;
    for (const Case& c : cases) {
        gm->SetCurrentLevel(c.levelBefore);
        // Each ride needs its own name, since the purchase is stored under it (BuiltRide0,
        // BuiltRide1 and so on), and its own place, 6 units along x from the last.
        Station s = MakeStation({.name = "Ride" + std::to_string(n), .at = {float(6 * n++), 0, 20}});
        world.Step();
        ASSERT_TRUE(s.rm->BuildRide());
        RunFor(1.05);
        ASSERT_EQ(gm->CurrentLevel(), c.levelBefore + 1);
        // A running total, because the request counter is not cleared between cases: it ends at 3,
        // for levels 5, 7 and 11.
        expected += c.reviews;
        EXPECT_EQ(services.review->requestCalls, expected) << "level " << c.levelBefore + 1;
    }
}

TEST_F(RideScene, PurchaseOnlyRideNeverCarriesVisitors) {
    MakeCrowd(PlaceVisitors(2));
    Station s = MakeStation({.name = "Fountain", .onlyForBuild = true});
    world.Step();
    ASSERT_TRUE(s.rm->BuildRide());
    RunFor(12);
    EXPECT_TRUE(s.rm->isBuilt());
    EXPECT_EQ(gm->CurrentLevel(), 2);
    EXPECT_NE(FindAttribution("Fountain"), nullptr);
    EXPECT_FALSE(s.stats->ActiveSelf());
    EXPECT_FALSE(s.pick->ActiveSelf());
    EXPECT_FALSE(s.rm->IsSetUp());
    EXPECT_EQ(crowd->TotalRidesSeats, 0);
}
