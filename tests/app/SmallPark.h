#pragma once
// A small park for the autoplay tests: a keeper steered by the on-screen
// stick, a camera over the park, the display with its balance and speed bar,
// one ride for sale ($15K, the starting balance) with a build zone, a start
// zone, a cash pile and a keeper-driven motion, and two visitors to ride it.
// With `extras`, also a hire zone and a second area for sale at $5K; with
// `levels`, a level zone at the station (`levelCost` and its growths).
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/PoolingSystem.h"
#include "economy/MoneyManager.h"
#include "economy/MoneyObjMove.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Joystick.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Prefs.h"
#include "player/PlayerCollision.h"
#include "player/PlayerMovements.h"
#include "ride_motion/Ride.h"
#include "rides/HireManager.h"
#include "rides/UnLockNewPart.h"
#include "support/SmallParkParts.h"
#include "ui/ZentGameEvents.h"

namespace smallpark {

using namespace parkparts;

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
    GameObject* levelZone = nullptr;

    // Set before Build: a stored balance to start from (dollars; 0 keeps the
    // game's own start), and the hire zone and second area.
    float startingBalance = 0.0f;
    bool extras = false;
    bool levels = false;
    int levelCost = 1000;
    float levelCostGrowth = 1.5f, levelFareGrowth = 0.5f;

    static constexpr Vector3 kKeeperStart{0, 1, -12};
    static constexpr Vector3 kBuildZone{5, 1, -5};

    // A zone the keeper stands in: a 2 x 2 x 2 trigger with its operation.
    static Operation& Trigger(GameObject& go, OperationType type) {
        Operation& op = go.AddComponent<Operation>();
        op.type = type;
        BoxCollider& box = go.AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
        return op;
    }

    void Build(World& w) {
        if (std::string error = BakeGround(w, 60); !error.empty()) throw std::runtime_error(error);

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
        // The balance at the top, the floating label below it, the speed bar low down (pixels).
        const HudLayout layout{.total = {540, 1800, 0}, .label = {540, 1600, 0}, .bar = {540, 300, 0}};
        balance = BuildHud(w, w.CreateGameObject("HUD"), ui, layout).total;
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
        Trigger(*hireZone, OperationType::AddManager);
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
        Trigger(*unlockZone, OperationType::UnLockPart2).unlockpart = &unlock;
        unlock.imgFillStart = &Child(w, "Fill", *unlockZone).AddComponent<Image>();
        unlock.imgFillStart->SetFillAmount(0.0f);
        Child(w, "Cost", *unlockZone, {0, 0.5f, 0}).AddComponent<Text>().SetText("$5K");
        unlock.operationObjs = {Ref<GameObject>(unlockZone)};
        unlock.cost = 5000;
        w.EndConstruction();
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

    // Two seats for $15K, with trigger zones the keeper walks into and a pile
    // that stacks banknotes in two columns.
    void BuildStation(World& w) {
        w.BeginConstruction();
        StationOptions o{.seats = 2, .pointIn = {0, 0, -2}};
        if (levels) {
            o.levelCost = levelCost;
            o.levelCostGrowth = levelCostGrowth;
            o.levelFareGrowth = levelFareGrowth;
        }
        Station s = AddStation(w, o);
        station = s.rm;
        buildZone = s.buildZone;
        buildZone->GetTransform().SetLocalPosition(kBuildZone);
        Trigger(*buildZone, OperationType::build).ride = station;
        startZone = s.startZone;
        startZone->GetTransform().SetLocalPosition({-5, 1, -5});
        Trigger(*startZone, OperationType::RideStart).ride = station;
        if (levels) {
            levelZone = s.levelZone;
            levelZone->GetTransform().SetLocalPosition({-1, 1, -9});
            BoxCollider& box = levelZone->AddComponent<BoxCollider>();  // its Operation is the station's
            box.size = {2, 2, 2};
            box.isTrigger = true;
        }

        pile = s.pile;
        Transform& pileAt = pile->GetTransform();
        pileAt.SetLocalPosition({3, 0, -8});
        pile->moneyObjSpawnPoint = &Child(w, "Spawn", s.rm->GetGameObject(), {0, 2, 0}).GetTransform();
        pile->moneyObjTargetA = &Child(w, "ColumnA", pileAt, {-0.3f, 0, 0}).GetTransform();
        pile->moneyObjTargetB = &Child(w, "ColumnB", pileAt, {0.3f, 0, 0}).GetTransform();
        cashZone = s.pick;
        Trigger(*cashZone, OperationType::CollectMoney);
        pile->moneyCollider = cashZone->GetComponent<BoxCollider>();

        GameObject& motion = Child(w, "Motion", s.rm->GetGameObject());
        ride = &motion.AddComponent<Ride>();
        ride->mainRotationObj = &Child(w, "Wheel", motion).GetTransform();
        ride->speed = 0;
        ride->speedMin = 20;
        ride->speedMax = 60;
        ride->rideTime = 6;
        ride->rideManager = station;
        station->ride = ride;
        w.EndConstruction();
    }

    void BuildVisitors(World& w) {
        ParkUser& tmpl = MakeVisitorTemplate(w);
        std::vector<Ref<ParkUser>> placed;
        for (int i = 0; i < 2; ++i)
            placed.emplace_back(
                &PlaceVisitor(w, tmpl, Vector3{-6.0f - i, 0, -8}, "Visitor" + std::to_string(i), true));
        w.BeginConstruction();
        GameObject& idle = w.CreateGameObject("Idle");
        idle.GetTransform().SetPosition({-10, 0, -10});
        AddCrowd(w, {Ref<Transform>(&idle.GetTransform())}, std::move(placed));
        w.EndConstruction();
    }
};

}  // namespace smallpark
