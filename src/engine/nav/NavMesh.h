#pragma once
// A navigation mesh: the walkable surface of a scene as convex polygons,
// built from NavGeometry, with point, path and ray queries. Queries use one
// search object owned by the mesh: call them from one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/Result.h"
#include "nav/NavBuildSettings.h"
#include "nav/NavGeometry.h"

class dtNavMesh;

namespace engine {

enum class NavPathStatus : unsigned char {
    Complete,  // reaches the requested end
    Partial,   // ends at the reachable point closest to the requested end
    Invalid,   // no path: start or end is not near the mesh
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    // Straight-line corners from start to end, both included.
    std::vector<Vector3> corners;
    // Sum of the corner-to-corner distances, world units.
    float Length() const {
        float total = 0.0f;
        for (size_t i = 1; i < corners.size(); ++i) total += Vector3::Distance(corners[i - 1], corners[i]);
        return total;
    }
};

struct NavRaycastHit {
    Vector3 position;  // where the ray stopped
    Vector3 normal;    // wall normal on the ground plane, zero when nothing was hit
    float distance = 0.0f;
    bool hit = false;
};

class NavMesh {
public:
    // The mesh, or why none could be built (bad settings or ground), for a
    // person to read.
    static Result<std::unique_ptr<NavMesh>> Build(const NavGeometry& geometry,
                                                  const NavBuildSettings& settings = {});
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The same ground with other obstacles (a wall taken down): re-cuts in
    // place only the tiles that the changed obstacles touch, so everything
    // walking the mesh keeps walking it. False, with the mesh unusable
    // until rebuilt, when the ground differs or a tile cannot be built;
    // build a new mesh then.
    bool Recut(const NavGeometry& geometry);
    // Tiles the last Recut built anew, and tiles of the whole grid.
    int TilesRecut() const;
    int TileCount() const;

    // The closest point of the mesh within maxDistance (world units) of
    // point. False, and *out untouched, when there is none.
    bool SamplePosition(Vector3 point, float maxDistance, Vector3* out) const;
    // A path between the mesh points nearest to start and end (searched
    // within a few units around each).
    NavPath FindPath(Vector3 start, Vector3 end) const;
    // Walks a straight line over the mesh from start (snapped to the mesh)
    // towards end. True when a wall was hit before end.
    bool Raycast(Vector3 start, Vector3 end, NavRaycastHit* hit) const;

    int PolygonCount() const;
    const NavBuildSettings& Settings() const { return settings_; }
    // Triangles of the walkable surface (three vertices each), for drawing
    // the mesh in debug views.
    void CollectTriangles(std::vector<Vector3>* out) const;

private:
    friend class NavCrowd;
    // Lets benchmarks compare against the raw library on the same mesh.
    friend struct NavMeshNativeAccess;
    struct Impl;
    NavMesh();
    dtNavMesh* Detour() const;

    std::unique_ptr<Impl> impl_;
    NavBuildSettings settings_;
    Vector3 boundsMin_;
    Vector3 boundsMax_;
};

}  // namespace engine
