/*
 * Builds a Detour navigation mesh of one tile from ground triangles and obstacles, then answers
 * point, path and ray queries on it. Build runs the Recast stages in a fixed order, each feeding
 * on the one before, and returns at the first failure with a message. The finished mesh, its
 * search object and its filter live together in Impl. The three queries first snap a point to a
 * polygon and go on from that polygon's reference, while PolygonCount and CollectTriangles read
 * the tiles directly.
 */
#include "platform/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/nav/NavBuildInput.h"

namespace engine {

// A Detour polygon stores its vertex indices in an array of this fixed size, so a larger limit in
// the settings could ask for polygons that a tile cannot hold.
static_assert(NavBuildInput::kMaxVertsPerPoly == DT_VERTS_PER_POLYGON);

namespace {

// Polygon flag: ordinary walkable ground. Queries include every flag.
constexpr unsigned short kWalkFlag = 1;
// How far around a path's start and end the mesh is searched, world units.
constexpr float kPathSearchExtents[3] = {2.0f, 4.0f, 2.0f};
// Limits both the polygon corridor and the corner list in FindPath. A corridor cut off here does
// not end in the end polygon, so the path is reported as Partial.
constexpr int kMaxPathPolys = 1024;

// Collects Recast's error messages so a failed build can say why.
class BuildContext : public rcContext {
public:
    // rcContext(true) turns on logging and timing together; only the log is wanted, so the timers
    // go off again.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    // One stage may log several errors before it fails; they are joined as "first; second". Other
    // log categories are dropped.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(len));
    }
};

// Owns one Recast object and frees it at the end of the scope, so each early return in Build
// releases what the earlier stages made. Recast's free functions accept null, which covers a
// failed allocation.
template <typename T, void (*Free)(T*)>
struct RecastPtr {
    T* p = nullptr;
    explicit RecastPtr(T* ptr) : p(ptr) {}
    ~RecastPtr() { Free(p); }
    RecastPtr(const RecastPtr&) = delete;
    RecastPtr& operator=(const RecastPtr&) = delete;
    T& operator*() const { return *p; }
    // Frees before the end of the scope; clearing the pointer keeps the destructor from freeing
    // the object twice.
    void Reset() {
        Free(p);
        p = nullptr;
    }
};

Vector3 ToVector(const float* v) {
    return {v[0], v[1], v[2]};
}

}  // namespace

// The query holds a pointer to the mesh, so it is freed first. Both may still be null when Build
// gives up halfway, and Detour's free functions accept that.
struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
NavMesh::~NavMesh() = default;

dtNavMesh* NavMesh::Detour() const {
    return impl_->mesh;
}

Result<std::unique_ptr<NavMesh>> NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& s) {
    auto fail = [](std::string message) {
        return Result<std::unique_ptr<NavMesh>>::Fail(std::move(message));
    };
    Result<NavBuildInput> input = NavBuildInput::Prepare(geometry, s);
    if (!input) return fail(input.Error());
    std::vector<float>& verts = input->vertices;
    std::vector<int>& tris = input->triangles;
    const int vertexCount = input->VertexCount();
    const int triCount = input->TriangleCount();

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Recast counts in cells. Height and radius round up and climb rounds down, so rounding asks
    // for more room, not less: with cellHeight 0.25, a height of 1.8 becomes 8 cells (7.2) and a
    // climb of 0.4 becomes 1 (1.6).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    // The small subtraction absorbs float noise: a quotient of 3.00001 gives 3 cells, not 4. An
    // extra cell would narrow passages from both sides.
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-4f));
    // A length below one cell truncates to 0, which Recast takes as no limit on edge length.
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square in cells and Recast wants its area: a size of 8
    // becomes 64 cells.
    cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
    cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    cfg.maxVertsPerPoly = s.maxVertsPerPoly;
    // Recast's own "no detail" setting (0) crashes in some builds of the
    // library; a very coarse sampling gives the same flat result safely.
    cfg.detailSampleDist = cfg.cs * std::max(s.detailSampleDistance, 1.0f);
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    // The Y bounds are adjusted below. With cellHeight 0.2 and the lowest ground at 0, bmin.y
    // becomes -1.998, so the tenth cell ends at 0.002 and the ground is meshed there instead of at
    // 0.2.
    rcCalcBounds(verts.data(), vertexCount, cfg.bmin, cfg.bmax);
    // Room above the ground for the agent's clearance test.
    cfg.bmax[1] += s.agentHeight + 1.0f;
    // Voxel tops are where the mesh surface ends up. Put a cell boundary just
    // above the lowest ground, so flat ground at that height is meshed at its
    // true height instead of one cell above.
    cfg.bmin[1] -= 10.0f * cfg.ch - 0.01f * cfg.ch;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) return fail("navigation mesh: the ground has no extent");
    // Multiplied in 64 bits, since the product of two large ints could overflow. A grid of 4096 x
    // 4096 cells is just accepted.
    if (static_cast<long long>(cfg.width) * cfg.height > 16LL * 1024 * 1024)
        return fail("navigation mesh: the ground is too large for the cell size (" +
                    std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells)");

    BuildContext ctx;
    RecastPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid.p ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("navigation mesh: could not create the height field " + ctx.errors);
    // Zero is Recast's null area. Marking raises only triangles within the slope limit; steeper
    // ones keep 0 but are still rasterized, so they stand in the field as unwalkable solids.
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), vertexCount, tris.data(), triCount,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), vertexCount, tris.data(), areas.data(), triCount, *solid,
                              cfg.walkableClimb))
        return fail("navigation mesh: could not rasterize the ground " + ctx.errors);
    // The first filter can make a low step walkable again when walkable ground lies just beneath
    // it; the other two only take walkability away. Run after them, it could restore spans they
    // had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("navigation mesh: could not build the compact height field " + ctx.errors);
    // The compact field holds its own copy of what the later stages read, so the solid one is
    // freed early to keep peak memory down.
    solid.Reset();

    // Obstacles are marked before erosion so that their edges, too, keep
    // agents one radius away; their footprints grow by the settings'
    // obstacle margin. Ground is cut under an obstacle from its top down to
    // an agent's height below its underside: nobody walks under a tree crown
    // or a rail lower than their head.
    std::array<float, 3 * NavObstacle::kFootprintMaxVerts> footprint;
    for (const NavObstacle& o : geometry.obstacles) {
        float yMin = 0.0f, yMax = 0.0f;
        const int n = o.Footprint(s.ObstacleMargin(), footprint, &yMin, &yMax);
        if (n < 3) continue;  // a degenerate box covers no ground
        // With an underside at 3.0 and an agent height of 1.8, the cut begins at 1.2: ground at
        // 1.0 stays walkable, ground at 1.5 is removed.
        rcMarkConvexPolyArea(&ctx, footprint.data(), n, yMin - s.agentHeight, yMax, RC_NULL_AREA, *chf);
    }
    // Takes the radius off the borders of the walkable area, so the mesh describes where an
    // agent's centre may be, not its outline.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("navigation mesh: could not erode the walkable area " + ctx.errors);

    // Starts as false so that a partition value matching no case ends in an error instead of going
    // on without regions.
    bool regionsOk = false;
    // The border size passed is 0 in each case, because a single tile has no neighbours to be
    // joined to.
    switch (s.partition) {
        case NavPartition::Watershed:
            // Only the watershed method reads the distance field, so only this case pays for
            // building it.
            regionsOk = rcBuildDistanceField(&ctx, *chf) &&
                        rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Monotone:
            regionsOk = rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Layers:
            regionsOk = rcBuildLayerRegions(&ctx, *chf, 0, cfg.minRegionArea);
            break;
    }
    if (!regionsOk) return fail("navigation mesh: could not build regions " + ctx.errors);

    RecastPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("navigation mesh: could not build contours " + ctx.errors);
    RecastPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("navigation mesh: could not build polygons " + ctx.errors);
    // The detail mesh samples heights from the compact field again, so chf has to live until this
    // stage is done.
    RecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh.p ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("navigation mesh: could not build the detail mesh " + ctx.errors);
    // Recast counts an empty mesh as a success, so it is caught here, where the message can still
    // name the likely causes.
    if (pmesh.p->npolys == 0)
        return fail(
            "navigation mesh: no walkable area is left (ground too small, too steep or fully covered)");
    // Vertex indices are 16 bits wide and 0xffff is reserved to mean no vertex, so 65534 vertices
    // is the most that can pass.
    if (pmesh.p->nverts >= 0xffff) return fail("navigation mesh: too many vertices for one tile");

    // Recast leaves the polygon flags at zero, and the default query filter rejects a polygon
    // without flags. Without this loop the mesh would build but the queries would find nothing.
    for (int i = 0; i < pmesh.p->npolys; ++i) {
        if (pmesh.p->areas[i] == RC_WALKABLE_AREA) pmesh.p->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams params;
    // Fields not set below stay zero: no off-mesh links, and a tile at grid position 0, 0.
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = pmesh.p->flags;
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    params.detailMeshes = dmesh.p->meshes;
    params.detailVerts = dmesh.p->verts;
    params.detailVertsCount = dmesh.p->nverts;
    params.detailTris = dmesh.p->tris;
    params.detailTriCount = dmesh.p->ntris;
    // Detour takes the agent's sizes in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    // Detour copies the arrays into one block of its own, so pmesh and dmesh may be freed on
    // return. The block belongs to this function until init succeeds; DT_TILE_FREE_DATA then makes
    // the mesh free it.
    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize))
        return fail("navigation mesh: could not create the Detour tile data");

    // The constructor is private, so make_unique cannot be used. From here on, an early return
    // also destroys the Detour objects through Impl.
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->impl_->mesh = dtAllocNavMesh();
    if (!mesh->impl_->mesh) {
        dtFree(navData);
        return fail("navigation mesh: out of memory");
    }
    if (dtStatusFailed(mesh->impl_->mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
        dtFree(navData);
        return fail("navigation mesh: could not initialise the Detour mesh");
    }
    mesh->impl_->query = dtAllocNavMeshQuery();
    // The node pool limits how far a search can spread; when it runs out, findPath settles for a
    // partial corridor. At least 64 nodes are given, whatever the settings say.
    if (!mesh->impl_->query ||
        dtStatusFailed(mesh->impl_->query->init(mesh->impl_->mesh, std::max(64, s.queryMaxNodes))))
        return fail("navigation mesh: could not initialise the mesh query");
    mesh->settings_ = s;
    mesh->boundsMin_ = ToVector(pmesh.p->bmin);
    mesh->boundsMax_ = ToVector(pmesh.p->bmax);
    return mesh;
}

bool NavMesh::SamplePosition(Vector3 point, float maxDistance, Vector3* out) const {
    // Written as a negated comparison so that NaN is rejected along with negative distances.
    if (!(maxDistance >= 0.0f)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    const float p[3] = {point.x, point.y, point.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing in the search box is not a failure to Detour, so the reference is tested as
    // well.
    if (dtStatusFailed(impl_->query->findNearestPoly(p, extents, &impl_->filter, &ref, nearest)) || !ref)
        return false;
    const Vector3 found = ToVector(nearest);
    // The search covers a box, whose corners lie beyond maxDistance. With a limit of 1, a point
    // offset by 0.9 on both X and Z is inside the box but about 1.27 away, so it is refused.
    if (Vector3::Distance(found, point) > maxDistance) return false;
    if (out) *out = found;
    return true;
}

NavPath NavMesh::FindPath(Vector3 start, Vector3 end) const {
    NavPath path;
    dtNavMeshQuery* q = impl_->query;
    const float sp[3] = {start.x, start.y, start.z};
    const float ep[3] = {end.x, end.y, end.z};
    dtPolyRef startRef = 0, endRef = 0;
    float sNear[3], eNear[3];
    // The references start at 0, so a failed search and an empty one both end in the Invalid path
    // below.
    q->findNearestPoly(sp, kPathSearchExtents, &impl_->filter, &startRef, sNear);
    q->findNearestPoly(ep, kPathSearchExtents, &impl_->filter, &endRef, eNear);
    if (!startRef || !endRef) return path;

    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int polyCount = 0;
    const dtStatus status =
        q->findPath(startRef, endRef, sNear, eNear, &impl_->filter, polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return path;
    float target[3];
    rcVcopy(target, eNear);
    // When the end cannot be reached, Detour still succeeds and returns a corridor to the nearest
    // polygon it found. Only the last reference tells the two outcomes apart.
    const bool complete = polys[polyCount - 1] == endRef;
    // The corners must end inside the corridor, so a partial path aims at the point of its last
    // polygon closest to the wanted end.
    if (!complete) q->closestPointOnPoly(polys[polyCount - 1], eNear, target, nullptr);

    std::vector<float> straight(static_cast<size_t>(kMaxPathPolys) * 3);
    int cornerCount = 0;
    // Pulls the corridor into straight stretches and writes three floats per corner.
    q->findStraightPath(sNear, target, polys.data(), polyCount, straight.data(), nullptr, nullptr,
                        &cornerCount, kMaxPathPolys);
    path.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(ToVector(&straight[i * 3]));
    path.status = complete ? NavPathStatus::Complete : NavPathStatus::Partial;
    return path;
}

bool NavMesh::Raycast(Vector3 start, Vector3 end, NavRaycastHit* hit) const {
    dtNavMeshQuery* q = impl_->query;
    const float sp[3] = {start.x, start.y, start.z};
    const float ep[3] = {end.x, end.y, end.z};
    dtPolyRef startRef = 0;
    float sNear[3];
    q->findNearestPoly(sp, kPathSearchExtents, &impl_->filter, &startRef, sNear);
    NavRaycastHit local;
    if (!startRef) {
        // Off the mesh: treat as blocked where it stands.
        local.position = start;
        local.hit = true;
        if (hit) *hit = local;
        return true;
    }
    float t = 0.0f;
    float normal[3] = {0, 0, 0};
    std::array<dtPolyRef, 256> visited;
    int visitedCount = 0;
    // The visited list is not used afterwards. A ray crossing more than 256 polygons loses the
    // surplus references, but t is still computed to the end.
    q->raycast(startRef, sNear, ep, &impl_->filter, &t, normal, visited.data(), &visitedCount,
               static_cast<int>(visited.size()));
    const Vector3 from = ToVector(sNear);
    // t is the fraction of the way from the snapped start to end, and FLT_MAX means no wall was
    // met. On level ground, t = 0.25 over 8 units stops the ray after 2.
    if (t == FLT_MAX || t >= 1.0f) {
        local.position = end;
        local.position.y = from.y;
        local.hit = false;
    } else {
        local.position = Vector3::LerpUnclamped(from, end, t);
        local.normal = ToVector(normal);
        local.hit = true;
    }
    // Heights along the ray are not tracked: report the start height.
    local.position.y = from.y;
    // Both points now share one height, so this is the distance on the ground plane, measured from
    // the snapped start: 3 along X and 4 along Z give 5.
    local.distance = Vector3::Distance(from, local.position);
    if (hit) *hit = local;
    return local.hit;
}

int NavMesh::PolygonCount() const {
    const dtNavMesh* m = impl_->mesh;
    int count = 0;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        // A tile slot without a header is empty and adds nothing.
        if (tile && tile->header) count += tile->header->polyCount;
    }
    return count;
}

void NavMesh::CollectTriangles(std::vector<Vector3>* out) const {
    out->clear();
    const dtNavMesh* m = impl_->mesh;
    for (int ti = 0; ti < m->getMaxTiles(); ++ti) {
        const dtMeshTile* tile = m->getTile(ti);
        if (!tile || !tile->header) continue;
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& poly = tile->polys[pi];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& detail = tile->detailMeshes[pi];
            for (int j = 0; j < detail.triCount; ++j) {
                // A detail triangle takes four bytes: three vertex indices, then edge flags that
                // are not needed here.
                const unsigned char* t = &tile->detailTris[(detail.triBase + j) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount name the polygon's own corners; higher ones continue
                    // into the detail vertices. In a polygon of 5 corners, index 6 is the detail
                    // vertex at vertBase + 1.
                    const float* v = t[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[t[k]] * 3]
                                         : &tile->detailVerts[(detail.vertBase + t[k] - poly.vertCount) * 3];
                    out->push_back(ToVector(v));
                }
            }
        }
    }
}

}  // namespace engine
