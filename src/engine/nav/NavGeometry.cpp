/*
 * Collects ground as an indexed triangle list and turns each obstacle into a convex outline seen
 * from above plus a vertical range. The ground helpers only append, so triangles already added
 * keep their indices. Footprint works from the obstacle's own fields alone and writes to the
 * caller's arrays. A cylinder gives a fixed ring of points, while a box is rotated, projected and
 * wrapped in a hull whose vertex count varies.
 */
#include "nav/NavGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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

void NavGeometry::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    vertices.push_back(d);
    // Indices are offset by the vertices already present: with four stored, the new triangles are
    // 4, 5, 6 and 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

void NavGeometry::AddGroundRect(Vector3 center, float sizeX, float sizeZ) {
    const float hx = sizeX * 0.5f;
    const float hz = sizeZ * 0.5f;
    AddQuad(center + Vector3{-hx, 0, -hz}, center + Vector3{-hx, 0, hz}, center + Vector3{hx, 0, hz},
            center + Vector3{hx, 0, -hz});
}

int NavObstacle::Footprint(float margin, std::array<float, size_t{3} * kFootprintMaxVerts>& verts,
                           float* yMin, float* yMax) const {
    const NavObstacle& o = *this;
    if (o.shape == NavObstacle::Shape::Cylinder) {
        // Dividing by the cosine of half a side's angle puts the middle of each side, not the
        // corners, on the grown circle. A grown radius of 1 gives corners at about 1.02.
        const float r = (o.radius + margin) / Mathf::Cos(Mathf::kPi / kFootprintMaxVerts);
        for (int i = 0; i < kFootprintMaxVerts; ++i) {
            // Clockwise or counter-clockwise does not matter to the marking.
            const float a = 2.0f * Mathf::kPi * static_cast<float>(i) / kFootprintMaxVerts;
            verts[i * 3 + 0] = o.center.x + r * Mathf::Cos(a);
            verts[i * 3 + 1] = o.center.y;
            verts[i * 3 + 2] = o.center.z + r * Mathf::Sin(a);
        }
        *yMin = o.center.y - o.height * 0.5f;
        *yMax = o.center.y + o.height * 0.5f;
        return kFootprintMaxVerts;
    }
    // Box: project the eight corners and take their convex hull. Growing
    // the box by the margin along its own axes grows its shadow by at least
    // the margin, however it is turned.
    const Vector3 half = o.halfExtents + Vector3{margin, margin, margin};
    std::array<Vector2, 8> pts;
    float lo = FLT_MAX, hi = -FLT_MAX;
    int n = 0;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                Vector3 local{half.x * static_cast<float>(sx), half.y * static_cast<float>(sy),
                              half.z * static_cast<float>(sz)};
                Vector3 w = o.center + o.rotation * local;
                pts[n++] = {w.x, w.z};
                lo = std::min(lo, w.y);
                hi = std::max(hi, w.y);
            }
    // The hull walk needs its points sorted by x and then by z, which Vector2 holds in y.
    std::sort(pts.begin(), pts.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Vector2 o2, Vector2 a, Vector2 b) {
        return (a.x - o2.x) * (b.y - o2.y) - (a.y - o2.y) * (b.x - o2.x);
    };
    std::array<Vector2, 16> hull;
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The second pass walks back for the other side; t keeps it from popping points of the first.
    // Popping on a zero cross product also drops duplicates and points in line, so an upright box
    // ends with four corners.
    for (int i = 6, t = k + 1; i >= 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The walk ends on its starting point, which is not counted twice. A box seen as a line or a
    // point leaves k at 3 and returns 2.
    const int count = std::max(0, k - 1);
    for (int i = 0; i < count; ++i) {
        verts[i * 3 + 0] = hull[i].x;
        verts[i * 3 + 1] = o.center.y;
        verts[i * 3 + 2] = hull[i].y;
    }
    *yMin = lo;
    *yMax = hi;
    return count;
}

}  // namespace engine
