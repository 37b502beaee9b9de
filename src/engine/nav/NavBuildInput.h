#pragma once
// What NavMesh.cpp hands to Recast: the ground checked against the build
// settings, as flat arrays with every triangle turned to face up.
#include <vector>

#include "engine/runtime/Result.h"
#include "nav/NavBuildSettings.h"
#include "nav/NavGeometry.h"

namespace engine {

struct NavBuildInput {
    // The most vertices one polygon may have (Detour's DT_VERTS_PER_POLYGON).
    static constexpr int kMaxVertsPerPoly = 6;

    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle, counter-clockwise from above

    // The checked input, or why no mesh can be built from it.
    static Result<NavBuildInput> Prepare(const NavGeometry& geometry, const NavBuildSettings& settings);
    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

}  // namespace engine
