#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Material.h"
#include "engine/runtime/Random.h"
#include "game/ride_motion/RideRig.h"
#include "ui/TweenAnimation.h"

using namespace engine;
using ride_test::RideRig;
using ride_test::Signed;

namespace {

struct FrameSpeeds {
    int frame;  // frames since the run started
    float speed;
    float s1;
};

}  // namespace

TEST_F(RideRig, HoldingRaisesTheSpeedByHalfAFrameAndTheAppliedSpeedFollowsByOne) {
    Speeds(10, 10, 40);
    ride->dir = {0, 1, 0};
    auto& upDown = world.CreateGameObject("Swing", &rideObj->GetTransform()).GetTransform();
    ride->child5UpDown = {&upDown};
    ride->child5UpDownDir = {0, 1, 0};
    ride->speedchild5UpDown = 2;
    ride->speedMaxchild5UpDown = 5;
    Begin();

    ride->RideStart(false);
    EXPECT_FLOAT_EQ(ui->DefaultSpeedBar(), 10);
    EXPECT_TRUE(barPanel->ActiveSelf());
    EXPECT_TRUE(anim->GetBool("RideStart"));

    pointer->held = true;
    // The applied speed climbs by 1 a frame until it meets the target, then
    // rides on it.
    const FrameSpeeds held[] = {{1, 10.5f, 1},      {2, 11, 2},   {20, 20, 20},
                                {21, 20.5f, 20.5f}, {60, 40, 40}, {70, 40, 40}};
    float heights[4] = {};
    int frame = 0;
    for (const FrameSpeeds& row : held) {
        while (frame < row.frame) {
            world.Step();
            ++frame;
            if (frame <= 3) heights[frame] = upDown.LocalPosition().y;
        }
        EXPECT_FLOAT_EQ(ride->speed, row.speed) << "frame " << row.frame;
        EXPECT_FLOAT_EQ(ride->s1, row.s1) << "frame " << row.frame;
    }
    // The up/down value grows by a 375th of itself a frame; the parts' height
    // follows the applied value, which climbs by at most 1 a frame.
    EXPECT_FLOAT_EQ(heights[1], 1);
    EXPECT_FLOAT_EQ(heights[2], 2);
    EXPECT_NEAR(heights[3], 2 * (376.0f / 375) * (376.0f / 375) * (376.0f / 375), 1e-5);
    EXPECT_FALSE(anim->GetBool("IsBack"));
    // At top speed the needle stands at the end of its arc.
    EXPECT_NEAR(Signed(needle->LocalEulerAngles().z), -109, 0.01);

    // Letting go: the target drops by 0.75 and the applied speed with it at once.
    pointer->held = false;
    world.Step();
    EXPECT_FLOAT_EQ(ride->speed, 39.25f);
    EXPECT_FLOAT_EQ(ride->s1, 39.25f);
    EXPECT_TRUE(anim->GetBool("IsBack"));
    world.RunFrames(40);
    EXPECT_FLOAT_EQ(ride->speed, 10);
    EXPECT_FLOAT_EQ(ride->s1, 10);

    // The main part turns by dir x applied speed x frame time.
    const float before = main->LocalEulerAngles().y;
    world.Step();
    EXPECT_NEAR(main->LocalEulerAngles().y - before, 10.0f / 60, 1e-3);

    // With no ride time a keeper-driven run never winds down.
    world.RunFrames(600);
    EXPECT_TRUE(ride->rideStart);
    EXPECT_FALSE(ride->isStoping);
}

TEST_F(RideRig, HangingPartsArePulledTowardTheirWorldOrientation) {
    struct Case {
        const char* name;
        float mainZ;
        bool isRideBus;
        float expectedY;  // after one frame at speed 20
    };
    const Case cases[] = {
        {"upright main part: rate 5", 0, false, 90 * 5.0f / 60},
        {"main part past half a turn: rate 7", 200, false, 90 * 7.0f / 60},
        {"ride bus: not driven", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto& rideGo = w.CreateGameObject("Ride");
        rideGo.SetActive(false);
        auto& mainPart = w.CreateGameObject("Main", &rideGo.GetTransform()).GetTransform();
        mainPart.SetLocalEulerAngles({0, 0, c.mainZ});
        auto& seatPart = w.CreateGameObject("Cabin").GetTransform();
        auto& r = rideGo.AddComponent<Ride>();
        r.mainRotationObj = &mainPart;
        r.dir = {0, 0, 0};
        r.speed = r.speedMin = r.speedMax = 20;  // coasting keeps it at 20
        r.child4RotationsGlobalZero = {&seatPart};
        r.globalZeroEular = {0, 90, 0};
        r.isRideBus = c.isRideBus;
        r.rideTime = -1;
        rideGo.SetActive(true);
        w.Step();
        r.RideStart(false);
        w.Step();
        EXPECT_NEAR(seatPart.EulerAngles().y, c.expectedY, 1e-3);
    }
}

TEST_F(RideRig, ManagerRunDrivesItselfWithoutTheBarThenWindsDownUntilEveryGroupRests) {
    Speeds(10, 10, 40);
    auto& arm = world.CreateGameObject("Arm", main).GetTransform();
    ride->childRotations = {&arm};
    ride->speedMinChilds = 5;
    ride->speedMaxChilds = 60;
    ride->rideTime = 2;
    Begin();
    SeatOneRider();

    ride->RideStart(true);
    world.RunFrames(60);
    EXPECT_FLOAT_EQ(ride->speed, 40);
    EXPECT_FLOAT_EQ(ride->speedChilds, 30);
    EXPECT_FLOAT_EQ(ui->DefaultSpeedBar(), 0);
    EXPECT_FALSE(barPanel->ActiveSelf());

    int frames = 60;
    while (!ride->isStoping && frames < 200) {
        world.Step();
        ++frames;
    }
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 121);
    EXPECT_FLOAT_EQ(ride->speedChilds, 60);

    // The main speed falls by speedMin / 81 a frame: 40 to 0 in about 324 frames.
    int windDown = 0;
    while (ride->speed > 0 && windDown < 2000) {
        world.Step();
        ++windDown;
    }
    EXPECT_GE(windDown, 323);
    EXPECT_LE(windDown, 325);
    // The arm, 60 falling by 5 / 95 a frame, holds the run open to about 1140.
    EXPECT_TRUE(ride->rideStart);
    windDown += FramesUntilRest(2000);
    EXPECT_GE(windDown, 1139);
    EXPECT_LE(windDown, 1141);

    EXPECT_FLOAT_EQ(ride->speed, 10);
    EXPECT_FLOAT_EQ(ride->speedChilds, 0);
    EXPECT_FLOAT_EQ(ride->s1, 0);
    EXPECT_FALSE(ride->isAuto);
    // The keeper was never on board: no release, and nobody thrown off.
    EXPECT_EQ(rideCam->priority, RideManager::kRideCameraLive);
    EXPECT_EQ(LimpFigures(), 0u);
    // The station lets its rider go a second later.
    world.RunFrames(61);
    EXPECT_EQ(seatsLabel->GetText(), "Seats 0/1");
}

TEST_F(RideRig, KeeperRunReleasesTheKeeperAndThrowsRidersOffOncePerRun) {
    Speeds(10, 10, 40);
    ride->rideTime = 1;
    ride->isUserFallable = true;
    Begin();
    pointer->held = true;

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        rideCam->priority = RideManager::kRideCameraLive;
        ride->RideStart(false);
        world.RunFrames(58);
        EXPECT_FALSE(ride->isStoping);
        EXPECT_EQ(rideCam->priority, RideManager::kRideCameraLive);
        while (!ride->isStoping) world.Step();
        world.Step();  // the first frame of the wind-down
        EXPECT_EQ(rideCam->priority, RideManager::kRideCameraOff);
        EXPECT_FLOAT_EQ(ui->DefaultSpeedBar(), 0);
        EXPECT_FALSE(barPanel->ActiveSelf());
        EXPECT_EQ(LimpFigures(), static_cast<size_t>(run));
        EXPECT_FALSE(seat->ActiveSelf());
        // Holding the screen no longer drives a ride that winds down.
        EXPECT_LT(ride->speed, 40);

        FramesUntilRest(1000);
        EXPECT_FALSE(ride->rideStart);
        EXPECT_EQ(LimpFigures(), static_cast<size_t>(run));
        EXPECT_EQ(services.haptics->Count(HapticKind::Selection), static_cast<size_t>(run));
        EXPECT_FALSE(ride->userFalled);
        EXPECT_TRUE(ride->isPlayerFree);
    }
}

TEST_F(RideRig, RunStartsLightsAnimationsAndDecorationsAndTheEndPutsThemToRest) {
    Random::Seed(7);
    Speeds(10, 10, 40);
    ride->rideTime = 3;
    ride->isRideBus = true;
    auto rest = std::make_shared<Material>();
    auto red = std::make_shared<Material>();
    auto blue = std::make_shared<Material>();
    ride->lightMatt = {rest, red, blue};
    for (const char* name : {"Bulb1", "Bulb2"}) {
        auto& bulb = world.CreateGameObject(name, main).AddComponent<MeshRenderer>();
        bulb.sharedMaterial = rest;
        ride->lights.push_back(&bulb);
    }
    auto& flag = world.CreateGameObject("Flag", &rideObj->GetTransform()).AddComponent<TweenAnimation>();
    flag.isPauseOnStart = true;
    flag.AnimationType = DoAnimationType::Scale;
    flag.target = {2, 2, 2};
    ride->dotAnims = {&flag};
    Begin();
    EXPECT_FALSE(flag.t.WasSet());

    ride->RideStart(true);
    EXPECT_TRUE(anim->GetBool("RideStart"));
    EXPECT_TRUE(flag.t.IsActive());
    // The flicker waits at least 2 s before its first change.
    world.RunFrames(119);
    for (const Ref<MeshRenderer>& bulb : ride->lights) EXPECT_EQ(bulb->sharedMaterial, rest);
    bool flickered = false;
    for (int i = 0; i < 60; ++i) {
        world.Step();
        for (const Ref<MeshRenderer>& bulb : ride->lights) flickered |= bulb->sharedMaterial != rest;
    }
    EXPECT_TRUE(flickered);

    FramesUntilRest(2000);
    EXPECT_FALSE(anim->GetBool("RideStart"));
    EXPECT_FALSE(flag.t.WasSet());
    world.RunFrames(120);  // the flicker is over for good
    for (const Ref<MeshRenderer>& bulb : ride->lights) EXPECT_EQ(bulb->sharedMaterial, rest);
    // The bus turned to its rest pose in 1.5 s.
    EXPECT_NEAR(main->LocalEulerAngles().z, 160, 0.01);
    EXPECT_NEAR(Signed(main->LocalEulerAngles().x), 0, 0.01);
}

// The bounce lasts 0.07 s for every degree of the short way to the rest
// pose, each angle taken across 360 the way the turn itself goes.
TEST_F(RideRig, UfoBouncesIntoItsRestPoseBeforeTheRunEnds) {
    struct Case {
        Vector3 stop;  // local Euler angles where the wind-down leaves the main part
        double seconds;
    };
    const Case cases[] = {
        {{0, 90, 200}, 4.9},          // 70 degrees
        {{0, 348.64f, 270}, 7.0952},  // 101.36 degrees the short way, not 258.64
        {{350, 80, 300}, 0.07 * std::sqrt(10.0 * 10 + 10 * 10 + 30 * 30)},
    };
    // Coasting holds the speed at its floor 8.1, which winds down by 0.1 a frame.
    Speeds(8.1f, 8.1f, 20);
    ride->dir = {0, 0, 0};
    ride->rideTime = 0.5f;
    ride->isUfo = true;
    Begin();
    for (const Case& c : cases) {
        main->SetLocalEulerAngles(c.stop);
        ride->RideStart(false);
        while (!ride->isUfoStoping) world.Step();
        const int frames = FramesUntilRest(60 * 30);
        EXPECT_NEAR(frames / 60.0, c.seconds, 2.5 / 60) << c.stop.x << " " << c.stop.y << " " << c.stop.z;
        EXPECT_FALSE(ride->isUfoStoping);
        const Vector3 e = main->LocalEulerAngles();
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(e), Quaternion::Euler({0, 90, 270})), 0, 0.05);
    }
}
