#pragma once
// A small park for visitor tests: a baked 40 x 40 ground, two idle lists,
// one spawn point, a visitor template like the park's and a stand-in ride
// that seats whoever reaches its boarding point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationSystem.h"
#include "visitors/ParkUser.h"
#include "visitors/RideSeatTarget.h"
#include "visitors/UserManager.h"

namespace visitortest {

using namespace engine;

// A registered field of a component, by its scene name.
template <class M>
M& FieldOf(Component& c, const char* name) {
    const FieldInfo* f = c.Type().FindField(name);
    if (!f) throw std::logic_error(std::string("no field ") + name);
    return *static_cast<M*>(f->address(&c));
}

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
        GameObject& ground = world.CreateGameObject("Ground");
        ground.AddComponent<NavMeshSurface>().size = {40, 0, 40};
        std::string error;
        ASSERT_TRUE(NavigationSystem::Of(world).BakeScene(world, {}, &error)) << error;

        idle = {Point("Idle1", {-12, 0, -12}), Point("Idle2", {12, 0, -12})};
        idle2 = {Point("Idle3", {-12, 0, 12}), Point("Idle4", {12, 0, 12})};
        Transform* spawn = Point("Spawn", kSpawn);
        Point("EntryEnd", kEntryEnd, spawn);
        Point("Join", kJoin, spawn);
        users = &world.CreateGameObject("Users").GetTransform();

        GameObject& marker = world.CreateGameObject("Marker");
        marker.SetTag("WayPoint");
        markerRenderer = &marker.AddComponent<MeshRenderer>();

        MakeTemplate();

        GameObject& rideObject = world.CreateGameObject("Ride");
        ride = &rideObject.AddComponent<StandInRide>();
        ride->pointIn = Point("PointIn", {0, 0, 8});
    }

    Transform* Point(const char* name, Vector3 at, Transform* parent = nullptr) {
        GameObject& go = world.CreateGameObject(name, parent);
        go.GetTransform().SetPosition(at);
        return &go.GetTransform();
    }

    void MakeTemplate() {
        GameObject& tmpl = world.CreateTemplate("Visitor");
        tmpl.AddComponent<WatchProbe>();
        ParkUser& user = tmpl.AddComponent<ParkUser>();
        NavMeshAgent& agent = tmpl.AddComponent<NavMeshAgent>();
        agent.stoppingDistance = 0.1f;
        tmpl.AddComponent<Animator>();
        GameObject& body = world.CreateGameObject("Body", &tmpl.GetTransform());
        user.skin = &body.AddComponent<SkinnedMeshRenderer>();
        user.agent = &agent;
        for (int i = 0; i < 2; ++i) user.matt.push_back(std::make_shared<Material>());
        user.SetEnabled(false);
        agent.SetEnabled(false);
        visitorTemplate = &user;
    }

    // The manager as a scene load makes it: fields set before its creation step.
    UserManager& MakeManager(bool enabled = true, std::vector<Ref<ParkUser>> placed = {}) {
        world.BeginConstruction();
        GameObject& go = world.CreateGameObject("UserManager");
        UserManager& m = go.AddComponent<UserManager>();
        FieldOf<std::vector<Ref<Transform>>>(m, "wayPointsIdle") = ToRefs(idle);
        FieldOf<std::vector<Ref<Transform>>>(m, "wayPointsIdle2") = ToRefs(idle2);
        FieldOf<std::vector<Ref<Transform>>>(
            m, "wayPointsStarting") = {Ref<Transform>(world.Find("Spawn")->GetTransform())};
        FieldOf<Ref<ParkUser>>(m, "parkUser") = visitorTemplate;
        FieldOf<Ref<Transform>>(m, "UsersParent") = users;
        FieldOf<std::vector<Ref<ParkUser>>>(m, "allUsers") = std::move(placed);
        m.SetEnabled(enabled);
        world.EndConstruction();
        return m;
    }

    // A visitor placed in the scene, already walking by itself.
    ParkUser& PlaceVisitor(Vector3 at, const char* name = "Placed") {
        GameObject& go = world.Instantiate(visitorTemplate->GetGameObject(), at, Quaternion::Identity());
        go.SetName(name);
        ParkUser& user = *go.GetComponent<ParkUser>();
        user.SkinMatt();
        user.SetEnabled(true);
        user.agent->SetEnabled(true);
        return user;
    }

    // True after a frame in which the visitor reached its idle point.
    static bool ArrivedThisFrame(ParkUser& user) {
        return user.GetComponent<WatchProbe>()->armedAtLateUpdate && !user.IsWatchingIdleArrival();
    }
    static bool ArmedThisFrame(ParkUser& user) { return user.GetComponent<WatchProbe>()->armedAtLateUpdate; }

    static std::vector<Ref<Transform>> ToRefs(const std::vector<Transform*>& ts) {
        return {ts.begin(), ts.end()};
    }
    bool IsIn(const std::vector<Transform*>& list, const Transform* t) const {
        for (Transform* x : list)
            if (x == t) return true;
        return false;
    }
    double Now() const { return world.GetTime().time; }
    // Steps until the condition holds or the time runs out; true if it held.
    template <class F>
    bool StepUntil(F condition, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            world.Step();
            if (condition()) return true;
        }
        return condition();
    }

    World world;
    std::vector<Transform*> idle, idle2;
    Transform* users = nullptr;
    MeshRenderer* markerRenderer = nullptr;
    ParkUser* visitorTemplate = nullptr;
    StandInRide* ride = nullptr;
};

}  // namespace visitortest
