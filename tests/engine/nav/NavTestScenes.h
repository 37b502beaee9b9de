#pragma once
// Small walkable scenes shared by the navigation tests.
#include <gtest/gtest.h>

#include "nav/NavMesh.h"

namespace navtest {

using engine::NavGeometry;
using engine::NavMesh;
using engine::NavObstacle;
using engine::Vector3;

// A 20 x 20 square of ground centred on the origin with a wall-like box
// across the middle: x in [-1, 1], z in [-4, 4].
inline NavGeometry WallScene() {
    NavGeometry g;
    g.AddGroundRect({0, 0, 0}, 20, 20);
    g.AddObstacle(NavObstacle::Box({0, 0.5f, 0}, {1, 0.5f, 4}));
    return g;
}

inline std::unique_ptr<NavMesh> BuildOrFail(const NavGeometry& g, const engine::NavBuildSettings& s = {}) {
    auto result = NavMesh::Build(g, s);
    EXPECT_TRUE(result.Ok()) << result.Error();
    return result.Ok() ? std::move(result).Value() : nullptr;
}

// Where the walkable mesh ends beside that wall, |x|: the wall's half width
// grown by the agent radius and the border's largest simplification error.
inline const float kWallEdge = 1.0f + engine::NavBuildSettings{}.agentRadius +
                               engine::NavBuildSettings{}.edgeMaxError * engine::NavBuildSettings{}.cellSize;

// True when p stands inside the wall of WallScene.
inline bool InsideWall(Vector3 p) {
    return std::fabs(p.x) < 1.0f && std::fabs(p.z) < 4.0f;
}

}  // namespace navtest
