/*
 * Fills in obstacle shapes and appends ground triangles to one shared vertex list and one index
 * list.
 */
#include "platform/nav/NavGeometry.h"

namespace engine {

NavObstacle NavObstacle::Box(Vector3 center, Vector3 halfExtents, Quaternion rotation) {
    NavObstacle o;
    o.shape = Shape::Box;
    o.center = center;
    o.halfExtents = halfExtents;
    o.rotation = rotation;
    return o;
}

NavObstacle NavObstacle::Cylinder(Vector3 center, float radius, float height) {
    NavObstacle o;
    o.shape = Shape::Cylinder;
    o.center = center;
    o.radius = radius;
    o.height = height;
    return o;
}

void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
    // Taken before the pushes, so the indices point at this triangle's own vertices: with 6
    // stored, it adds 6, 7 and 8.
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
}

void NavGeometry::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    vertices.push_back(d);
    // Splits along the a-c diagonal. Both halves keep the corners' winding, so the corners must
    // come in order round the edge.
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

void NavGeometry::AddGroundRect(Vector3 center, float sizeX, float sizeZ) {
    const float hx = sizeX * 0.5f;
    const float hz = sizeZ * 0.5f;
    // In this order (b - a) x (c - a) points along +y; reversing it would turn the ground face
    // down.
    AddQuad(center + Vector3{-hx, 0, -hz}, center + Vector3{-hx, 0, hz}, center + Vector3{hx, 0, hz},
            center + Vector3{hx, 0, -hz});
}

}  // namespace engine
