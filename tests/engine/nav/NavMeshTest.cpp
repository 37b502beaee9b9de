/*
 * Builds navigation meshes straight from geometry, without a world or scene, and queries them for
 * paths, nearest points and rays. The shared helper records a failure and returns null when a
 * build fails, so each test that uses it asserts the mesh before touching it. Expected edges come
 * from the build settings, because the mesh ends short of an obstacle, and the checks on them
 * allow a cell of rounding.
 */
#include "nav/NavMesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/nav/NavTestScenes.h"

namespace {

using engine::NavBuildSettings;
using engine::NavGeometry;
using engine::NavMesh;
using engine::NavObstacle;
using engine::NavPathStatus;
using engine::Quaternion;
using engine::Vector3;

TEST(NavMeshTest, PathGoesAroundTheObstacle) {
    auto mesh = navtest::BuildOrFail(navtest::WallScene());
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->PolygonCount(), 1);

    const engine::NavPath path = mesh->FindPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    // Start, end and at least one bend between them.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -5.0f, 0.01f);
    EXPECT_NEAR(path.corners.back().x, 5.0f, 0.01f);
    // Around the end of the wall, keeping about one agent radius clear.
    bool passedEnd = false;
    for (const Vector3& c : path.corners) passedEnd |= std::fabs(c.z) >= 4.2f;
    EXPECT_TRUE(passedEnd);
    // The bound is two straight legs from (-5, 0) to (0, 4.2) and on to (5, 0), about 13.06, less
    // 0.5 of slack. A line through the wall would measure only 10.
    EXPECT_GT(path.Length(), 2.0f * std::sqrt(5.0f * 5.0f + 4.2f * 4.2f) - 0.5f);
    // Corners clear of the wall are not enough, since the segment between two of them could still
    // cross it. Each segment is sampled at 21 points, ends included.
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (int k = 0; k <= 20; ++k) {
            const Vector3 p = Vector3::Lerp(path.corners[i - 1], path.corners[i], k / 20.0f);
            EXPECT_FALSE(navtest::InsideWall(p)) << p.x << ", " << p.z;
        }
}

TEST(NavMeshTest, SamplePositionSnapsToTheNearestWalkablePoint) {
    auto mesh = navtest::BuildOrFail(navtest::WallScene());
    ASSERT_TRUE(mesh);
    Vector3 out{99, 99, 99};
    // The point floats 1.5 above walkable ground, within the reach of 2, so only its height
    // changes.
    ASSERT_TRUE(mesh->SamplePosition({3, 1.5f, 2}, 2.0f, &out));
    EXPECT_NEAR(out.x, 3.0f, 0.01f);
    EXPECT_NEAR(out.y, 0.0f, 0.05f);
    EXPECT_NEAR(out.z, 2.0f, 0.01f);

    // Inside the wall the nearest walkable point is the eroded edge at
    // |x| = 1 + radius + the border's simplification error, to within a cell.
    EXPECT_FALSE(mesh->SamplePosition({0.5f, 0, 0}, 0.5f, &out));
    // From x = 0.5 a reach of 0.5 ends at the wall's face, x = 1, short of the mesh; a reach of 2
    // gets to x = 2.5.
    ASSERT_TRUE(mesh->SamplePosition({0.5f, 0, 0}, 2.0f, &out));
    EXPECT_NEAR(out.x, navtest::kWallEdge, NavBuildSettings{}.cellSize + 0.01f);
    EXPECT_NEAR(out.z, 0.0f, 0.01f);

    // A failed query must leave the output as it was, which is why the comparison below is exact.
    const Vector3 untouched = out;
    EXPECT_FALSE(mesh->SamplePosition({60, 0, 0}, 5.0f, &out));
    EXPECT_EQ(out, untouched);
}

TEST(NavMeshTest, RaycastStopsAtTheObstacle) {
    auto mesh = navtest::BuildOrFail(navtest::WallScene());
    ASSERT_TRUE(mesh);
    engine::NavRaycastHit hit;
    // True means the ray was blocked. The normal then points back towards the start, here along
    // -x.
    ASSERT_TRUE(mesh->Raycast({-5, 0, 0}, {5, 0, 0}, &hit));
    EXPECT_NEAR(hit.position.x, -navtest::kWallEdge, NavBuildSettings{}.cellSize + 0.01f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 0.05f);
    EXPECT_FALSE(mesh->Raycast({-5, 0, 6}, {5, 0, 6}, &hit));
    // An unblocked ray returns false but still fills in the position, with the end of the ray.
    EXPECT_NEAR(hit.position.x, 5.0f, 0.01f);
}

// Rotated boxes and cylinders carve their own footprint, widened by the
// agent radius, and nothing beyond it.
TEST(NavMeshTest, ObstacleShapesCarveTheirFootprint) {
    struct Case {
        const char* name;
        NavObstacle obstacle;
        std::vector<Vector3> blocked;
        std::vector<Vector3> walkable;
    };
    // The points lie well to either side of each edge. For the cylinder of radius 1.5 at (2, 2),
    // (3.2, 2) is 1.2 from the axis and blocked, while (2, 4.2) is 2.2 away and stays walkable.
    const Case cases[] = {
        // A 6 x 1 box turned 45 degrees about the vertical: its long axis runs
        // along x = -z in this left-handed frame.
        {"rotated box",
         NavObstacle::Box({0, 0.5f, 0}, {3, 0.5f, 0.5f}, Quaternion::Euler(0, 45, 0)),
         {{1.8f, 0, -1.8f}, {0.3f, 0, -0.3f}},
         {{1.8f, 0, 1.8f}, {-1.2f, 0, -1.2f}}},
        {"cylinder",
         NavObstacle::Cylinder({2, 1, 2}, 1.5f, 2),
         {{3.2f, 0, 2}, {2, 0, 2}},
         {{2, 0, 4.2f}, {0, 0, 0}}},
        // A box lying well above head height blocks nothing; one hanging
        // lower than an agent's height (a tree crown) blocks the ground under it.
        {"overhead box", NavObstacle::Box({0, 5, 0}, {3, 0.5f, 3}), {}, {{0, 0, 0}, {2.5f, 0, 2.5f}}},
        {"low crown",
         NavObstacle::Cylinder({0, 2, 0}, 1.5f, 1.6f),
         {{0, 0, 0}, {1.2f, 0, 0}},
         {{2.5f, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGeometry g;
        g.AddGroundRect({0, 0, 0}, 20, 20);
        g.AddObstacle(c.obstacle);
        auto mesh = navtest::BuildOrFail(g);
        ASSERT_TRUE(mesh);
        Vector3 out;
        // The reach of 0.1 is kept small so that a blocked point cannot snap to walkable ground
        // beside the obstacle.
        for (Vector3 p : c.blocked) EXPECT_FALSE(mesh->SamplePosition(p, 0.1f, &out)) << p.x << ", " << p.z;
        for (Vector3 p : c.walkable) EXPECT_TRUE(mesh->SamplePosition(p, 0.1f, &out)) << p.x << ", " << p.z;
    }
}

TEST(NavMeshTest, BadInputIsReportedNotThrown) {
    NavGeometry ground;
    ground.AddGroundRect({0, 0, 0}, 10, 10);
    NavGeometry badIndex = ground;
    // Three indices make a whole triangle, so the only thing wrong is vertex 42, which the ground
    // does not have.
    badIndex.indices.push_back(0);
    badIndex.indices.push_back(1);
    badIndex.indices.push_back(42);
    NavGeometry covered = ground;
    // The box reaches 6 from the centre and the ground only 5, so nothing walkable is left.
    covered.AddObstacle(NavObstacle::Box({0, 0.5f, 0}, {6, 1, 6}));
    NavBuildSettings badCell;
    badCell.cellSize = 0;

    struct Case {
        const char* name;
        NavGeometry geometry;
        NavBuildSettings settings;
        // A fragment the error must contain; the wording around it is free to change.
        const char* mentions;
    };
    const Case cases[] = {
        {"no triangles", NavGeometry{}, NavBuildSettings{}, "no triangles"},
        {"index out of range", badIndex, NavBuildSettings{}, "vertex 42"},
        {"zero cell size", ground, badCell, "cell size"},
        {"all covered", covered, NavBuildSettings{}, "no walkable area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls Build directly, because BuildOrFail would record the expected error as a test
        // failure.
        const auto result = NavMesh::Build(c.geometry, c.settings);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.Error().find(c.mentions), std::string::npos) << result.Error();
    }
}

}  // namespace
