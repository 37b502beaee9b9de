#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/runtime/Random.h"
#include "engine/spline/SplinePath.h"
#include "game/ride_motion/RideRig.h"

using namespace engine;
using ride_test::RideRig;
using ride_test::Signed;

namespace {

// What one swing cycle did: its extremes (degrees) and its length (frames).
struct Cycle {
    float outward = 0;  // lowest z reached
    float back = 0;     // z at the end of the cycle
    int frames = 0;
};

struct SwingRig : RideRig {
    void SetUp() override {
        RideRig::SetUp();
        ride->isDragonBoat = true;
        Speeds(1, 0, 3);  // a coasting floor of 0: the wind-down never ends the run
    }
    // Runs the boat until it rests; one entry per completed cycle.
    std::vector<Cycle> Swing() {
        std::vector<Cycle> cycles(1);
        int round = 0;
        for (int frame = 0; ride->rideStart && frame < 4000; ++frame) {
            world.Step();
            Cycle& c = cycles.back();
            const float z = Signed(main->LocalEulerAngles().z);
            c.outward = std::min(c.outward, z);
            c.back = z;  // where the return swing ended, once the cycle is over
            ++c.frames;
            if (ride->currentRoundDragon != round) {
                round = ride->currentRoundDragon;
                cycles.emplace_back();
            }
        }
        cycles.pop_back();
        return cycles;
    }
};

struct SwingRow {
    float outward, back, halfSwing;  // degrees, degrees, seconds
};
// From the run-start amplitude 11 and half-swing 1.9 s: growing by 15 and
// 0.17 s for four cycles (capped at 2.5 s), then shrinking by 9 and 0.15 s.
const SwingRow kSwings[] = {{-11, 16, 1.9f}, {-26, 31, 2.07f}, {-41, 46, 2.24f}, {-56, 61, 2.41f},
                            {-71, 76, 2.5f}, {-62, 67, 2.35f}, {-53, 58, 2.2f},  {-44, 49, 2.05f}};

}  // namespace

TEST_F(SwingRig, ManagerBoatSwingsEightGrowingThenShrinkingCyclesAndRests) {
    Begin();
    ride->RideStart(true);
    const std::vector<Cycle> cycles = Swing();

    ASSERT_EQ(cycles.size(), 8u);
    int total = 0;
    for (size_t i = 0; i < cycles.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NEAR(cycles[i].outward, kSwings[i].outward, 0.05);
        EXPECT_NEAR(cycles[i].back, kSwings[i].back, 0.05);
        EXPECT_NEAR(cycles[i].frames, 2 * kSwings[i].halfSwing * 60, 2);
        total += cycles[i].frames;
    }
    // Each swing starts in the frame after the one before it ended.
    EXPECT_NEAR(total, 35.44 * 60, 6);
    // No keeper aboard: nothing released, no wind-down.
    EXPECT_EQ(rideCam->priority, RideManager::kRideCameraLive);
    EXPECT_FALSE(ride->isStoping);
    // The rest tween started with the end of the run: the hull is at 11 a second later.
    world.RunFrames(61);
    EXPECT_NEAR(Signed(main->LocalEulerAngles().z), 11, 0.01);
}

TEST_F(SwingRig, KeeperBoatReleasesTheKeeperAfterTheFifthCycleAndEndsOnce) {
    Begin();
    SeatOneRider();
    ride->RideStart(false);
    EXPECT_FALSE(ride->isPlayerFree);
    while (ride->currentRoundDragon < 5) {
        world.Step();
        if (ride->currentRoundDragon < 5) {
            ASSERT_FALSE(ride->isStoping);
            ASSERT_EQ(rideCam->priority, RideManager::kRideCameraLive);
        }
    }
    EXPECT_NEAR(static_cast<double>(world.GetTime().time), 1.0 / 60 + 22.24, 0.1);
    EXPECT_TRUE(ride->isStoping);
    EXPECT_TRUE(ride->isPlayerFree);
    EXPECT_EQ(rideCam->priority, RideManager::kRideCameraOff);
    EXPECT_FLOAT_EQ(ui->DefaultSpeedBar(), 0);

    // The wind-down cannot stop a boat whose floor is 0; the eighth cycle does.
    FramesUntilRest(2000);
    EXPECT_EQ(ride->currentRoundDragon, 8);
    EXPECT_NEAR(static_cast<double>(world.GetTime().time), 1.0 / 60 + 35.44, 0.1);
    world.RunFrames(61);
    EXPECT_EQ(seatsLabel->GetText(), "Seats 0/1");
    EXPECT_EQ(services.haptics->Count(HapticKind::Selection), 1u);
}

TEST_F(SwingRig, HoldingPlaysOutwardSwingsUpToTopSpeedAndReturnsAtMostOnePointThree) {
    Begin();
    pointer->held = true;
    ride->RideStart(false);
    world.RunFrames(400);  // +0.005 a frame: from 1 to the top speed 3
    EXPECT_FLOAT_EQ(ride->speed, 3);
    // A swing started in a frame's tween step takes the boat's speed in the
    // next frame's control step. Once the fifth cycle has started the
    // wind-down the control law leaves the swings alone.
    int outward = 0, back = 0;
    TweenHandle lastT1, lastT2;
    while (!ride->isStoping) {
        world.Step();
        if (ride->dragonT1.IsActive() && ride->dragonT1 == lastT1) {
            EXPECT_FLOAT_EQ(ride->dragonT1.TimeScale(), 3);
            ++outward;
        } else if (ride->dragonT2.IsActive() && ride->dragonT2 == lastT2) {
            EXPECT_FLOAT_EQ(ride->dragonT2.TimeScale(), 1.3f);
            ++back;
        }
        lastT1 = ride->dragonT1;
        lastT2 = ride->dragonT2;
    }
    EXPECT_GT(outward, 0);
    EXPECT_GT(back, 0);
}

TEST_F(SwingRig, CoastingBoatNeverDropsBelowSpeedOne) {
    ride->speed = 2;
    Begin();
    ride->RideStart(false);
    world.RunFrames(200);  // -0.0035 a frame
    EXPECT_NEAR(ride->speed, 2 - 200 * 0.0035f, 1e-4);
    world.RunFrames(200);
    EXPECT_FLOAT_EQ(ride->speed, 1);
    EXPECT_FLOAT_EQ(ride->dragonT1.IsActive() ? ride->dragonT1.TimeScale() : ride->dragonT2.TimeScale(), 1);
}

TEST_F(RideRig, SplineUfoTravelsOutAndToAndFroAndAlwaysEndsInTheMiddle) {
    auto& path = world.CreateGameObject("Track").AddComponent<SplinePath>();
    path.points = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    auto& follower = main->GetGameObject().AddComponent<SplineFollower>();
    follower.spline = &path;
    follower.follow = false;
    Speeds(10, 10, 40);
    ride->isUFO_2 = true;
    ride->rideTime = 1;  // the run ends long before the program does
    Begin();

    ride->RideStart(true);
    struct Sample {
        float seconds, fraction, tolerance;
    };
    const Sample samples[] = {{2.25f, 0.75f, 0.02f},  {4.5f, 1, 1e-3f},  {9, 0, 1e-3f},
                              {13.5f, 1, 1e-3f},      {18, 0, 1e-3f},    {22.5f, 1, 1e-3f},
                              {24.25f, 0.75f, 0.02f}, {26, 0.5f, 1e-3f}, {30, 0.5f, 1e-6f}};
    int frame = 0;
    for (const Sample& s : samples) {
        while (frame < static_cast<int>(s.seconds * 60 + 0.5f)) {
            world.Step();
            ++frame;
        }
        EXPECT_NEAR(follower.GetPercent(), s.fraction, s.tolerance) << s.seconds << " s";
    }
    EXPECT_FALSE(ride->rideStart);
}

TEST_F(RideRig, ManagedWaterBoatAndToyRideRunForTheirRideTime) {
    Random::Seed(3);
    // The small boat: a follower on the ride's own object carries it.
    auto& path = world.CreateGameObject("Canal").AddComponent<SplinePath>();
    path.points = {{0, 0, 0}, {50, 0, 0}};
    auto& boatFollower = rideObj->AddComponent<SplineFollower>();
    boatFollower.spline = &path;
    boatFollower.SetEnabled(false);
    ride->isWaterBoatSmall = true;
    ride->rideTime = 3;
    Speeds(10, 10, 40);

    // The toy ride: its main part's animator plays the ride.
    auto& toyObj = world.CreateGameObject("Toys");
    toyObj.SetActive(false);
    auto& toyMain = world.CreateGameObject("Train", &toyObj.GetTransform());
    auto& toyAnim = toyMain.AddComponent<Animator>();
    auto& toy = toyObj.AddComponent<Ride>();
    toy.mainRotationObj = &toyMain.GetTransform();
    toy.rideManager = station;
    toy.isToyRide = true;
    toy.rideTime = 3;
    toy.speed = 10;
    toyObj.SetActive(true);
    Begin();

    ride->RideStart(true);
    toy.RideStart(true);
    EXPECT_TRUE(boatFollower.IsEnabled());
    const int playing = toyAnim.GetInteger("IsRide");
    EXPECT_GE(playing, 1);
    EXPECT_LE(playing, 6);
    pointer->held = true;  // no per-frame control on either kind
    world.RunFrames(170);
    EXPECT_FLOAT_EQ(ride->speed, 10);
    EXPECT_FLOAT_EQ(toy.speed, 10);
    EXPECT_TRUE(boatFollower.IsEnabled());
    EXPECT_EQ(toyAnim.GetInteger("IsRide"), playing);
    world.RunFrames(15);  // past 3 s
    EXPECT_FALSE(boatFollower.IsEnabled());
    EXPECT_EQ(toyAnim.GetInteger("IsRide"), 0);
    EXPECT_TRUE(ride->rideStart);
    EXPECT_TRUE(toy.rideStart);
    // Each ends 1.75 to 2.5 s later.
    world.RunFrames(100);  // 4.75 s less a frame or so
    EXPECT_TRUE(ride->rideStart);
    EXPECT_TRUE(toy.rideStart);
    world.RunFrames(50);  // 5.5 s and a little
    EXPECT_FALSE(ride->rideStart);
    EXPECT_FALSE(toy.rideStart);
}

TEST_F(RideRig, RailRunEndsWhenTheTrainReachesTheEndOfItsPath) {
    auto& path = world.CreateGameObject("Rail").AddComponent<SplinePath>();
    path.points = {{0, 0, 0}, {10, 0, 0}};
    auto& train = main->GetGameObject().AddComponent<SplineFollower>();
    train.spline = &path;
    train.follow = false;
    train.followSpeed = 5;  // 2 s to the end
    train.triggerPositions = {1.0f};
    train.triggerActions = {"/CarouselRide:Ride.RailStop"};
    ride->isParkRail1 = true;
    Speeds(10, 10, 40);
    Begin();
    SeatOneRider();

    ride->RideStart(true);
    EXPECT_TRUE(train.follow);
    world.RunFrames(115);
    EXPECT_TRUE(ride->rideStart);
    world.RunFrames(10);
    EXPECT_FALSE(ride->rideStart);
    EXPECT_FALSE(train.follow);
    EXPECT_DOUBLE_EQ(train.GetPercent(), 1.0);
    world.RunFrames(61);
    EXPECT_EQ(seatsLabel->GetText(), "Seats 0/1");
}

// A keeper-driven train runs its track too: as fast as its wheels turn
// (faster while the screen is held), past the station as often as its time
// allows, and once the time is up it rolls home and the run ends there.
TEST_F(RideRig, KeeperDrivenTrainRunsItsTrackAndEndsBackAtTheStation) {
    auto& path = world.CreateGameObject("Rail").AddComponent<SplinePath>();
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * Mathf::kPi / 4.0f;
        path.points.push_back({4.0f * std::sin(a), 0.0f, -4.0f * std::cos(a)});  // about 25 units round
    }
    path.closed = true;
    auto& train = main->GetGameObject().AddComponent<SplineFollower>();
    train.spline = &path;
    train.follow = false;
    train.followSpeed = 3.2f;
    train.wrapMode = SplineWrap::Loop;
    train.triggerPositions = {1.0f};
    train.triggerActions = {"/CarouselRide:Ride.RailStop"};
    auto& wheel = world.CreateGameObject("Wheel", main).GetTransform();
    ride->isParkRail1 = true;
    Speeds(0, 0, 0);
    ride->childDir = {1, 0, 0};
    ride->childRotations = {&wheel};
    ride->speedChilds = 60;
    ride->speedMinChilds = 60;
    ride->speedMaxChilds = 400;
    ride->rideTime = 10;
    Begin();
    SeatOneRider();
    const Vector3 station = path.Evaluate(0.0f);

    ride->RideStart(false);
    world.RunFrames(120);  // coasting: the wheels' rest speed
    EXPECT_GT((main->Position() - station).Magnitude(), 1.0f);
    const float coasting = train.followSpeed;
    EXPECT_NEAR(coasting, 3.2f, 0.1f);
    pointer->held = true;
    world.RunFrames(300);
    EXPECT_GT(train.followSpeed, 2.0f * coasting);
    // It has passed the station at least once and runs on until its time is up.
    int frames = 420;
    int laps = 0;
    double last = train.GetPercent();
    while (frames < 590) {
        world.Step();
        ++frames;
        if (train.GetPercent() < last) ++laps;
        last = train.GetPercent();
    }
    EXPECT_GE(laps, 1);
    EXPECT_TRUE(ride->rideStart);
    EXPECT_EQ(rideCam->priority, RideManager::kRideCameraLive);

    pointer->held = false;
    ASSERT_GT(FramesUntilRest(60 * 30), 0);
    EXPECT_FALSE(ride->rideStart);
    EXPECT_EQ(rideCam->priority, RideManager::kRideCameraOff);  // released in the wind-down
    EXPECT_FALSE(train.follow);
    EXPECT_LT((main->Position() - station).Magnitude(), 0.3f);
    world.RunFrames(61);
    EXPECT_EQ(seatsLabel->GetText(), "Seats 0/1");
}
