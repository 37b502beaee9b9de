#pragma once
// Building blocks of a small test park, made the way a scene load makes them:
// a baked ground, a heads-up display for the display manager, a visitor
// template like the park's and its placed visitors, the visitor flow, and a
// ride station with every scene object it refers to. Pieces whose fields a
// scene sets before the creation step are added inside a construction step
// the caller opens (`World::BeginConstruction`).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "economy/MoneyCollection.h"
#include "engine/animation/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Renderer.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "nav/NavigationSystem.h"
#include "player/Operation.h"
#include "rides/RideManager.h"
#include "rides/RideSetup.h"
#include "ui/UiManager.h"
#include "visitors/ParkUser.h"
#include "visitors/UserManager.h"

namespace parkparts {

using namespace engine;

// A registered field of a component, by its scene name and of the type the
// component registered: a wrong name or type is a fault of the test.
template <class M>
M& FieldOf(Component& c, std::string_view name) {
    const FieldInfo* f = c.Type().FindField(name);
    if (!f || f->ops != &detail::OpsFor<M>())
        throw std::logic_error("no field of that name and type: " + std::string(name));
    return *static_cast<M*>(f->address(&c));
}

inline GameObject& Child(World& w, const char* name, Transform& parent, Vector3 local = {},
                         bool active = true) {
    GameObject& go = w.CreateGameObject(name, &parent);
    go.GetTransform().SetLocalPosition(local);
    go.SetActive(active);
    return go;
}
inline GameObject& Child(World& w, const char* name, GameObject& parent, Vector3 local = {},
                         bool active = true) {
    return Child(w, name, parent.GetTransform(), local, active);
}

// A flat walkable square of `size` world units a side around the origin,
// baked into the navigation mesh. Empty on success, else why it failed.
inline std::string BakeGround(World& w, float size) {
    w.CreateGameObject("Ground").AddComponent<NavMeshSurface>().size = {size, 0, size};
    Status baked = NavigationSystem::Of(w).BakeScene(w);
    return baked ? std::string() : baked.Error();
}

// Steps until the condition holds or `seconds` of game time run out; true if
// it held.
template <class F>
bool StepUntil(World& w, F condition, double seconds) {
    const double end = w.GetTime().time + seconds;
    while (w.GetTime().time < end) {
        w.Step();
        if (condition()) return true;
    }
    return condition();
}

// The display widgets the display manager drives, under one "HUD" object.
struct Hud {
    Text* total = nullptr;
    GameObject* labelTemplate = nullptr;
    Transform* labelParent = nullptr;
    Image* icon = nullptr;
    GameObject* barPanel = nullptr;
    Image* needle = nullptr;
    Image* timeFill = nullptr;
    std::vector<Image*> zones;
    GameObject* noticeCollect = nullptr;
    GameObject* noticeReady = nullptr;
};

// Where the widgets sit (local pixels under the HUD) and the speed bar's two
// bonus zones as needle angle ranges (tenths of a degree, as the scene stores
// them).
struct HudLayout {
    Vector3 total{};
    Vector3 label{};
    Vector3 bar{};
    std::vector<float> bonusMin{-400.0f, -430.0f};
    std::vector<float> bonusMax{-420.0f, -450.0f};
};

inline constexpr Color kBonusNormal{0, 1, 0, 1};
inline constexpr Color kBonusHover{1, 1, 0, 1};

// Builds the widgets under `root` and hands them to `ui`. The money icon is
// where banknotes fly to: its position is its screen point (pixels).
inline Hud BuildHud(World& w, GameObject& root, UiManager& ui, const HudLayout& at = {}) {
    Hud h;
    h.total = &Child(w, "TotalMoney", root, at.total).AddComponent<Text>();
    h.labelParent = &Child(w, "Labels", root).GetTransform();
    h.labelTemplate = &Child(w, "AddMoney", *h.labelParent, at.label);
    h.labelTemplate->AddComponent<Text>().color = Color::White();
    h.labelTemplate->SetActive(false);
    h.icon = &Child(w, "MoneyIcon", root, {540, 1700, 0}).AddComponent<Image>();
    h.barPanel = &Child(w, "SpeedBar", root, at.bar);
    h.needle = &Child(w, "Needle", Child(w, "Dial", *h.barPanel)).AddComponent<Image>();
    h.timeFill = &Child(w, "TimeFill", *h.barPanel).AddComponent<Image>();
    for (const char* name : {"ZoneA", "ZoneB"})
        h.zones.push_back(&Child(w, name, *h.barPanel).AddComponent<Image>());
    h.barPanel->SetActive(false);
    h.noticeCollect = &Child(w, "NotiCollect", root, {}, false);
    h.noticeReady = &Child(w, "NotiReady", root, {}, false);
    h.noticeCollect->GetTransform().SetLocalScale({0, 0, 0});
    h.noticeReady->GetTransform().SetLocalScale({0, 0, 0});

    FieldOf<Ref<TextGraphic>>(ui, "txtTotMoney") = h.total;
    FieldOf<Ref<Transform>>(ui, "txtAddMoney") = &h.labelTemplate->GetTransform();
    FieldOf<Ref<Image>>(ui, "moneyIcon") = h.icon;
    FieldOf<Ref<Image>>(ui, "barArrow2") = h.needle;
    FieldOf<Ref<Image>>(ui, "barTimeFill") = h.timeFill;
    FieldOf<std::vector<Ref<Image>>>(ui, "barBonuses") = {Ref<Image>(h.zones[0]), Ref<Image>(h.zones[1])};
    FieldOf<std::vector<float>>(ui, "barBonusMin") = at.bonusMin;
    FieldOf<std::vector<float>>(ui, "barBonusMax") = at.bonusMax;
    FieldOf<Color>(ui, "barBonusNormalColor") = kBonusNormal;
    FieldOf<Color>(ui, "barBonusHoverColor") = kBonusHover;
    FieldOf<Ref<GameObject>>(ui, "notiColletMoney") = h.noticeCollect;
    FieldOf<Ref<GameObject>>(ui, "notiRideReady") = h.noticeReady;
    return h;
}

// The park's visitor template: an agent that stops 0.1 world units short,
// an animator, a skinned body and `looks` materials to dress it from, all
// disabled until placed. `Before` components go on ahead of the visitor, so
// their updates run first.
template <class... Before>
ParkUser& MakeVisitorTemplate(World& w, int looks = 1) {
    GameObject& tmpl = w.CreateTemplate("Visitor");
    (tmpl.AddComponent<Before>(), ...);
    ParkUser& user = tmpl.AddComponent<ParkUser>();
    NavMeshAgent& agent = tmpl.AddComponent<NavMeshAgent>();
    agent.stoppingDistance = 0.1f;
    tmpl.AddComponent<Animator>();
    user.skin = &w.CreateGameObject("Body", &tmpl.GetTransform()).AddComponent<SkinnedMeshRenderer>();
    user.agent = &agent;
    for (int i = 0; i < looks; ++i) user.matt.push_back(std::make_shared<Material>());
    user.SetEnabled(false);
    agent.SetEnabled(false);
    return user;
}

// A visitor placed in the scene from the template, already walking by
// itself. With `ownLook` its body wears a material of its own instead of one
// shared from the template's list, so a test can tell visitors apart by it.
inline ParkUser& PlaceVisitor(World& w, ParkUser& tmpl, Vector3 at, const std::string& name, bool ownLook) {
    GameObject& go = w.Instantiate(tmpl.GetGameObject(), at, Quaternion::Identity());
    go.SetName(name);
    ParkUser& user = *go.GetComponent<ParkUser>();
    user.SkinMatt();
    if (ownLook) user.skin->sharedMaterial = std::make_shared<Material>();
    user.SetEnabled(true);
    user.agent->SetEnabled(true);
    return user;
}

// The visitor flow knowing the placed visitors and where they idle. Inside a
// construction step, so a caller can set more fields before it wakes.
inline UserManager& AddCrowd(World& w, std::vector<Ref<Transform>> idle, std::vector<Ref<ParkUser>> placed) {
    UserManager& m = w.CreateGameObject("UserManager").AddComponent<UserManager>();
    FieldOf<std::vector<Ref<Transform>>>(m, "wayPointsIdle") = std::move(idle);
    FieldOf<std::vector<Ref<ParkUser>>>(m, "allUsers") = std::move(placed);
    return m;
}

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
    Vector3 pointIn{0, 0, -4};  // from the station, world units
    // Seat upgrades: with a price table, an upgrade zone and, for each seat
    // up to maxSeats, a seat figure and a look.
    std::vector<int> upgradeCosts = {};
    int maxSeats = 0;
    // Levels: with a first price, a level zone (its price, its sign) and the
    // level label on the stats panel.
    int levelCost = 0;
    float levelCostGrowth = 1.5f;
    float levelFareGrowth = 0.1f;
    int maxLevel = 0;
};

// One station with every scene object it refers to.
struct Station {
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
    GameObject* upgradeZone = nullptr;
    Image* fillUpgrade = nullptr;
    Text* upgradeCost = nullptr;
    std::vector<MeshRenderer*> addedSeats;
    std::vector<GameObject*> addedLooks;
    GameObject* levelZone = nullptr;
    Image* fillLevel = nullptr;
    Text* levelCost = nullptr;
    Text* levelGain = nullptr;
    Text* level = nullptr;
};

// A station as a scene stores it: a built ride shows its parts, stats and
// money pick from the start; one still to build shows its tent. The money
// pick sits on the pile. Inside a construction step.
inline Station AddStation(World& w, const StationOptions& o = {}) {
    Station s;
    GameObject& go = w.CreateGameObject(o.name);
    Transform& root = go.GetTransform();
    root.SetPosition(o.at);
    const bool built = !o.builtRequire;
    s.setup = &go.AddComponent<RideSetup>();
    s.rm = &go.AddComponent<RideManager>();
    RideSetup& r = *s.setup;
    s.cam = &Child(w, "RideCam", root).AddComponent<VirtualCamera>();
    s.cam->priority = 9;
    r.camManual = s.cam;
    s.buildZone = &Child(w, "OperationBuild", root);
    s.fillBuild = &Child(w, "FillBuild", *s.buildZone).AddComponent<Image>();
    s.fillBuild->SetFillAmount(0.0f);  // an empty circle, as the scene shows it
    r.imgFillBuild = s.fillBuild;
    s.buildCost = &Child(w, "BuildCost", *s.buildZone, {0, 0.5f, 0}).AddComponent<Text>();
    r.txtBuildCost = s.buildCost;
    s.startZone = &Child(w, "OperationStart", root, {}, false);
    s.fillStart = &Child(w, "FillStart", *s.startZone).AddComponent<Image>();
    s.fillStart->SetFillAmount(0.0f);
    r.imgFillStart = s.fillStart;
    s.stats = &Child(w, "Stats", root, {0, 3, 0}, built);
    s.seats = &Child(w, "Seats", *s.stats).AddComponent<Text>();
    s.fare = &Child(w, "Fare", *s.stats).AddComponent<Text>();
    r.txtStatSeats = s.seats;
    r.txtStatFare = s.fare;
    r.statsObj = s.stats;
    // Visitors board here. Its name lacks the zone prefix "Operation", so
    // neither the keeper's zone check nor the autoplay player takes it for a zone.
    GameObject& in = Child(w, "PointIn", root, o.pointIn);
    s.pointIn = &in.GetTransform();
    s.pointOp = &in.AddComponent<Operation>();
    s.pointOp->type = OperationType::RideStart;
    r.pointIn = s.pointIn;
    GameObject& pileObj = Child(w, "Pile", root);
    s.pile = &pileObj.AddComponent<MoneyCollection>();
    r.moneyColl = s.pile;
    s.pick = &Child(w, "OperationMoney", pileObj, {0, 1, 0}, built);
    r.moneyPickObj = s.pick;
    s.managerOn = &Child(w, "ManagerOn", root);
    s.managerOff = &Child(w, "ManagerOff", root);
    s.managerModel = &Child(w, "ManagerModel", root, {}, false);
    r.txtManagerAvailable = s.managerOn;
    r.txtManagerNotAvailable = s.managerOff;
    r.modelManager = s.managerModel;
    s.gate = &Child(w, "Gate", root).GetTransform();
    r.gate = s.gate;

    RideManager& rm = *s.rm;
    rm.rideSetup = s.setup;
    rm.rideBuildCost = o.cost;
    rm.rideFare = o.fare;
    rm.currentSeats = o.seats;
    rm.maxSeats = o.seats;
    rm.isWithoutManager = o.withoutManager;
    rm.isBuiltRequire = o.builtRequire;
    rm.isOnlyForBuild = o.onlyForBuild;
    rm.isChest = o.isChest;
    if (o.builtRequire) s.tent = &Child(w, "Tent", root).GetTransform();
    rm.buildTentObj = s.tent;
    s.mainPart = &Child(w, "Main", root, {}, built).GetTransform();
    s.mainPart->SetLocalScale({2, 2, 2});
    rm.buildRideMain = {Ref<Transform>(s.mainPart)};
    s.mainRenderer = &s.mainPart->GetGameObject().AddComponent<MeshRenderer>();
    s.mainRenderer->SetEnabled(built);
    rm.buildMeshMain = {Ref<MeshRenderer>(s.mainRenderer)};
    s.detailPart = &Child(w, "Detail", root, {}, built).GetTransform();
    rm.buildRideChilds = {Ref<Transform>(s.detailPart)};
    rm.ease = AnimationCurve::Linear(0, 0, 1, 1);
    s.chest = &Child(w, "Chest", root, {}, false);
    rm.chest = s.chest;
    for (int i = 0; i < o.seats; ++i) {
        GameObject& seat = Child(w, ("Seat" + std::to_string(i)).c_str(), root, {}, false);
        s.seatModels.push_back(&seat.AddComponent<MeshRenderer>());
        rm.usersInSeat.emplace_back(s.seatModels.back());
    }
    if (!o.upgradeCosts.empty()) {
        s.upgradeZone = &Child(w, "OperationUpgrade", root, {3, 0, -6}, false);
        s.upgradeZone->AddComponent<Operation>().type = OperationType::UpgradeSeats;
        s.fillUpgrade = &Child(w, "FillUpgrade", *s.upgradeZone).AddComponent<Image>();
        s.fillUpgrade->SetFillAmount(0.0f);
        s.upgradeCost = &Child(w, "UpgradeCost", *s.upgradeZone).AddComponent<Text>();
        r.imgFillUpdateSeats = s.fillUpgrade;
        r.txtUpdateSeatsCost = s.upgradeCost;
        rm.maxSeats = o.maxSeats;
        rm.seatUpgradeCosts = o.upgradeCosts;
        for (int i = o.seats; i < o.maxSeats; ++i) {
            GameObject& look = Child(w, ("AddedLook" + std::to_string(i)).c_str(), root, {}, false);
            s.addedLooks.push_back(&look);
            rm.upgradeSeatLooks.emplace_back(look);
            GameObject& seat =
                Child(w, ("AddedSeat" + std::to_string(i)).c_str(), look.GetTransform(), {}, false);
            s.addedSeats.push_back(&seat.AddComponent<MeshRenderer>());
            rm.upgradeSeats.emplace_back(s.addedSeats.back());
        }
    }
    if (o.levelCost > 0) {
        s.levelZone = &Child(w, "OperationLevel", root, {-3, 0, -6}, false);
        s.levelZone->AddComponent<Operation>().type = OperationType::UpgradeLevel;
        s.fillLevel = &Child(w, "FillLevel", *s.levelZone).AddComponent<Image>();
        s.fillLevel->SetFillAmount(0.0f);
        s.levelCost = &Child(w, "LevelCost", *s.levelZone).AddComponent<Text>();
        s.levelGain = &Child(w, "LevelSign", *s.levelZone).AddComponent<Text>();
        s.level = &Child(w, "Level", *s.stats).AddComponent<Text>();
        r.imgFillUpdateFare = s.fillLevel;
        r.txtUpdateFareCost = s.levelCost;
        r.txtUpdateFareGain = s.levelGain;
        r.txtLevel = s.level;
        rm.levelCost = o.levelCost;
        rm.levelCostGrowth = o.levelCostGrowth;
        rm.levelFareGrowth = o.levelFareGrowth;
        rm.maxLevel = o.maxLevel;
    }
    return s;
}

}  // namespace parkparts
