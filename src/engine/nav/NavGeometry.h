#pragma once
// Input of a navigation-mesh build: the walkable ground as a triangle list
// and the footprints of things that block walking (rides, fences, stalls).
// Ground triangles may have either winding; they are all taken as ground.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/runtime/Math.h"

namespace engine {

// A solid thing standing on the ground (or hanging lower than an agent's
// height above it). Its footprint is carved out of the walkable area over its
// whole height, widened by the agent radius and by the border's largest
// simplification error (NavBuildSettings::edgeMaxError cells), so that no
// agent's centre ever stands inside it.
struct NavObstacle {
    enum class Shape : uint8_t { Box, Cylinder };
    Shape shape = Shape::Box;
    // World position of the centre of the box or of the cylinder's axis.
    Vector3 center;
    // Box: half size along its own axes, world units.
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    // Box: orientation; any rotation is allowed, the footprint is the shadow
    // of the box straight down.
    Quaternion rotation;
    // Cylinder: upright, radius and full height in world units.
    float radius = 0.5f;
    float height = 1.0f;
    // What the obstacle was made from (a collider, an obstacle component),
    // or 0. A mesh re-cut (NavMesh::Recut) keeps the carve of a source it
    // already had where it first stood: rides that turn or are raised from
    // nothing keep their place; only sources that come or go re-cut.
    uintptr_t source = 0;

    // Cylinders are carved as this many-sided polygons, circumscribed so the
    // carved area never falls inside the round footprint.
    static constexpr int kFootprintMaxVerts = 16;
    // The footprint on the ground plane as a convex polygon (x, y, z
    // triples, y unused), grown by `margin` all round, and its vertical
    // range; returns the vertex count (below 3 for a box that covers no
    // ground).
    int Footprint(float margin, std::array<float, size_t{3} * kFootprintMaxVerts>& verts, float* yMin,
                  float* yMax) const;

    static NavObstacle Box(Vector3 center, Vector3 halfExtents, Quaternion rotation = Quaternion::Identity());
    static NavObstacle Cylinder(Vector3 center, float radius, float height);
};

class NavGeometry {
public:
    std::vector<Vector3> vertices;
    // Three indices into vertices per triangle.
    std::vector<int> indices;
    std::vector<NavObstacle> obstacles;

    // Two triangles a-b-c and a-c-d.
    void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d);
    // A flat rectangle of ground centred on center, sizes along X and Z.
    void AddGroundRect(Vector3 center, float sizeX, float sizeZ);
    void AddObstacle(const NavObstacle& obstacle) { obstacles.push_back(obstacle); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

}  // namespace engine
