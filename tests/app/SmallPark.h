#pragma once
// A small park for the autoplay tests: a keeper steered by the on-screen
// stick, a camera over the park, the display with its balance and speed bar,
// one ride for sale ($15K, the starting balance) with a build zone, a start
// zone, a cash pile and a keeper-driven motion, and two visitors to ride it.
// With `extras`, also a hire zone and a second area for sale at $5K.
#include <memory>
#include <stdexcept>
#include <string>

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/PoolingSystem.h"
#include "economy/MoneyCollection.h"
#include "economy/MoneyManager.h"
#include "economy/MoneyObjMove.h"
#include "platform/animation/Animator.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"
#include "platform/input/Joystick.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Operation.h"
#include "player/PlayerCollision.h"
#include "player/PlayerMovements.h"
#include "ride_motion/Ride.h"
#include "rides/HireManager.h"
#include "rides/RideManager.h"
#include "rides/RideSetup.h"
#include "rides/UnLockNewPart.h"
#include "ui/UiManager.h"
#include "ui/ZentGameEvents.h"
#include "visitors/ParkUser.h"
#include "visitors/UserManager.h"

namespace smallpark {

using namespace engine;

template <class M>
M& FieldOf(Component& c, const char* name) {
    const FieldInfo* f = c.Type().FindField(name);
    if (!f) throw std::logic_error(std::string("no field ") + name);
    return *static_cast<M*>(f->address(&c));
}

struct SmallPark {
    GameObject* keeper = nullptr;
    GameObject* buildZone = nullptr;
    GameObject* startZone = nullptr;
    GameObject* cashZone = nullptr;
    RideManager* station = nullptr;
    MoneyCollection* pile = nullptr;
    Ride* ride = nullptr;
    Text* balance = nullptr;
    GameObject* hireZone = nullptr;
    GameObject* unlockZone = nullptr;

    // Set before Build: a stored balance to start from (dollars; 0 keeps the
    // game's own start), and the hire zone and second area.
    float startingBalance = 0.0f;
    bool extras = false;

    static constexpr Vector3 kKeeperStart{0, 1, -12};
    static constexpr Vector3 kBuildZone{5, 1, -5};

    static GameObject& Child(World& w, const char* name, GameObject& parent, Vector3 local = {},
                             bool active = true) {
        GameObject& go = w.CreateGameObject(name, &parent.GetTransform());
        go.GetTransform().SetLocalPosition(local);
        go.SetActive(active);
        return go;
    }
    static void Trigger(GameObject& go, Operation& op, OperationType type) {
        BoxCollider& box = go.AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
        op.type = type;
    }

    void Build(World& w) {
        GameObject& ground = w.CreateGameObject("Ground");
        ground.AddComponent<NavMeshSurface>().size = {60, 0, 60};
        std::string error;
        if (!NavigationSystem::Of(w).BakeScene(w, {}, &error)) throw std::runtime_error(error);

        GameObject& cam = w.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 26, -30});
        cam.AddComponent<Camera>();
        cam.GetTransform().LookAt(Vector3{0, 0, -5});

        if (startingBalance > 0.0f) Prefs::SetFloat("CurrentMoney", startingBalance);
        w.BeginConstruction();
        GameObject& managers = w.CreateGameObject("Managers");
        managers.AddComponent<GameManager>();
        HireManager* hire = extras ? &managers.AddComponent<HireManager>() : nullptr;
        managers.AddComponent<ZentGameEvents>();
        UiManager& ui = managers.AddComponent<UiManager>();
        BuildHud(w, ui);
        GameObject& noteTemplate = w.CreateTemplate("Banknote");
        noteTemplate.AddComponent<MoneyObjMove>();
        GameObject& pools = w.CreateGameObject("Pools");
        PoolManager& pm = pools.AddComponent<PoolManager>();
        PoolingSystem& pool = Child(w, "MoneyPool", pools).AddComponent<PoolingSystem>();
        pool.poolObj = &noteTemplate;
        pm.poolMoney = &pool;
        managers.AddComponent<MoneyManager>();
        BuildKeeper(w);
        w.EndConstruction();

        BuildStation(w);
        BuildVisitors(w);
        if (hire) BuildHireAndArea(w, *hire);
    }

    void BuildHireAndArea(World& w, HireManager& hire) {
        hire.rides = {Ref<RideManager>(station)};
        hireZone = &w.CreateGameObject("OperationHire");
        hireZone->GetTransform().SetPosition({-6, 1, -10});
        Trigger(*hireZone, hireZone->AddComponent<Operation>(), OperationType::AddManager);
        hire.upgradeOperation = hireZone;
        hire.imgFillStart = &Child(w, "Fill", *hireZone).AddComponent<Image>();
        hire.imgFillStart->SetFillAmount(0.0f);
        hire.managerCost = &Child(w, "Cost", *hireZone, {0, 0.5f, 0}).AddComponent<Text>();
        GameObject& notice = w.CreateGameObject("HiredNotice");
        hire.notifyAddedManager = &Child(w, "Text", notice).AddComponent<Text>();
        notice.SetActive(false);
        hireZone->SetActive(false);

        w.BeginConstruction();
        GameObject& area = w.CreateGameObject("Part2");
        UnLockNewPart& unlock = area.AddComponent<UnLockNewPart>();
        unlockZone = &Child(w, "OperationUnlock", area, {8, 1, -12});
        Operation& op = unlockZone->AddComponent<Operation>();
        Trigger(*unlockZone, op, OperationType::UnLockPart2);
        op.unlockpart = &unlock;
        unlock.imgFillStart = &Child(w, "Fill", *unlockZone).AddComponent<Image>();
        unlock.imgFillStart->SetFillAmount(0.0f);
        Child(w, "Cost", *unlockZone, {0, 0.5f, 0}).AddComponent<Text>().SetText("$5K");
        unlock.operationObjs = {Ref<GameObject>(unlockZone)};
        unlock.cost = 5000;
        w.EndConstruction();
    }

    void BuildHud(World& w, UiManager& ui) {
        GameObject& hud = w.CreateGameObject("HUD");
        balance = &Child(w, "TotalMoney", hud, {540, 1800, 0}).AddComponent<Text>();
        GameObject& label = Child(w, "AddMoney", hud, {540, 1600, 0});
        label.AddComponent<Text>();
        label.SetActive(false);
        GameObject& bar = Child(w, "SpeedBar", hud, {540, 300, 0});
        GameObject& dial = Child(w, "Dial", bar);
        Image& needle = Child(w, "Needle", dial).AddComponent<Image>();
        Image& timeFill = Child(w, "TimeFill", bar).AddComponent<Image>();
        Image& zoneA = Child(w, "BonusA", bar).AddComponent<Image>();
        Image& zoneB = Child(w, "BonusB", bar).AddComponent<Image>();
        bar.SetActive(false);
        FieldOf<Ref<TextGraphic>>(ui, "txtTotMoney") = balance;
        FieldOf<Ref<Transform>>(ui, "txtAddMoney") = &label.GetTransform();
        FieldOf<Ref<Image>>(ui, "moneyIcon") =
            &Child(w, "MoneyIcon", hud, {540, 1700, 0}).AddComponent<Image>();
        FieldOf<Ref<Image>>(ui, "barArrow2") = &needle;
        FieldOf<Ref<Image>>(ui, "barTimeFill") = &timeFill;
        FieldOf<std::vector<Ref<Image>>>(ui, "barBonuses") = {Ref<Image>(&zoneA), Ref<Image>(&zoneB)};
        FieldOf<std::vector<float>>(ui, "barBonusMin") = {-400.0f, -430.0f};
        FieldOf<std::vector<float>>(ui, "barBonusMax") = {-420.0f, -450.0f};
        FieldOf<Color>(ui, "barBonusNormalColor") = Color{0, 1, 0, 1};
        FieldOf<Color>(ui, "barBonusHoverColor") = Color{1, 1, 0, 1};
        for (const char* n : {"notiColletMoney", "notiRideReady"}) {
            GameObject& notice = Child(w, n, hud, {}, false);
            notice.GetTransform().SetLocalScale({0, 0, 0});
            FieldOf<Ref<GameObject>>(ui, n) = &notice;
        }
    }

    void BuildKeeper(World& w) {
        keeper = &w.CreateGameObject("Keeper");
        keeper->SetTag("Player");
        keeper->GetTransform().SetPosition(kKeeperStart);
        Rigidbody& body = keeper->AddComponent<Rigidbody>();
        body.useGravity = false;
        body.SetFreezeRotation(true);
        keeper->AddComponent<CapsuleCollider>();
        keeper->AddComponent<PlayerCollision>();
        PlayerMovements& moves = keeper->AddComponent<PlayerMovements>();
        moves.speed = 250;  // 5 world units per second at full stick
        moves.leftRightSpeed = 360;
        moves.anim = &keeper->AddComponent<Animator>();
        moves.joyStick = &w.CreateGameObject("Joystick").AddComponent<Joystick>();
    }

    void BuildStation(World& w) {
        w.BeginConstruction();
        GameObject& root = w.CreateGameObject("Ferris");
        RideSetup& setup = root.AddComponent<RideSetup>();
        RideManager& rm = root.AddComponent<RideManager>();
        station = &rm;
        VirtualCamera& rideCam = Child(w, "RideCam", root).AddComponent<VirtualCamera>();
        rideCam.priority = 9;
        setup.camManual = &rideCam;

        buildZone = &Child(w, "OperationBuild", root, kBuildZone);
        Trigger(*buildZone, buildZone->AddComponent<Operation>(), OperationType::build);
        buildZone->GetComponent<Operation>()->ride = &rm;
        Image& fillBuild = Child(w, "FillBuild", *buildZone).AddComponent<Image>();
        fillBuild.SetFillAmount(0.0f);
        setup.imgFillBuild = &fillBuild;
        setup.txtBuildCost = &Child(w, "BuildCost", *buildZone, {0, 0.5f, 0}).AddComponent<Text>();

        startZone = &Child(w, "OperationStart", root, {-5, 1, -5}, false);
        Trigger(*startZone, startZone->AddComponent<Operation>(), OperationType::RideStart);
        startZone->GetComponent<Operation>()->ride = &rm;
        Image& fillStart = Child(w, "FillStart", *startZone).AddComponent<Image>();
        fillStart.SetFillAmount(0.0f);
        setup.imgFillStart = &fillStart;

        GameObject& stats = Child(w, "Stats", root, {0, 3, 0}, false);
        setup.txtStatSeats = &Child(w, "Seats", stats).AddComponent<Text>();
        setup.txtStatFare = &Child(w, "Fare", stats).AddComponent<Text>();
        setup.statsObj = &stats;
        GameObject& in = Child(w, "PointIn", root, {0, 0, -2});
        in.AddComponent<Operation>().type = OperationType::RideStart;
        setup.pointIn = &in.GetTransform();

        GameObject& pileObj = Child(w, "Pile", root, {3, 0, -8});
        pile = &pileObj.AddComponent<MoneyCollection>();
        pile->moneyObjSpawnPoint = &Child(w, "Spawn", root, {0, 2, 0}).GetTransform();
        pile->moneyObjTargetA = &Child(w, "ColumnA", pileObj, {-0.3f, 0, 0}).GetTransform();
        pile->moneyObjTargetB = &Child(w, "ColumnB", pileObj, {0.3f, 0, 0}).GetTransform();
        cashZone = &Child(w, "OperationMoney", pileObj, {0, 1, 0}, false);
        Trigger(*cashZone, cashZone->AddComponent<Operation>(), OperationType::CollectMoney);
        pile->moneyCollider = cashZone->GetComponent<BoxCollider>();
        setup.moneyColl = pile;
        setup.moneyPickObj = cashZone;

        setup.txtManagerAvailable = &Child(w, "ManagerOn", root, {}, false);
        setup.txtManagerNotAvailable = &Child(w, "ManagerOff", root);
        setup.modelManager = &Child(w, "ManagerModel", root, {}, false);
        setup.gate = &Child(w, "Gate", root).GetTransform();

        rm.rideSetup = &setup;
        rm.rideBuildCost = 15000;
        rm.rideFare = 25;
        rm.currentSeats = 2;
        rm.maxSeats = 2;
        rm.buildTentObj = &Child(w, "Tent", root).GetTransform();
        Transform& main = Child(w, "Main", root, {}, false).GetTransform();
        rm.buildRideMain = {Ref<Transform>(&main)};
        rm.ease = AnimationCurve::Linear(0, 0, 1, 1);
        for (int i = 0; i < 2; ++i) {
            GameObject& seat = Child(w, ("Seat" + std::to_string(i)).c_str(), root, {}, false);
            rm.usersInSeat.emplace_back(&seat.AddComponent<MeshRenderer>());
        }

        GameObject& motion = Child(w, "Motion", root);
        ride = &motion.AddComponent<Ride>();
        ride->mainRotationObj = &Child(w, "Wheel", motion).GetTransform();
        ride->speed = 0;
        ride->speedMin = 20;
        ride->speedMax = 60;
        ride->rideTime = 6;
        ride->rideManager = &rm;
        rm.ride = ride;
        w.EndConstruction();
    }

    void BuildVisitors(World& w) {
        GameObject& tmpl = w.CreateTemplate("Visitor");
        ParkUser& user = tmpl.AddComponent<ParkUser>();
        NavMeshAgent& agent = tmpl.AddComponent<NavMeshAgent>();
        agent.stoppingDistance = 0.1f;
        tmpl.AddComponent<Animator>();
        GameObject& body = w.CreateGameObject("Body", &tmpl.GetTransform());
        user.skin = &body.AddComponent<SkinnedMeshRenderer>();
        user.agent = &agent;
        user.matt.push_back(std::make_shared<Material>());
        user.SetEnabled(false);
        agent.SetEnabled(false);

        std::vector<Ref<ParkUser>> placed;
        for (int i = 0; i < 2; ++i) {
            GameObject& go = w.Instantiate(tmpl, Vector3{-6.0f - i, 0, -8}, Quaternion::Identity());
            go.SetName("Visitor" + std::to_string(i));
            ParkUser& u = *go.GetComponent<ParkUser>();
            u.SkinMatt();
            u.skin->sharedMaterial = std::make_shared<Material>();
            u.SetEnabled(true);
            u.agent->SetEnabled(true);
            placed.emplace_back(&u);
        }
        w.BeginConstruction();
        GameObject& idle = w.CreateGameObject("Idle");
        idle.GetTransform().SetPosition({-10, 0, -10});
        UserManager& crowd = w.CreateGameObject("UserManager").AddComponent<UserManager>();
        FieldOf<std::vector<Ref<Transform>>>(crowd, "wayPointsIdle") = {Ref<Transform>(&idle.GetTransform())};
        FieldOf<std::vector<Ref<ParkUser>>>(crowd, "allUsers") = placed;
        w.EndConstruction();
    }
};

}  // namespace smallpark
