#pragma once
// A small park for ride motion tests: a station with its ride camera and one
// seat figure, the heads-up display's speed-bar needle, the visitor manager
// with its limp-figure template, and a ride whose main part is a child of
// the ride's object. The screen is held or released through `pointer`.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/graphics/Renderer.h"
#include "engine/input/Input.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "input/InputSystem.h"
#include "player/PlayerMovements.h"
#include "ride_motion/Ride.h"
#include "rides/RideManager.h"
#include "support/InstalledDevices.h"
#include "ui/UiManager.h"
#include "visitors/UserManager.h"

namespace ride_test {

// A finger on the screen, or not.
class Pointer final : public engine::InputSource {
public:
    bool held = false;
    void Poll(engine::World&, engine::InputFrame& frame) override { frame.mouseHeld[0] = held; }
};

// Sets a reference field that the component keeps to itself, by its
// registered name, as the scene loader would.
inline void SetRef(engine::Component& c, const char* field, engine::Object* target) {
    const engine::FieldInfo* f = c.Type().FindField(field);
    ASSERT_NE(f, nullptr) << field;
    ASSERT_TRUE(f->ops->setRef(f->address(&c), target)) << field;
}

// The local Euler angle read back in (-180, 180].
inline float Signed(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

struct RideRig : ::testing::Test, InstalledDevices {
    engine::World world;
    Pointer* pointer = nullptr;
    UiManager* ui = nullptr;
    engine::Transform* needle = nullptr;
    engine::GameObject* barPanel = nullptr;
    RideManager* station = nullptr;
    engine::VirtualCamera* rideCam = nullptr;
    engine::Text* seatsLabel = nullptr;
    engine::GameObject* seat = nullptr;
    engine::Animator* anim = nullptr;
    engine::GameObject* rideObj = nullptr;
    Ride* ride = nullptr;
    engine::Transform* main = nullptr;

    void SetUp() override {
        engine::Input::Reset();
        pointer = &engine::InputSystem::Of(world).UseSource<Pointer>();

        auto& uiObj = world.CreateGameObject("Ui");
        ui = &uiObj.AddComponent<UiManager>();
        barPanel = &world.CreateGameObject("RideBar");
        barPanel->SetActive(false);
        auto& dial = world.CreateGameObject("Dial", &barPanel->GetTransform());
        auto& needleObj = world.CreateGameObject("Needle", &dial.GetTransform());
        SetRef(*ui, "barArrow2", &needleObj.AddComponent<engine::Image>());
        needle = &needleObj.GetTransform();

        // The visitor manager throws limp figures copied from this template.
        auto& limp = world.CreateGameObject("LimpFigure");
        limp.SetTag("LimpFigure");
        world.CreateGameObject("Body", &limp.GetTransform()).AddComponent<engine::MeshRenderer>();
        limp.SetActive(false);
        world.CreateGameObject("Visitors").AddComponent<UserManager>().parkUserRagDoll = &limp.GetTransform();

        auto& stationObj = world.CreateGameObject("Carousel");
        station = &stationObj.AddComponent<RideManager>();
        rideCam = &world.CreateGameObject("RideCam").AddComponent<engine::VirtualCamera>();
        rideCam->priority = RideManager::kRideCameraLive;
        station->camManual = rideCam;
        seat = &world.CreateGameObject("Seat", &stationObj.GetTransform());
        station->usersInSeat = {&seat->AddComponent<engine::MeshRenderer>()};
        seatsLabel = &world.CreateGameObject("Seats").AddComponent<engine::Text>();
        station->txtStatSeats = seatsLabel;
        station->currentSeats = 1;

        world.CreateGameObject("Keeper").AddComponent<PlayerMovements>();

        // The ride comes alive in Begin, once a test has set its scene values.
        rideObj = &world.CreateGameObject("CarouselRide");
        rideObj->SetActive(false);
        main = &world.CreateGameObject("Main", &rideObj->GetTransform()).GetTransform();
        anim = &rideObj->AddComponent<engine::Animator>();
        ride = &rideObj->AddComponent<Ride>();
        ride->mainRotationObj = main;
        ride->rideManager = station;
        ride->rideAnim = anim;
        station->ride = ride;
    }
    void TearDown() override { engine::Input::Reset(); }

    void Speeds(float rest, float floor, float top) {
        ride->speed = rest;
        ride->speedMin = floor;
        ride->speedMax = top;
    }
    // The scene is loaded: the ride is created and one frame runs.
    void Begin() {
        rideObj->SetActive(true);
        world.Step();
    }
    // A seated rider, so the station's unloading shows on its seats label.
    void SeatOneRider() {
        station->rideUsers = {&world.CreateGameObject("Rider")};
        station->rideStart = true;
    }
    // Frames until the run is over, at most `limit`.
    int FramesUntilRest(int limit) {
        int n = 0;
        while (ride->rideStart && n < limit) {
            world.Step();
            ++n;
        }
        return n;
    }
    size_t LimpFigures() const { return world.FindGameObjectsWithTag("LimpFigure").size(); }
};

}  // namespace ride_test
