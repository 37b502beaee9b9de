/*
 * Builds a self-contained world in which ride stations can be driven frame by frame. The fixture
 * first installs in-memory settings, recording services and recording audio, then bakes the ground
 * and creates the managers, and tests add stations and visitors on top. Stations and the crowd are
 * wired through public fields or, where a field is reached by its registered name, through a
 * lookup that throws when the name is unknown. A test then steps the world and reads the outcome
 * from the returned pointers, the balance, or the recorded haptics and attribution events.
 */
#pragma once
// A small park for ride-station tests: the managers a station talks to, a
// baked ground for visitors, and stations built the way a scene load builds
// them (fields set before their creation step).
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "economy/MoneyCollection.h"
#include "economy/MoneyManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/RecordingServices.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Operation.h"
#include "player/PlayerMovements.h"
#include "ride_motion/Ride.h"
#include "rides/HireManager.h"
#include "rides/RideBoarding.h"
#include "rides/RideManager.h"
#include "rides/RideSetup.h"
#include "ui/UiManager.h"
#include "ui/ZentGameEvents.h"
#include "visitors/ParkUser.h"
#include "visitors/UserManager.h"

namespace ridetest {

using namespace engine;

// A registered field of a component, by its scene name.
template <class M>
M& FieldOf(Component& c, const char* name) {
    // The registered address carries no type, so M must be exactly the field's declared type, for
    // example std::vector<Ref<Transform>> for "wayPointsIdle"; the cast cannot check it. An
    // unknown name throws here with the name in the message instead of dereferencing null.
    const FieldInfo* f = c.Type().FindField(name);
    if (!f) throw std::logic_error(std::string("no field ") + name);
    return *static_cast<M*>(f->address(&c));
}

// Choices for MakeStation. The defaults give a station that still has to be built; with
// builtRequire false its tent is left out and its finished parts are visible from the start. The
// one seats value fills both the current and the maximum seat count.
struct StationOptions {
    std::string name = "Ferris";
    int seats = 4;
    int fare = 25;
    int cost = 15000;
    bool withoutManager = false;
    bool builtRequire = true;
    bool onlyForBuild = false;
    bool isChest = false;
    Vector3 at{0, 0, 0};
};

// One station with every scene object it refers to.
struct Station {
    // These pointers do not own anything: the objects belong to the fixture's world and must not
    // be used after it is gone. tent stays null for a station that needs no building, so check it
    // before use.
    RideManager* rm = nullptr;
    RideSetup* setup = nullptr;
    GameObject* buildZone = nullptr;
    Image* fillBuild = nullptr;
    GameObject* startZone = nullptr;
    Image* fillStart = nullptr;
    Text* seats = nullptr;
    Text* fare = nullptr;
    Text* buildCost = nullptr;
    Transform* pointIn = nullptr;
    Operation* pointOp = nullptr;
    MoneyCollection* pile = nullptr;
    GameObject* stats = nullptr;
    GameObject* pick = nullptr;
    GameObject* managerOn = nullptr;
    GameObject* managerOff = nullptr;
    GameObject* managerModel = nullptr;
    Transform* gate = nullptr;
    Transform* tent = nullptr;
    Transform* mainPart = nullptr;
    MeshRenderer* mainRenderer = nullptr;
    Transform* detailPart = nullptr;
    GameObject* chest = nullptr;
    VirtualCamera* cam = nullptr;
    std::vector<MeshRenderer*> seatModels;
};

// MakeStation and MakeCrowd can be called from a test body in whichever combination it needs,
// since SetUp has already made the managers, templates and ground they rely on.
class RideScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The three global back ends go in before the first component exists, so nothing created
        // below can reach a real store, service or sound device.
        Prefs::Install(store.get());
        Services::Install(&rec.services);
        Audio::Install(&audio);
        GameObject& ground = world.CreateGameObject("Ground");
        ground.AddComponent<NavMeshSurface>().size = {60, 0, 60};
        std::string error;
        // A failed bake ends SetUp here with the error text. GoogleTest then skips the test body,
        // so the pointers below that are still null are not used, and TearDown still runs.
        ASSERT_TRUE(NavigationSystem::Of(world).BakeScene(world, {}, &error)) << error;

        world.BeginConstruction();
        GameObject& managers = world.CreateGameObject("Managers");
        gm = &managers.AddComponent<GameManager>();
        events = &managers.AddComponent<ZentGameEvents>();
        money = &managers.AddComponent<MoneyManager>();
        ui = &managers.AddComponent<UiManager>();
        rideReadyNotice = &world.CreateGameObject("NotiRideReady");
        rideReadyNotice->SetActive(false);
        // Wired before EndConstruction, so the UI manager already has its notice object when its
        // creation step runs.
        FieldOf<Ref<GameObject>>(*ui, "notiRideReady") = rideReadyNotice;
        keeper = &world.CreateGameObject("Keeper").AddComponent<PlayerMovements>();
        world.EndConstruction();

        MakeVisitorTemplate();
        idlePoint = &world.CreateGameObject("Idle").GetTransform();
        idlePoint->SetPosition({-20, 0, -20});
        GameObject& limp = world.CreateTemplate("RagDoll");
        GameObject& limpBody = world.CreateGameObject("Body", &limp.GetTransform());
        limpBody.AddComponent<MeshRenderer>();
        // With gravity off, the body does not start falling on its own.
        limp.AddComponent<Rigidbody>().useGravity = false;
        ragDoll = &limp.GetTransform();
    }
    // The globals hold plain pointers to members of this fixture, so they are cleared before those
    // members are destroyed; otherwise the next test could reach a dead object.
    void TearDown() override {
        Audio::Install(nullptr);
        Services::Install(nullptr);
        Prefs::Install(nullptr);
    }

    void MakeVisitorTemplate() {
        GameObject& tmpl = world.CreateTemplate("Visitor");
        ParkUser& user = tmpl.AddComponent<ParkUser>();
        NavMeshAgent& agent = tmpl.AddComponent<NavMeshAgent>();
        agent.stoppingDistance = 0.1f;
        tmpl.AddComponent<Animator>();
        GameObject& body = world.CreateGameObject("Body", &tmpl.GetTransform());
        user.skin = &body.AddComponent<SkinnedMeshRenderer>();
        user.agent = &agent;
        user.matt.push_back(std::make_shared<Material>());
        // Both are switched off on the template; PlaceVisitors switches them on for each copy once
        // its materials are set.
        user.SetEnabled(false);
        agent.SetEnabled(false);
        visitorTemplate = &user;
    }

    // Visitors already walking by themselves, with a look of their own each.
    std::vector<ParkUser*> PlaceVisitors(int n, Vector3 at = {-10, 0, -10}) {
        // All n visitors start on the same spot, named Visitor0, Visitor1 and so on. The result
        // keeps that order, and n of zero gives an empty list.
        std::vector<ParkUser*> out;
        for (int i = 0; i < n; ++i) {
            GameObject& go = world.Instantiate(visitorTemplate->GetGameObject(), at, Quaternion::Identity());
            go.SetName("Visitor" + std::to_string(i));
            ParkUser& user = *go.GetComponent<ParkUser>();
            // The fresh material is assigned after SkinMatt, so it is the last one set. Each
            // visitor gets its own instance, so comparing material pointers tells visitors apart.
            user.SkinMatt();
            user.skin->sharedMaterial = std::make_shared<Material>();
            user.SetEnabled(true);
            user.agent->SetEnabled(true);
            out.push_back(&user);
        }
        return out;
    }

    // The visitor flow, knowing the given visitors.
    UserManager& MakeCrowd(const std::vector<ParkUser*>& placed) {
        // The idle point, visitor list and rag doll are all set inside the construction bracket,
        // so the manager's creation step finds them in place. An empty list is allowed.
        world.BeginConstruction();
        GameObject& go = world.CreateGameObject("UserManager");
        UserManager& m = go.AddComponent<UserManager>();
        FieldOf<std::vector<Ref<Transform>>>(m, "wayPointsIdle") = {Ref<Transform>(idlePoint)};
        std::vector<Ref<ParkUser>> refs(placed.begin(), placed.end());
        FieldOf<std::vector<Ref<ParkUser>>>(m, "allUsers") = refs;
        m.parkUserRagDoll = ragDoll;
        world.EndConstruction();
        // Read after EndConstruction, when the creation step has run. Until MakeCrowd is called,
        // crowd is null.
        crowd = UserManager::instance();
        return m;
    }

    GameObject& Child(const char* name, Transform& parent, bool active = true) {
        GameObject& go = world.CreateGameObject(name, &parent);
        go.SetActive(active);
        return go;
    }

    Station MakeStation(const StationOptions& o = {}) {
        Station s;
        world.BeginConstruction();
        GameObject& go = world.CreateGameObject(o.name);
        Transform& root = go.GetTransform();
        root.SetPosition(o.at);
        s.setup = &go.AddComponent<RideSetup>();
        s.rm = &go.AddComponent<RideManager>();
        RideSetup& r = *s.setup;
        s.cam = &Child("RideCam", root).AddComponent<VirtualCamera>();
        s.cam->priority = 9;
        r.camManual = s.cam;
        s.buildZone = &Child("BuildZone", root);
        s.fillBuild = &Child("FillBuild", s.buildZone->GetTransform()).AddComponent<Image>();
        s.fillBuild->SetFillAmount(0.0f);  // an empty circle, as the scene shows it
        r.imgFillBuild = s.fillBuild;
        s.startZone = &Child("StartZone", root, false);
        s.fillStart = &Child("FillStart", s.startZone->GetTransform()).AddComponent<Image>();
        s.fillStart->SetFillAmount(0.0f);
        r.imgFillStart = s.fillStart;
        // Everything that belongs to the finished ride (stats, money pick-up, main and detail
        // parts) takes its visibility from !builtRequire, the opposite of the tent, which exists
        // only when building is needed.
        s.stats = &Child("Stats", root, !o.builtRequire);
        s.seats = &Child("Seats", s.stats->GetTransform()).AddComponent<Text>();
        s.fare = &Child("Fare", s.stats->GetTransform()).AddComponent<Text>();
        r.txtStatSeats = s.seats;
        r.txtStatFare = s.fare;
        r.statsObj = s.stats;
        GameObject& in = Child("OperationPointIn", root);
        // Boarding happens 4 units along negative z from the station: one placed at {10, 0, 5}
        // boards at {10, 0, 1}.
        in.GetTransform().SetPosition(o.at + Vector3{0, 0, -4});
        s.pointIn = &in.GetTransform();
        s.pointOp = &in.AddComponent<Operation>();
        s.pointOp->type = OperationType::RideStart;
        r.pointIn = s.pointIn;
        s.pile = &Child("Pile", root).AddComponent<MoneyCollection>();
        r.moneyColl = s.pile;
        s.pick = &Child("MoneyPick", root, !o.builtRequire);
        r.moneyPickObj = s.pick;
        s.managerOn = &Child("ManagerOn", root);
        s.managerOff = &Child("ManagerOff", root);
        s.managerModel = &Child("ManagerModel", root, false);
        r.txtManagerAvailable = s.managerOn;
        r.txtManagerNotAvailable = s.managerOff;
        r.modelManager = s.managerModel;
        s.buildCost = &Child("BuildCost", s.buildZone->GetTransform()).AddComponent<Text>();
        r.txtBuildCost = s.buildCost;
        s.gate = &Child("Gate", root).GetTransform();
        r.gate = s.gate;

        RideManager& rm = *s.rm;
        rm.rideSetup = s.setup;
        rm.rideBuildCost = o.cost;
        rm.rideFare = o.fare;
        // Current and maximum seats start equal, so a test that needs room for more seats must
        // change one of them itself.
        rm.currentSeats = o.seats;
        rm.maxSeats = o.seats;
        rm.isWithoutManager = o.withoutManager;
        rm.isBuiltRequire = o.builtRequire;
        rm.isOnlyForBuild = o.onlyForBuild;
        rm.isChest = o.isChest;
        if (o.builtRequire) s.tent = &Child("Tent", root).GetTransform();
        rm.buildTentObj = s.tent;
        s.mainPart = &Child("Main", root, !o.builtRequire).GetTransform();
        s.mainPart->SetLocalScale({2, 2, 2});
        rm.buildRideMain = {Ref<Transform>(s.mainPart)};
        s.mainRenderer = &s.mainPart->GetGameObject().AddComponent<MeshRenderer>();
        // An unbuilt main part is hidden twice, by its inactive object and its disabled renderer,
        // so both must be switched on before it shows.
        s.mainRenderer->SetEnabled(!o.builtRequire);
        rm.buildMeshMain = {Ref<MeshRenderer>(s.mainRenderer)};
        s.detailPart = &Child("Detail", root, !o.builtRequire).GetTransform();
        rm.buildRideChilds = {Ref<Transform>(s.detailPart)};
        // A straight line from 0 to 1, so halfway through the time the eased value is 0.5 and
        // intermediate values are easy to predict.
        rm.ease = AnimationCurve::Linear(0, 0, 1, 1);
        s.chest = &Child("Chest", root, false);
        rm.chest = s.chest;
        // One hidden model per seat, in the same order in seatModels and usersInSeat: 4 seats give
        // Seat0 to Seat3, and index i means the same seat in both lists.
        for (int i = 0; i < o.seats; ++i) {
            GameObject& seat = Child(("Seat" + std::to_string(i)).c_str(), root, false);
            s.seatModels.push_back(&seat.AddComponent<MeshRenderer>());
            rm.usersInSeat.emplace_back(s.seatModels.back());
        }
        world.EndConstruction();
        return s;
    }

    double Now() const { return world.GetTime().time; }
    void RunFor(double seconds) { world.RunSeconds(seconds); }
    // Tests the condition after each frame, not before the first, so something already true still
    // costs one step. On running out of time it is evaluated once more, which also covers a limit
    // of zero, so the condition should have no side effects.
    template <class F>
    bool StepUntil(F condition, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            world.Step();
            if (condition()) return true;
        }
        return condition();
    }
    float Balance() const { return money->currentMoney(); }
    // Writes the stored amount, not the MoneyManager, whereas Balance asks the manager.
    void SetBalance(float dollars) {
        Prefs::SetFloat("CurrentMoney", dollars);
        Prefs::Save();
    }
    int HapticsOf(HapticKind kind) const {
        int n = 0;
        for (const auto& p : rec.haptics->plays) n += p.kind == kind ? 1 : 0;
        return n;
    }
    // Returns the first event with that name, or null when none was recorded. The pointer refers
    // to the recorder's own entry, not a copy.
    const RecordingAttribution::Event* FindAttribution(std::string_view name) const {
        for (const auto& e : rec.attribution->events)
            if (e.name == name) return &e;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the world and its components go before the audio,
    // services and store declared above it. Keep world below them.
    std::unique_ptr<KeyValueStore> store = Prefs::MakeMemoryStore();
    RecordingServices rec = MakeRecordingServices();
    RecordingAudioBackend audio;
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
