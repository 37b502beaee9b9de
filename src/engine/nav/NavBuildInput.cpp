/*
 * Rejects bad build settings and malformed ground triangles, then copies the ground into flat
 * arrays. The first check to fail returns its message, before anything is copied. The index range
 * check has to precede the winding pass, which looks up vertices by index without testing them
 * again. Triangles are flipped in the copy, so the caller's geometry stays as it was.
 */
#include "nav/NavBuildInput.h"

#include <string>
#include <utility>

namespace engine {

Result<NavBuildInput> NavBuildInput::Prepare(const NavGeometry& geometry, const NavBuildSettings& s) {
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f))
        return Result<NavBuildInput>::Fail("navigation mesh: cell size and cell height must be above zero");
    if (s.agentRadius < 0.0f || !(s.agentHeight > 0.0f) || s.agentMaxClimb < 0.0f)
        return Result<NavBuildInput>::Fail(
            "navigation mesh: agent radius, height and climb must not be negative (height above zero)");
    if (s.agentMaxSlope < 0.0f || s.agentMaxSlope >= 90.0f)
        return Result<NavBuildInput>::Fail("navigation mesh: walkable slope must lie in [0, 90) degrees");
    if (s.maxVertsPerPoly < 3 || s.maxVertsPerPoly > kMaxVertsPerPoly)
        return Result<NavBuildInput>::Fail("navigation mesh: vertices per polygon must lie in 3..6");
    if (geometry.indices.empty() || geometry.indices.size() % 3 != 0)
        return Result<NavBuildInput>::Fail(
            "navigation mesh: the ground has no triangles (or an index count not a multiple of 3)");
    const int vertexCount = static_cast<int>(geometry.vertices.size());
    // With no vertices at all, the first index already fails here.
    for (int index : geometry.indices)
        if (index < 0 || index >= vertexCount)
            return Result<NavBuildInput>::Fail("navigation mesh: a ground triangle refers to vertex " +
                                               std::to_string(index) + " of " + std::to_string(vertexCount));

    NavBuildInput in;
    // Vertex i fills slots 3i to 3i + 2, so vertex 2 sits at 6, 7 and 8.
    in.vertices.resize(static_cast<size_t>(vertexCount) * 3);
    for (int i = 0; i < vertexCount; ++i) {
        in.vertices[static_cast<size_t>(i) * 3 + 0] = geometry.vertices[static_cast<size_t>(i)].x;
        in.vertices[static_cast<size_t>(i) * 3 + 1] = geometry.vertices[static_cast<size_t>(i)].y;
        in.vertices[static_cast<size_t>(i) * 3 + 2] = geometry.vertices[static_cast<size_t>(i)].z;
    }
    // Ground triangles are walkable whatever their winding: turn each to
    // face up, as Recast tells ground from walls by the normal.
    in.triangles = geometry.indices;
    std::vector<int>& tris = in.triangles;
    const size_t triCount = tris.size() / 3;
    for (size_t t = 0; t < triCount; ++t) {
        const Vector3& a = geometry.vertices[static_cast<size_t>(tris[t * 3])];
        const Vector3& b = geometry.vertices[static_cast<size_t>(tris[t * 3 + 1])];
        const Vector3& c = geometry.vertices[static_cast<size_t>(tris[t * 3 + 2])];
        // For a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross product's y is -1, so b and c trade
        // places and it becomes +1. Vertical or zero-area triangles give 0 and keep their order.
        if (Vector3::Cross(b - a, c - a).y < 0.0f) std::swap(tris[t * 3 + 1], tris[t * 3 + 2]);
    }
    return in;
}

}  // namespace engine
