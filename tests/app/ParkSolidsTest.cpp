// The real park as a physical place, at the real 1/60 s frame: the keeper
// cannot leave the ground, cannot walk into the second area before paying
// for it and walks in once it is open; every zone can be stood on and every
// boarding and idle point lies on the visitors' walkable mesh; and over long
// seeded autoplay runs no visitor walks through what stands while every ride
// keeps boarding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/World.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "nav/NavMesh.h"
#include "nav/NavigationSystem.h"
#include "player/Operation.h"
#include "player/PlayerMovements.h"
#include "rides/RideManager.h"
#include "rides/RideSetup.h"
#include "rides/UnLockNewPart.h"
#include "scenefile/SceneLoader.h"
#include "support/GameTestWorld.h"
#include "support/Solids.h"
#include "visitors/ParkUser.h"
#include "visitors/UserManager.h"

using namespace engine;

namespace {

std::string ParkFile() {
    return std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json";
}

// The two grounds of the park (world units): the first area with the
// entrance plaza, and the second area east of the seam at x = 20.
bool OnFirstArea(Vector3 p) {
    return p.x >= -20.0f && p.x <= 20.0f && p.z >= -28.0f && p.z <= 20.0f;
}
bool OnSecondArea(Vector3 p) {
    return p.x > 20.0f && p.x <= 52.0f && p.z >= -20.0f && p.z <= 20.0f;
}
// The keeper's centre stands this high over flat ground (half its capsule).
constexpr float kKeeperCentre = 0.9f;
constexpr float kKeeperRadius = 0.4f;
constexpr float kKeeperHeight = 1.8f;

constexpr const char* kRides[] = {"/Park/Area1/Rides/Carousel",  "/Park/Area1/Rides/FerrisWheel",
                                  "/Park/Area1/Rides/SwingBoat", "/Park/Area1/Rides/Fountain",
                                  "/Park/Area1/Rides/ToyRide",   "/Park/Area1/Rides/BounceUfo",
                                  "/Park/Area2/Rides/WaterBoat", "/Park/Area2/Rides/RailRide",
                                  "/Park/Area2/Rides/SplineUfo", "/Park/Area2/Rides/RideBus"};

std::string Name(const char* path) {
    const std::string p(path);
    return p.substr(p.rfind('/') + 1);
}

class ParkSolids : public GameTestWorld {
protected:
    ScriptedInput* input = nullptr;
    GameObject* keeper = nullptr;

    // No tutorial to tap through; with `finished`, every ride bought and
    // managed and the second area open, as a saved game holds them.
    static void Save(bool finished) {
        Prefs::SetInt("IsTutorial_1", 1);
        if (!finished) return;
        Prefs::SetInt("BuiltPart2Gate2", 1);
        Prefs::SetInt("IsPointsIdle_2", 1);
        for (const char* path : kRides) {
            Prefs::SetInt("Built" + Name(path), 1);
            Prefs::SetInt("hasManager" + Name(path), 1);
        }
    }
    void LoadPark(bool scripted = true) {
        SceneLoadResult r = LoadScene(*world, ParkFile());
        ASSERT_TRUE(r.Ok()) << r.ProblemsText();
        ASSERT_TRUE(NavigationSystem::Of(*world).BakeScene(*world));
        if (scripted) input = &InputSystem::Of(*world).UseSource<ScriptedInput>();
        keeper = world->FindGameObjectsWithTag("Player").front();
    }
    double Now() const { return world->GetTime().time; }
    Vector3 KeeperAt() const { return keeper->GetTransform().Position(); }
    const NavMesh& Mesh() { return *NavigationSystem::Of(*world).Mesh(); }
    void Stick(float x, float z) { input->At(world->GetTime().unscaledTime, ScriptedInput::Stick(x, z)); }

    // Runs a frame at a time while `more` holds, checking after each frame
    // that the keeper stands on the ground it may stand on; the first fault
    // is reported once.
    void RunChecked(const std::function<bool()>& more, bool secondAreaOpen, const std::string& what) {
        bool reported = false;
        while (more()) {
            world->RunFrames(1);
            const Vector3 p = KeeperAt();
            const bool onGround = std::fabs(p.y - kKeeperCentre) < 0.05f;
            const bool inside = OnFirstArea(p) || (secondAreaOpen && OnSecondArea(p));
            if ((!onGround || !inside) && !reported) {
                ADD_FAILURE() << what << ": at " << Now() << " s the keeper stands at (" << p.x << ", " << p.y
                              << ", " << p.z << ")" << (onGround ? "" : ", off the ground")
                              << (inside ? "" : ", outside the ground it may walk");
                reported = true;
            }
        }
    }
    // Full stick one way until the keeper stops (or 20 s pass).
    Vector3 RunUntilStopped(float x, float z, bool secondAreaOpen, const std::string& what) {
        Stick(x, z);
        Vector3 last = KeeperAt();
        double lastMove = Now();
        const double end = Now() + 20.0;
        RunChecked(
            [&] {
                const Vector3 p = KeeperAt();
                if (std::hypot(p.x - last.x, p.z - last.z) > 0.05f) {
                    last = p;
                    lastMove = Now();
                }
                return Now() < end && Now() - lastMove < 0.5;
            },
            secondAreaOpen, what);
        Stick(0, 0);
        world->RunFrames(2);
        return KeeperAt();
    }
};

}  // namespace

// Straight runs in 16 directions from the keeper's start, each until it
// stops against what stands, then a long seeded random walk: the keeper
// always stands on the first area's ground, never under it, never on the
// second area's ground while it is shut.
TEST_F(ParkSolids, TheKeeperStaysOnTheGroundInsideThePark) {
    Save(false);
    LoadPark();
    world->RunFrames(30);  // the keeper is free after a quarter second
    const Vector3 start = KeeperAt();
    for (int i = 0; i < 16; ++i) {
        keeper->GetTransform().SetPosition(start);
        world->RunFrames(1);
        const float a = 2.0f * Mathf::kPi * static_cast<float>(i) / 16.0f;
        std::ostringstream what;
        what << "run " << i << " at " << i * 22.5 << " degrees";
        const Vector3 end = RunUntilStopped(std::cos(a), std::sin(a), false, what.str());
        EXPECT_GT(Vector3::Distance(start, end), 3.0f)
            << what.str() << ": it did not get away from the start";
    }

    // A random walk: a new heading and stick every half to three seconds.
    std::mt19937 draws(20261225);
    std::uniform_real_distribution<float> heading(0.0f, 2.0f * Mathf::kPi), push(0.3f, 1.0f),
        hold(0.5f, 3.0f);
    const double walkEnd = Now() + 8 * 60;
    double nextTurn = Now();
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    RunChecked(
        [&] {
            if (Now() >= nextTurn) {
                const float a = heading(draws), m = push(draws);
                Stick(m * std::cos(a), m * std::sin(a));
                nextTurn = Now() + hold(draws);
            }
            const Vector3 p = KeeperAt();
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            return Now() < walkEnd;
        },
        false, "random walk");
    // It wandered over most of the first area, not stuck in a corner.
    EXPECT_GT(maxX - minX, 20.0f);
    EXPECT_GT(maxZ - minZ, 20.0f);
}

// Before the unlock no walkable path joins the areas and the keeper is
// stopped at the seam; after it (bought by standing in the unlock zone) the
// keeper walks east into the second area, and the visitors' mesh joins both
// areas again.
TEST_F(ParkSolids, AfterTheUnlockTheKeeperWalksIntoTheSecondArea) {
    Save(false);
    Prefs::SetFloat("CurrentMoney", 100000.0f);
    LoadPark();
    world->RunFrames(30);
    const Vector3 area1 = world->FindByPath("/Park/Area1/IdlePoints/Idle4")->GetTransform().Position();
    const Vector3 area2 = world->FindByPath("/Park/Area2/IdlePoints/Idle2_2")->GetTransform().Position();
    EXPECT_EQ(Mesh().FindPath(area1, area2).status, NavPathStatus::Partial);

    // East from beside the unlock zone: the seam stops the keeper.
    keeper->GetTransform().SetPosition({17, kKeeperCentre, -5});
    world->RunFrames(1);
    EXPECT_LT(RunUntilStopped(1, 0, false, "east while shut").x, 20.0f);

    UnLockNewPart& gate = *world->FindByPath("/Park/Gate2")->GetComponent<UnLockNewPart>();
    input->At(world->GetTime().unscaledTime, ScriptedInput::WalkTo("/Park/Gate2/OperationUnlock"));
    const double limit = Now() + 20;
    while (!gate.isBuiltPart2() && Now() < limit) world->RunFrames(6);
    ASSERT_TRUE(gate.isBuiltPart2());
    world->RunFrames(2);  // the walkable mesh is baked again
    EXPECT_EQ(Mesh().FindPath(area1, area2).status, NavPathStatus::Complete);

    keeper->GetTransform().SetPosition({17, kKeeperCentre, -5});
    world->RunFrames(1);
    const Vector3 in = RunUntilStopped(1, 0, true, "east once open");
    EXPECT_TRUE(OnSecondArea(in)) << in.x << ", " << in.z;
    EXPECT_GT(in.x, 40.0f);  // across, south of the pond and the rail ride, to the far fence
}

// In a new park (tents) and a finished one (every ride raised, a manager at
// each): the keeper can stand in the middle of every zone, shown or not,
// without touching what stands; every boarding point and idle point lies on
// the walkable mesh, and a visitor can walk there from the entrance.
TEST_F(ParkSolids, EveryZoneAndEveryWalkPointIsClearOfWhatStands) {
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished park" : "new park");
        world = std::make_unique<World>();  // a new start on the saved game
        Save(finished);
        LoadPark();
        world->RunSeconds(3);  // bought rides are raised again after up to a second
        if (finished) {
            for (const char* path : kRides) {
                ASSERT_TRUE(world->FindByPath(std::string(path) + "/Model")->ActiveInHierarchy()) << path;
            }
        }
        const std::vector<solids::Solid> standing = solids::Collect(*world);
        ASSERT_GT(standing.size(), 50u);
        int zones = 0;
        world->ForEachObject([&](GameObject& go) {
            if (go.Name().rfind("Operation", 0) != 0 || !go.GetComponent<Operation>()) return;
            ++zones;
            Vector3 feet = go.GetTransform().Position();
            feet.y = 0.0f;
            float depth = 0.0f;
            const solids::Solid* s =
                solids::Blocking(standing, feet, kKeeperRadius, kKeeperHeight, 0.0f, &depth);
            EXPECT_EQ(s, nullptr) << go.Path() << ": the keeper on it stands " << depth << " inside "
                                  << (s ? s->path : "");
        });
        EXPECT_GE(zones, 25);  // a bought ride's build zone is gone

        const Vector3 entrance =
            world->FindByPath("/Park/Entrances/EntranceSouth/Join")->GetTransform().Position();
        std::vector<std::pair<std::string, Vector3>> points;
        for (RideManager* station : world->FindObjectsOfType<RideManager>(true))
            if (!station->isOnlyForBuild)
                points.push_back({station->Name() + " boarding point",
                                  station->rideSetup.Get()->pointIn.Get()->Position()});
        for (const char* list : {"/Park/Area1/IdlePoints", "/Park/Area2/IdlePoints"})
            for (Transform* t : world->FindByPath(list)->GetTransform().Children())
                points.push_back({t->GetGameObject().Path(), t->Position()});
        for (const auto& [what, p] : points) {
            Vector3 on;
            ASSERT_TRUE(Mesh().SamplePosition(p, 0.5f, &on)) << what;
            EXPECT_LT(std::hypot(on.x - p.x, on.z - p.z), 0.05f) << what << " lies off the walkable mesh";
            if (finished || !OnSecondArea(p)) {
                EXPECT_EQ(Mesh().FindPath(entrance, p).status, NavPathStatus::Complete) << what;
            }
        }
    }
}

namespace {

// Long autoplay runs of the real park. Every half second every visitor's
// position is tested against what stands (its centre, over a body's
// height); every boarding is counted per ride.
struct CrowdCase {
    const char* name;
    bool finished;
    double minutes;
    int minBoardings;  // per ride that was open for at least two minutes
};

void PrintTo(const CrowdCase& c, std::ostream* os) {
    *os << c.name;
}

class ParkCrowd : public ParkSolids, public ::testing::WithParamInterface<CrowdCase> {};

}  // namespace

TEST_P(ParkCrowd, VisitorsWalkRoundWhatStandsAndKeepBoarding) {
    const CrowdCase& c = GetParam();
    Save(c.finished);
    LoadPark(false);
    AutoPlayer& player = InputSystem::Of(*world).UseSource<AutoPlayer>();

    struct Ride {
        RideManager* station;
        double openedAt = -1.0;
        size_t seated = 0;
        int boardings = 0;
    };
    std::vector<Ride> rides;
    for (const char* path : kRides) {
        RideManager* station = world->FindByPath(path)->GetComponent<RideManager>();
        if (!station->isOnlyForBuild) rides.push_back({station});
    }
    std::vector<solids::Solid> standing;
    size_t solidCount = 0;
    int samples = 0, inside = 0;
    std::string firstInside;
    const int frames = static_cast<int>(c.minutes * 60 * 60);
    for (int frame = 0; frame < frames; ++frame) {
        world->RunFrames(1);
        for (Ride& r : rides) {
            const size_t seated = r.station->rideUsers.size();
            if (seated > r.seated) r.boardings += static_cast<int>(seated - r.seated);
            r.seated = seated;
            if (r.openedAt < 0 && r.station->isBuilt()) r.openedAt = Now();
        }
        if (frame % 30 != 0) continue;
        // Solids appear as rides are raised; read them again when they do.
        const size_t count = world->FindObjectsOfType<Collider>().size();
        if (count != solidCount) {
            standing = solids::Collect(*world);
            solidCount = count;
        }
        for (const ParkUser* user : world->FindObjectsOfType<ParkUser>()) {
            const Vector3 at = user->GetTransform().Position();
            ++samples;
            const solids::Solid* s = solids::Blocking(standing, at, 0.0f, 1.0f);
            if (!s) continue;
            if (++inside == 1) {
                std::ostringstream m;
                m << "at " << Now() << " s a visitor stands at (" << at.x << ", " << at.z << ") inside "
                  << s->path;
                firstInside = m.str();
            }
        }
    }
    EXPECT_GT(samples, 1000);
    EXPECT_EQ(inside, 0) << inside << " of " << samples << " samples; first " << firstInside;
    for (const Ride& r : rides) {
        if (r.openedAt < 0 || Now() - r.openedAt < 120.0) continue;
        EXPECT_GE(r.boardings, c.minBoardings) << r.station->Name() << ", open since " << r.openedAt << " s";
    }
    // The keeper, as wide as it is, reached every zone it walked to.
    EXPECT_EQ(player.WalksGivenUp(), 0);
    EXPECT_GT(player.ZonesVisited(), 20);
}

INSTANTIATE_TEST_SUITE_P(Park, ParkCrowd,
                         ::testing::Values(CrowdCase{"NewPark", false, 15, 5},
                                           CrowdCase{"FinishedPark", true, 6, 5}),
                         [](const ::testing::TestParamInfo<CrowdCase>& info) {
                             return std::string(info.param.name);
                         });
