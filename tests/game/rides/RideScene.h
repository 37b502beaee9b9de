/*
 * Gives each test a fresh world with ground, managers, a keeper and templates, but no walking
 * visitors, visitor flow or station. A test adds those with PlaceVisitors, MakeCrowd and
 * MakeStation, in that order when visitors are involved. Time moves only when the test steps the
 * world, directly or through RunFor and StepUntil. What Prefs holds about a ride, such as its
 * purchase or level, has to be written before its station is made.
 */
#pragma once
// A small park for ride-station tests: the managers a station talks to, a
// baked ground for visitors, and stations built the way a scene load builds
// them (fields set before their creation step).
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/GameManager.h"
#include "economy/MoneyManager.h"
#include "engine/physics/Rigidbody.h"
#include "player/PlayerMovements.h"
#include "ride_motion/Ride.h"
#include "rides/HireManager.h"
#include "rides/RideBoarding.h"
#include "support/InstalledDevices.h"
#include "support/SmallParkParts.h"
#include "ui/ZentGameEvents.h"

namespace ridetest {

using namespace parkparts;

// The device base is constructed before world and destroyed after it, so what it installs is there
// for the world's whole life. The pointers below own nothing; they refer to objects that live in
// world.
class RideScene : public ::testing::Test, protected InstalledDevices {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test meets
        // the pointers below while they are still null.
        ASSERT_EQ(BakeGround(world, 60), "");

        world.BeginConstruction();
        GameObject& managers = world.CreateGameObject("Managers");
        gm = &managers.AddComponent<GameManager>();
        events = &managers.AddComponent<ZentGameEvents>();
        money = &managers.AddComponent<MoneyManager>();
        ui = &managers.AddComponent<UiManager>();
        rideReadyNotice = &world.CreateGameObject("NotiRideReady");
        rideReadyNotice->SetActive(false);
        // The field is looked up by its name as a string, so a rename in UiManager has to be
        // repeated here.
        FieldOf<Ref<GameObject>>(*ui, "notiRideReady") = rideReadyNotice;
        keeper = &world.CreateGameObject("Keeper").AddComponent<PlayerMovements>();
        world.EndConstruction();

        visitorTemplate = &MakeVisitorTemplate(world);
        idlePoint = &world.CreateGameObject("Idle").GetTransform();
        idlePoint->SetPosition({-20, 0, -20});
        // Thrown riders are made from this template. The renderer sits on its first child, which
        // is where the throw test looks for the rider's material.
        GameObject& limp = world.CreateTemplate("RagDoll");
        world.CreateGameObject("Body", &limp.GetTransform()).AddComponent<MeshRenderer>();
        limp.AddComponent<Rigidbody>().useGravity = false;
        ragDoll = &limp.GetTransform();
    }

    // Visitors already walking by themselves, with a look of their own each.
    std::vector<ParkUser*> PlaceVisitors(int n, Vector3 at = {-10, 0, -10}) {
        std::vector<ParkUser*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(&PlaceVisitor(world, *visitorTemplate, at, "Visitor" + std::to_string(i), true));
        return out;
    }

    // The visitor flow, knowing the given visitors.
    UserManager& MakeCrowd(const std::vector<ParkUser*>& placed) {
        world.BeginConstruction();
        UserManager& m = AddCrowd(world, {Ref<Transform>(idlePoint)}, {placed.begin(), placed.end()});
        m.parkUserRagDoll = ragDoll;
        world.EndConstruction();
        crowd = UserManager::instance();
        return m;
    }

    GameObject& Child(const char* name, Transform& parent, bool active = true) {
        return parkparts::Child(world, name, parent, {}, active);
    }

    Station MakeStation(const StationOptions& o = {}) {
        world.BeginConstruction();
        Station s = AddStation(world, o);
        world.EndConstruction();
        return s;
    }

    double Now() const { return world.GetTime().time; }
    void RunFor(double seconds) { world.RunSeconds(seconds); }
    template <class F>
    bool StepUntil(F condition, double seconds) {
        // The seconds are a limit, not a wait: stepping ends as soon as the condition holds, and
        // false means the time ran out first.
        return parkparts::StepUntil(world, condition, seconds);
    }
    float Balance() const { return money->currentMoney(); }
    void SetBalance(float dollars) {
        // Goes to the stored balance instead of through MoneyManager, and Balance() is expected to
        // follow, even when the change comes in the middle of a fill.
        Prefs::SetFloat("CurrentMoney", dollars);
        Prefs::Save();
    }
    int HapticsOf(HapticKind kind) const {
        int n = 0;
        for (const auto& p : services.haptics->plays) n += p.kind == kind ? 1 : 0;
        return n;
    }
    const RecordingAttribution::Event* FindAttribution(std::string_view name) const {
        for (const auto& e : services.attribution->events)
            if (e.name == name) return &e;
        return nullptr;
    }

    World world;
    GameManager* gm = nullptr;
    ZentGameEvents* events = nullptr;
    MoneyManager* money = nullptr;
    UiManager* ui = nullptr;
    PlayerMovements* keeper = nullptr;
    UserManager* crowd = nullptr;
    GameObject* rideReadyNotice = nullptr;
    ParkUser* visitorTemplate = nullptr;
    Transform* idlePoint = nullptr;
    Transform* ragDoll = nullptr;
};

}  // namespace ridetest
