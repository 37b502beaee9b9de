#pragma once
// A small park for visitor tests: a baked 40 x 40 ground, two idle lists,
// one spawn point, a visitor template like the park's and a stand-in ride
// that seats whoever reaches its boarding point.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/Random.h"
#include "support/SmallParkParts.h"
#include "visitors/RideSeatTarget.h"

namespace visitortest {

using namespace parkparts;

// Seats every visitor that reaches it, noting how close it was.
class StandInRide : public RideSeatTarget {
    PARK_COMPONENT(StandInRide, RideSeatTarget)

public:
    struct Boarding {
        Ref<ParkUser> user;
        float remainingPath;
        float straightDistance;
    };
    Ref<Transform> pointIn;
    std::vector<Boarding> boarded;

    void SitRide(ParkUser& user) override {
        boarded.push_back({Ref<ParkUser>(user), user.agent->RemainingDistance(),
                           Vector3::Distance(user.GetTransform().Position(), pointIn->Position())});
        user.SetState(UserState::busy);
        user.GetGameObject().SetActive(false);
    }
    Transform* BoardingPoint() const override { return pointIn.Get(); }
};

// Sits on the visitor template ahead of ParkUser, so its LateUpdate runs
// first: it sees whether the idle arrival watch is armed in the frame the
// visitor tests for arrival.
class WatchProbe : public Behaviour {
    PARK_COMPONENT(WatchProbe, Behaviour)

public:
    bool armedAtLateUpdate = false;
    void LateUpdate() override {
        ParkUser* user = GetComponent<ParkUser>();
        armedAtLateUpdate =
            user && user->IsEnabled() && user->getState() == UserState::idle && user->IsWatchingIdleArrival();
    }
};

class VisitorScene : public ::testing::Test {
protected:
    static constexpr Vector3 kSpawn{0, 0, -26};
    static constexpr Vector3 kEntryEnd{0, 0, -22};
    static constexpr Vector3 kJoin{0, 0, -18};

    void SetUp() override {
        // A fixed seed: a test sees the same draws on every run.
        Random::Seed(20261223);
        ASSERT_EQ(BakeGround(world, 40), "");

        idle = {Point("Idle1", {-12, 0, -12}), Point("Idle2", {12, 0, -12})};
        idle2 = {Point("Idle3", {-12, 0, 12}), Point("Idle4", {12, 0, 12})};
        Transform* spawn = Point("Spawn", kSpawn);
        Point("EntryEnd", kEntryEnd, spawn);
        Point("Join", kJoin, spawn);
        users = &world.CreateGameObject("Users").GetTransform();

        GameObject& marker = world.CreateGameObject("Marker");
        marker.SetTag("WayPoint");
        markerRenderer = &marker.AddComponent<MeshRenderer>();

        visitorTemplate = &MakeVisitorTemplate<WatchProbe>(world, 2);

        GameObject& rideObject = world.CreateGameObject("Ride");
        ride = &rideObject.AddComponent<StandInRide>();
        ride->pointIn = Point("PointIn", {0, 0, 8});
    }

    Transform* Point(const char* name, Vector3 at, Transform* parent = nullptr) {
        GameObject& go = world.CreateGameObject(name, parent);
        go.GetTransform().SetPosition(at);
        return &go.GetTransform();
    }

    // The manager as a scene load makes it: fields set before its creation step.
    UserManager& MakeManager(bool enabled = true, std::vector<Ref<ParkUser>> placed = {}) {
        world.BeginConstruction();
        UserManager& m = AddCrowd(world, ToRefs(idle), std::move(placed));
        FieldOf<std::vector<Ref<Transform>>>(m, "wayPointsIdle2") = ToRefs(idle2);
        FieldOf<std::vector<Ref<Transform>>>(
            m, "wayPointsStarting") = {Ref<Transform>(world.Find("Spawn")->GetTransform())};
        FieldOf<Ref<ParkUser>>(m, "parkUser") = visitorTemplate;
        FieldOf<Ref<Transform>>(m, "UsersParent") = users;
        m.SetEnabled(enabled);
        world.EndConstruction();
        return m;
    }

    // A visitor placed in the scene, already walking by itself.
    ParkUser& PlaceVisitor(Vector3 at, const char* name = "Placed") {
        return parkparts::PlaceVisitor(world, *visitorTemplate, at, name, false);
    }

    // True after a frame in which the visitor reached its idle point.
    static bool ArrivedThisFrame(ParkUser& user) {
        return user.GetComponent<WatchProbe>()->armedAtLateUpdate && !user.IsWatchingIdleArrival();
    }
    static bool ArmedThisFrame(ParkUser& user) { return user.GetComponent<WatchProbe>()->armedAtLateUpdate; }

    // Whether every visitor that may be called has had its Start. A station
    // calls from its routine, after the frame's Start step; a test calling
    // between frames waits for it too, or its call is undone by Start.
    static bool EveryVisitorStarted(const UserManager& m) {
        for (const auto& u : m.AllUsers())
            if (u && !u->IsStarted()) return false;
        return true;
    }
    static std::vector<Ref<Transform>> ToRefs(const std::vector<Transform*>& ts) {
        return {ts.begin(), ts.end()};
    }
    bool IsIn(const std::vector<Transform*>& list, const Transform* t) const {
        for (Transform* x : list)
            if (x == t) return true;
        return false;
    }
    double Now() const { return world.GetTime().time; }
    template <class F>
    bool StepUntil(F condition, double seconds) {
        return parkparts::StepUntil(world, condition, seconds);
    }

    World world;
    std::vector<Transform*> idle, idle2;
    Transform* users = nullptr;
    MeshRenderer* markerRenderer = nullptr;
    ParkUser* visitorTemplate = nullptr;
    StandInRide* ride = nullptr;
};

}  // namespace visitortest
