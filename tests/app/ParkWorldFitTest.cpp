// The real park's small solids and moving parts as a player meets them: a
// gate stays as solid while it bounces, tent doors are solid, the pond is
// drawn where its solid is, the rail ride's added wagons stay on the track
// inside the ride's solids, and opening the second area re-cuts the walkable
// mesh round the wall only, with the crowd walking on at its pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/Renderer.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplinePath.h"
#include "render/MeshLibrary.h"
#include "support/CrowdWatch.h"
#include "support/RealParkWorld.h"
#include "support/Solids.h"
#include "visitors/ParkUser.h"

using namespace engine;

namespace {

class ParkWorldFit : public RealParkWorld {
protected:
    void SetUp() override {
        RealParkWorld::SetUp();
        LoadPark();
    }
    // How far p lies outside every solid (0 inside), on the ground plane at
    // the height of the solids' middle.
    static float Outside(const std::vector<solids::Solid>& all, Vector3 p) {
        float best = -1e9f;
        for (const solids::Solid& s : all) best = std::max(best, s.Depth({p.x, s.center.y, p.z}));
        return best >= 0.0f ? 0.0f : -best;
    }
};

TEST_F(ParkWorldFit, GatesBounceTheirLooksOnlyAndTentDoorsAreSolid) {
    const std::vector<solids::Solid> standing = solids::Collect(*world);
    int gates = 0, doors = 0;
    for (RideManager* station : world->FindObjectsOfType<RideManager>()) {
        // What the boarding bounce scales carries no solid: the gate's
        // collider keeps its size whatever the bounce does.
        if (Transform* gate = station->rideGate.Get()) {
            std::vector<Collider*> colliders;
            gate->GetGameObject().GetComponentsInChildren<Collider>(colliders, true);
            EXPECT_TRUE(colliders.empty()) << gate->GetGameObject().Path() << " bounces a solid";
            ++gates;
        }
        Transform* tent = station->buildTentObj.Get();
        if (!tent || !tent->GetGameObject().ActiveInHierarchy()) continue;
        GameObject* door = nullptr;
        for (Transform* child : tent->Children())
            if (child->GetGameObject().Name() == "Door") door = &child->GetGameObject();
        if (!door) continue;
        ++doors;
        const auto* r = door->GetComponent<MeshRenderer>();
        ASSERT_TRUE(r && r->mesh);
        const Vector3 h = r->mesh->size * 0.5f;
        for (float x : {-h.x, h.x})
            for (float z : {-h.z, h.z}) {
                const Vector3 corner = door->GetTransform().TransformPoint({x, 0, z});
                EXPECT_LT(Outside(standing, corner), 0.01f)
                    << door->Path() << " corner (" << x << ", " << z << ") stands out of every solid";
            }
    }
    EXPECT_GT(gates, 8);
    EXPECT_GT(doors, 4);
}

TEST_F(ParkWorldFit, ThePondIsDrawnWhereItsSolidIs) {
    const std::string pond = "Park/Area2/Rides/WaterBoat/Model/Pond";
    Object("Park/Area2/Rides/WaterBoat/Model").SetActive(true);
    const std::vector<solids::Solid> standing = solids::Collect(*world);
    int checked = 0;
    for (const char* part : {"/Water", "/Rim"}) {
        GameObject& drawn = Object(pond + part);
        const auto* r = drawn.GetComponent<MeshRenderer>();
        ASSERT_TRUE(r && r->mesh);
        const MeshData data = MeshLibrary::Build({r->mesh->shape, r->mesh->size, r->mesh->segments});
        float worst = 0;
        for (size_t i = 0; i < data.VertexCount(); ++i) {
            const Vector3 local{data.vertices[i * 6], data.vertices[i * 6 + 1], data.vertices[i * 6 + 2]};
            worst = std::max(worst, Outside(standing, drawn.GetTransform().TransformPoint(local)));
            ++checked;
        }
        // The drawn edge may lie a few centimetres past the solid's rounded
        // sides, no more.
        EXPECT_LT(worst, 0.05f) << pond << part << " is drawn " << worst << " u beyond its solid";
    }
    EXPECT_GT(checked, 50);
}

TEST_F(ParkWorldFit, AddedWagonsRideTheTrackInsideTheRidesSolids) {
    const std::string ride = "Park/Area2/Rides/RailRide";
    RideManager& station = Station(ride);
    Object(ride + "/Model").SetActive(true);
    ASSERT_EQ(station.upgradeSeatLooks.size(), 2u);
    for (const Ref<GameObject>& look : station.upgradeSeatLooks) look->SetActive(true);
    auto* train = Object(ride + "/Model/Train").GetComponent<SplineFollower>();
    ASSERT_TRUE(train && train->spline);
    const SplinePath& track = *train->spline;
    std::vector<Vector3> line;
    for (int i = 0; i <= 800; ++i) line.push_back(track.Evaluate(static_cast<float>(i) / 800.0f));
    const std::vector<solids::Solid> standing = solids::Collect(*world);
    train->follow = true;
    float offTrack = 0, outside = 0;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        world->Step();
        for (const Ref<GameObject>& look : station.upgradeSeatLooks) {
            const Vector3 at = look->GetTransform().Position();
            float nearest = 1e9f;
            for (const Vector3& p : line) nearest = std::min(nearest, Vector3::Distance(p, at));
            offTrack = std::max(offTrack, nearest);
            outside = std::max(outside, Outside(standing, at));
        }
    }
    EXPECT_LT(offTrack, 0.1f) << "a wagon left the track by " << offTrack << " u";
    EXPECT_LT(outside, 0.01f) << "a wagon stood " << outside << " u outside the ride's solids";
}

TEST_F(ParkWorldFit, OpeningTheSecondAreaRecutsRoundTheWallAndTheCrowdWalksOn) {
    auto& nav = NavigationSystem::Of(*world);
    RunUntil([&] { return world->FindObjectsOfType<ParkUser>().size() >= 10; }, 120);
    world->RunFrames(60 * 30);
    const NavCrowd* crowd = nav.Crowd();
    const int bakes = nav.SceneBakeCount();
    const double before = WalkingPace(*world);
    ASSERT_GT(before, 0.5);
    // What the unlock does to the wall between the areas.
    Object("Park/Gate2/Wall").SetActive(false);
    world->Step();
    EXPECT_EQ(nav.SceneBakeCount(), bakes + 1);
    EXPECT_EQ(nav.Crowd(), crowd) << "the crowd was made anew";
    const int recut = nav.Mesh()->TilesRecut();
    EXPECT_GT(recut, 0);
    EXPECT_LE(recut, nav.Mesh()->TileCount() / 5) << recut << " of " << nav.Mesh()->TileCount() << " tiles";
    EXPECT_GT(WalkingPace(*world), 0.8 * before);
    // The seam is open: the second area is reachable from the first.
    NavPath path = nav.Mesh()->FindPath({0, 0, -10}, {36, 0, 0});
    EXPECT_EQ(path.status, NavPathStatus::Complete);
}

}  // namespace
