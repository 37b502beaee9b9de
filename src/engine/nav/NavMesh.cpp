/*
 * Cuts walkable ground into a grid of square tiles, builds each one with Recast, stores the result
 * in a Detour mesh and answers position, path and ray queries on it. Build fills the TileGrid
 * first, because PutTile and BuildTile read everything from it, then adds the tiles and lastly
 * creates the query object. Recut compares a new obstacle list with the one in the grid and
 * replaces just the tiles within reach of a change. The path and ray queries first snap their
 * start to the nearest polygon, since Detour searches from polygon references rather than from
 * bare points.
 */
#include "nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "nav/NavBuildInput.h"

namespace engine {

// Detour stores a polygon's vertices in an array of this fixed size, so the limit used when
// preparing the input has to agree with it.
static_assert(NavBuildInput::kMaxVertsPerPoly == DT_VERTS_PER_POLYGON);

namespace {

// Polygon flag: ordinary walkable ground. Queries include every flag.
constexpr unsigned short kWalkFlag = 1;
// How far around a path's start and end the mesh is searched, world units.
constexpr float kPathSearchExtents[3] = {2.0f, 4.0f, 2.0f};
// Limits both the polygons and the corners of one path. A route through more polygons is cut off,
// and FindPath then reports it as partial because its last polygon is not the end polygon.
constexpr int kMaxPathPolys = 1024;

// Collects Recast's error messages so a failed build can say why.
class BuildContext : public rcContext {
public:
    // Logging stays on for doLog, while the timers are switched off because nothing here reads
    // them.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(len));
    }
};

// Sole owner of a Recast object, freed with the function given as Free. It lets BuildTile return
// early at any stage without leaking; copying is barred because two owners would free the same
// object twice.
template <typename T, void (*Free)(T*)>
struct RecastPtr {
    T* p = nullptr;
    explicit RecastPtr(T* ptr) : p(ptr) {}
    ~RecastPtr() { Free(p); }
    RecastPtr(const RecastPtr&) = delete;
    RecastPtr& operator=(const RecastPtr&) = delete;
    T& operator*() const { return *p; }
    // Frees ahead of the end of the scope. Clearing p keeps the destructor from freeing the object
    // a second time.
    void Reset() {
        Free(p);
        p = nullptr;
    }
};

Vector3 ToVector(const float* v) {
    return {v[0], v[1], v[2]};
}

}  // namespace

// The ground and obstacles a mesh was built from, prepared for Recast, and
// the tile grid laid over them. Kept so that a later bake of the same
// ground re-cuts only the tiles its changed obstacles touch.
struct TileGrid {
    NavBuildSettings settings;
    rcConfig base;  // sizes shared by every tile; bounds set per tile
    std::vector<float> verts;
    std::vector<int> tris;
    // The obstacles as they were carved. After a Recut, a kept one still has its old placement
    // here, even if the caller passed a new one.
    std::vector<NavObstacle> obstacles;
    std::vector<Vector3> groundVertices;  // as given, to tell the same ground again
    std::vector<int> groundIndices;
    // Lowest corner of the ground and also the origin of the Detour mesh, so tile (tx, tz) means
    // the same place in both.
    float origin[3] = {0, 0, 0};
    float groundMax[3] = {0, 0, 0};
    float tileWorld = 0.0f;  // side of a tile, world units
    int tilesX = 0, tilesZ = 0;
};

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    TileGrid grid;
    // Tiles replaced by the latest Recut that got past its ground check; Build leaves it at 0.
    int tilesRecut = 0;
    // The query holds a pointer to the mesh, so it is freed first.
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

namespace {

// The Detour data of one tile, or no data when no walkable ground is left
// on it; false with the reason when Recast fails.
bool BuildTile(const TileGrid& g, int tx, int tz, unsigned char** navData, int* navDataSize,
               std::string* error) {
    *navData = nullptr;
    *navDataSize = 0;
    const NavBuildSettings& s = g.settings;
    rcConfig cfg = g.base;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The bounds take in the border on both sides. With origin 0, tiles 16 wide and a border of 1,
    // tile 1 spans 15 to 33. This has to match cfg.width and cfg.height, which count the border
    // cells too.
    cfg.bmin[0] = g.origin[0] + static_cast<float>(tx) * g.tileWorld - border;
    cfg.bmin[2] = g.origin[2] + static_cast<float>(tz) * g.tileWorld - border;
    cfg.bmax[0] = g.origin[0] + static_cast<float>(tx + 1) * g.tileWorld + border;
    cfg.bmax[2] = g.origin[2] + static_cast<float>(tz + 1) * g.tileWorld + border;
    auto fail = [&](const BuildContext& ctx, const char* what) {
        *error = std::string("navigation mesh: could not ") + what + " " + ctx.errors;
        return false;
    };

    BuildContext ctx;
    RecastPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid.p ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail(ctx, "create the height field");
    const int vertexCount = static_cast<int>(g.verts.size() / 3);
    const int triCount = static_cast<int>(g.tris.size() / 3);
    // Zero is Recast's null area. The marking below only raises triangles that are flat enough, so
    // steep ones stay unwalkable.
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), vertexCount, g.tris.data(),
                            triCount, areas.data());
    // The whole ground is handed over for every tile; Recast clips it to the tile's bounds.
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), vertexCount, g.tris.data(), areas.data(), triCount,
                              *solid, cfg.walkableClimb))
        return fail(ctx, "rasterize the ground");
    // This filter makes low steps walkable again, and the next two take away ledges and spans
    // without headroom. Run after them, it could bring back spans they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail(ctx, "build the compact height field");
    solid.Reset();

    // Obstacles are marked before erosion so that their edges, too, keep
    // agents one radius away; their footprints grow by the settings'
    // obstacle margin. Ground is cut under an obstacle from its top down to
    // an agent's height below its underside: nobody walks under a tree crown
    // or a rail lower than their head.
    std::array<float, size_t{3} * NavObstacle::kFootprintMaxVerts> footprint;
    for (const NavObstacle& o : g.obstacles) {
        float yMin = 0.0f, yMax = 0.0f;
        const int n = o.Footprint(s.ObstacleMargin(), footprint, &yMin, &yMax);
        if (n < 3) continue;  // a degenerate box covers no ground
        // With an agent 2 high, a crown from 1.5 to 4 blocks ground between -0.5 and 4, so ground
        // at 0 is cut. A crown starting at 3 blocks from 1 upwards and leaves that ground
        // walkable.
        rcMarkConvexPolyArea(&ctx, footprint.data(), n, yMin - s.agentHeight, yMax, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail(ctx, "erode the walkable area");

    // Starts as false so that a partition value matched by no case ends as a failed build.
    bool regionsOk = false;
    switch (s.partition) {
        case NavPartition::Watershed:
            // Watershed regions grow from the distance field, so it has to be built first; the
            // other two partitions do without it.
            regionsOk = rcBuildDistanceField(&ctx, *chf) &&
                        rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Monotone:
            regionsOk =
                rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Layers:
            regionsOk = rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea);
            break;
    }
    if (!regionsOk) return fail(ctx, "build regions");

    RecastPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail(ctx, "build contours");
    // Success with navData still null tells PutTile to leave this place in the grid empty.
    if (cset.p->nconts == 0) return true;  // nothing walkable on this tile
    RecastPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail(ctx, "build polygons");
    if (pmesh.p->npolys == 0) return true;
    RecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh.p ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail(ctx, "build the detail mesh");
    // Vertex indices are 16 bits wide and 0xffff stands for no vertex. Checking here gives a clear
    // reason, where Detour would merely refuse the data.
    if (pmesh.p->nverts >= 0xffff) {
        *error = "navigation mesh: too many vertices for one tile";
        return false;
    }
    for (int i = 0; i < pmesh.p->npolys; ++i) {
        // Recast leaves the flags at 0, and Detour's filter skips polygons that share no flag with
        // it. Without this line every query would find nothing.
        if (pmesh.p->areas[i] == RC_WALKABLE_AREA) pmesh.p->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams params;
    // Zeroing also covers the fields not set below, such as the off-mesh connections, of which
    // there are none.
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
    // Detour takes these three in world units, unlike the cell counts of the same names in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = tx;
    // Detour calls the second grid axis y; here it runs along world z.
    params.tileY = tz;
    params.tileLayer = 0;
    // The polygon mesh's bounds already have the border taken off, so neighbouring tiles meet at
    // their edges. The bounds in cfg would overlap.
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    // Allocates the buffer that navData points to. From here on the caller owns it.
    if (!dtCreateNavMeshData(&params, navData, navDataSize)) {
        *error = "navigation mesh: could not create the Detour tile data";
        return false;
    }
    return true;
}

// Builds tile (tx, tz) and puts it in the mesh in place of what stood there.
bool PutTile(dtNavMesh& mesh, const TileGrid& g, int tx, int tz, std::string* error) {
    unsigned char* data = nullptr;
    int size = 0;
    // Building comes before removing, so a tile that fails to build leaves the old one in place.
    if (!BuildTile(g, tx, tz, &data, &size, error)) return false;
    // Detour refuses to add a tile where one already stands. On the first build there is none and
    // the reference is 0.
    if (const dtTileRef old = mesh.getTileRefAt(tx, tz, 0)) mesh.removeTile(old, nullptr, nullptr);
    if (!data) return true;
    // With DT_TILE_FREE_DATA the mesh owns the buffer once the tile is added and frees it on
    // removal. If adding fails the buffer is still ours, hence the dtFree below.
    if (dtStatusFailed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        *error = "navigation mesh: could not add a tile to the Detour mesh";
        return false;
    }
    return true;
}

// Exact comparison of every shape field, including those the shape does not use. The source is
// left out; Recut checks it separately.
bool SameObstacle(const NavObstacle& a, const NavObstacle& b) {
    return a.shape == b.shape && a.center == b.center && a.halfExtents == b.halfExtents &&
           a.rotation == b.rotation && a.radius == b.radius && a.height == b.height;
}

// Grows [lo, hi] (x and z) by the footprint of o.
void AddFootprint(const NavObstacle& o, float margin, float lo[2], float hi[2]) {
    std::array<float, size_t{3} * NavObstacle::kFootprintMaxVerts> verts;
    float yMin = 0.0f, yMax = 0.0f;
    const int n = o.Footprint(margin, verts, &yMin, &yMax);
    // Reads x and z of each triple and skips y. A box with fewer than three outline points still
    // widens the range, though it carves nothing.
    for (int i = 0; i < n; ++i) {
        lo[0] = std::min(lo[0], verts[static_cast<size_t>(i) * 3]);
        hi[0] = std::max(hi[0], verts[static_cast<size_t>(i) * 3]);
        lo[1] = std::min(lo[1], verts[static_cast<size_t>(i) * 3 + 2]);
        hi[1] = std::max(hi[1], verts[static_cast<size_t>(i) * 3 + 2]);
    }
}

}  // namespace

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
NavMesh::~NavMesh() = default;

dtNavMesh* NavMesh::Detour() const {
    return impl_->mesh;
}

// Any failure returns a message and no mesh; what was built so far is freed with the local
// unique_ptr.
Result<std::unique_ptr<NavMesh>> NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& s) {
    auto fail = [](std::string message) {
        return Result<std::unique_ptr<NavMesh>>::Fail(std::move(message));
    };
    if (s.tileSize < 8) return fail("navigation mesh: tiles must be at least 8 cells wide");
    Result<NavBuildInput> input = NavBuildInput::Prepare(geometry, s);
    if (!input) return fail(input.Error());
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    TileGrid& g = mesh->impl_->grid;
    g.settings = s;
    g.verts = std::move(input->vertices);
    g.tris = std::move(input->triangles);
    g.obstacles = geometry.obstacles;
    // Copied as given, not as prepared, because Recut compares the caller's next geometry with it.
    g.groundVertices = geometry.vertices;
    g.groundIndices = geometry.indices;

    rcConfig& cfg = g.base;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes against the agent: height and radius up, climb down. With cells 0.2 high, a
    // height of 1.9 becomes 10 cells and a climb of 0.5 becomes 2. The small amount taken off the
    // radius keeps a float error on an exact multiple from adding a whole cell.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square in cells, while Recast wants its area: 8 becomes 64.
    cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
    cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    cfg.maxVertsPerPoly = s.maxVertsPerPoly;
    // Recast's own "no detail" setting (0) crashes in some builds of the
    // library; a very coarse sampling gives the same flat result safely.
    cfg.detailSampleDist = cfg.cs * std::max(s.detailSampleDistance, 1.0f);
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    // Each tile sees this many cells of its neighbours round it, so that
    // erosion and regions agree along the seams.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.tileSize = s.tileSize;
    // Tiles of 64 cells with a radius of 2 cells have a border of 5 and are built 74 cells wide.
    cfg.width = cfg.height = s.tileSize + 2 * cfg.borderSize;
    const int vertexCount = static_cast<int>(g.verts.size() / 3);
    rcCalcBounds(g.verts.data(), vertexCount, cfg.bmin, cfg.bmax);
    // Saved before the vertical room is added below, so the origin and the reported bounds are
    // those of the bare ground.
    rcVcopy(g.origin, cfg.bmin);
    rcVcopy(g.groundMax, cfg.bmax);
    // Room above the ground for the agent's clearance test.
    cfg.bmax[1] += s.agentHeight + 1.0f;
    // Voxel tops are where the mesh surface ends up. Put a cell boundary just
    // above the lowest ground, so flat ground at that height is meshed at its
    // true height instead of one cell above.
    cfg.bmin[1] -= 10.0f * cfg.ch - 0.01f * cfg.ch;
    g.tileWorld = static_cast<float>(s.tileSize) * cfg.cs;
    int cellsX = 0, cellsZ = 0;
    rcCalcGridSize(g.origin, g.groundMax, cfg.cs, &cellsX, &cellsZ);
    // The cell count is rounded to the nearest whole number, so ground narrower than half a cell
    // counts as 0 and ends here.
    if (cellsX <= 0 || cellsZ <= 0) return fail("navigation mesh: the ground has no extent");
    // Rounds up so that a part-filled last tile is included: 100 cells in tiles of 64 give 2
    // tiles.
    g.tilesX = (cellsX + s.tileSize - 1) / s.tileSize;
    g.tilesZ = (cellsZ + s.tileSize - 1) / s.tileSize;
    // Polygon references are 32 bits: tile, polygon and at least 10 bits of
    // salt.
    const int tiles = g.tilesX * g.tilesZ;
    // Becomes the smallest number of bits that can number all tiles: 6 tiles need 3 bits, a single
    // tile needs 0.
    int tileBits = 0;
    while ((1 << tileBits) < tiles) ++tileBits;
    // Twelve bits allow 4096 tiles and leave 10 bits, or 1024 polygons, for each tile.
    if (tileBits > 12)
        return fail("navigation mesh: the ground is too large for the tile size (" +
                    std::to_string(g.tilesX) + " x " + std::to_string(g.tilesZ) + " tiles)");

    dtNavMeshParams navParams;
    std::memset(&navParams, 0, sizeof(navParams));
    rcVcopy(navParams.orig, g.origin);
    navParams.tileWidth = g.tileWorld;
    navParams.tileHeight = g.tileWorld;
    // Tile and polygon bits add up to 22, which leaves the 10 bits of salt. For 6 tiles that means
    // 8 tile slots and 19 bits for polygons.
    navParams.maxTiles = 1 << tileBits;
    navParams.maxPolys = 1 << (22 - tileBits);
    mesh->impl_->mesh = dtAllocNavMesh();
    if (!mesh->impl_->mesh || dtStatusFailed(mesh->impl_->mesh->init(&navParams)))
        return fail("navigation mesh: could not initialise the Detour mesh");
    std::string error;
    for (int tz = 0; tz < g.tilesZ; ++tz)
        for (int tx = 0; tx < g.tilesX; ++tx)
            if (!PutTile(*mesh->impl_->mesh, g, tx, tz, &error)) return fail(error);
    // Single tiles may come out empty without an error, so a mesh with no polygons at all is
    // caught only here.
    if (mesh->PolygonCount() == 0)
        return fail(
            "navigation mesh: no walkable area is left (ground too small, too steep or fully covered)");
    // Created after the Detour mesh, which its init needs. If a search runs out of nodes, Detour
    // returns the best route found so far, so long paths may come back partial.
    mesh->impl_->query = dtAllocNavMeshQuery();
    if (!mesh->impl_->query ||
        dtStatusFailed(mesh->impl_->query->init(mesh->impl_->mesh, std::max(64, s.queryMaxNodes))))
        return fail("navigation mesh: could not initialise the mesh query");
    mesh->settings_ = s;
    mesh->boundsMin_ = ToVector(g.origin);
    mesh->boundsMax_ = ToVector(g.groundMax);
    return mesh;
}

bool NavMesh::Recut(const NavGeometry& geometry) {
    TileGrid& g = impl_->grid;
    // Vertices and indices must be equal one by one and in the same order. Otherwise the mesh is
    // left untouched and the caller gets false.
    if (geometry.vertices != g.groundVertices || geometry.indices != g.groundIndices) return false;
    // Obstacles on both sides, matched one to one, stay as they were cut
    // (by source, or by value for those without one); the rest changed.
    std::vector<char> kept(g.obstacles.size(), 0);
    std::vector<NavObstacle> next;
    next.reserve(geometry.obstacles.size());
    // Starts inside out, so that lo stays above hi unless some footprint is added.
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    const float margin = g.settings.ObstacleMargin();
    for (const NavObstacle& o : geometry.obstacles) {
        size_t match = g.obstacles.size();
        for (size_t i = 0; i < g.obstacles.size(); ++i) {
            // An old obstacle can be matched once only. Two identical fences without a source thus
            // need two entries in the old list, and adding a third counts as a change.
            if (kept[i]) continue;
            const NavObstacle& old = g.obstacles[i];
            // With a source, only the source counts, even if the obstacle has moved. Without one,
            // only an equal obstacle that also has no source matches.
            if (o.source ? old.source == o.source : (old.source == 0 && SameObstacle(o, old))) {
                match = i;
                break;
            }
        }
        if (match < g.obstacles.size()) {
            kept[match] = 1;
            // Keeps the old record, not the new one. Otherwise a tile re-cut for another reason
            // would carve the obstacle in its new place while its neighbours still had the old
            // one.
            next.push_back(g.obstacles[match]);
        } else {
            next.push_back(o);
            AddFootprint(o, margin, lo, hi);
        }
    }
    // Obstacles that are gone count too: the ground they covered has to become walkable again.
    for (size_t i = 0; i < g.obstacles.size(); ++i)
        if (!kept[i]) AddFootprint(g.obstacles[i], margin, lo, hi);
    // Has to happen before PutTile, which carves whatever list the grid holds.
    g.obstacles = std::move(next);
    impl_->tilesRecut = 0;
    if (lo[0] > hi[0]) return true;  // nothing changed
    // A tile sees its border of cells beyond its edge, and erosion reaches
    // one agent radius further.
    const float reach = static_cast<float>(g.base.borderSize) * g.base.cs + g.settings.agentRadius;
    auto tileOf = [&](float v, int axis, int count) {
        // Floor also sends values below the origin downwards, and the clamp then brings them to
        // the edge tile. With tiles 16 wide and origin 0, 35 falls in tile 2, while -3 gives -1
        // and becomes 0.
        const int t = static_cast<int>(std::floor((v - g.origin[axis]) / g.tileWorld));
        return std::clamp(t, 0, count - 1);
    };
    const int x0 = tileOf(lo[0] - reach, 0, g.tilesX), x1 = tileOf(hi[0] + reach, 0, g.tilesX);
    const int z0 = tileOf(lo[1] - reach, 2, g.tilesZ), z1 = tileOf(hi[1] + reach, 2, g.tilesZ);
    std::string error;
    for (int tz = z0; tz <= z1; ++tz)
        for (int tx = x0; tx <= x1; ++tx) {
            if (!PutTile(*impl_->mesh, g, tx, tz, &error)) return false;
            // Counted once the tile is in place, including tiles that came out empty.
            ++impl_->tilesRecut;
        }
    return true;
}

int NavMesh::TilesRecut() const {
    return impl_->tilesRecut;
}

// Counts places in the grid, also those where no ground was left and no tile is stored.
int NavMesh::TileCount() const {
    return impl_->grid.tilesX * impl_->grid.tilesZ;
}

bool NavMesh::SamplePosition(Vector3 point, float maxDistance, Vector3* out) const {
    // Written as a negation so that NaN is turned away along with negative distances.
    if (!(maxDistance >= 0.0f)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    const float p[3] = {point.x, point.y, point.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a reference of 0 when nothing lies in the search box, so both
    // have to be tested.
    if (dtStatusFailed(impl_->query->findNearestPoly(p, extents, &impl_->filter, &ref, nearest)) || !ref)
        return false;
    const Vector3 found = ToVector(nearest);
    // The search covers a box whose corners lie further off than maxDistance: for 1, up to about
    // 1.73. This check narrows it to a sphere.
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
    q->findNearestPoly(sp, kPathSearchExtents, &impl_->filter, &startRef, sNear);
    q->findNearestPoly(ep, kPathSearchExtents, &impl_->filter, &endRef, eNear);
    // A start or end too far from the mesh gives a path without corners.
    if (!startRef || !endRef) return path;

    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int polyCount = 0;
    const dtStatus status =
        q->findPath(startRef, endRef, sNear, eNear, &impl_->filter, polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return path;
    float target[3];
    rcVcopy(target, eNear);
    // When the end cannot be reached, Detour returns the way to the polygon it found nearest to
    // it, so the last polygon tells the two cases apart.
    const bool complete = polys[polyCount - 1] == endRef;
    // Moves the target onto the last polygon reached, at its point nearest to the wanted end, so
    // the corners do not lead off the route.
    if (!complete) q->closestPointOnPoly(polys[polyCount - 1], eNear, target, nullptr);

    std::vector<float> straight(static_cast<size_t>(kMaxPathPolys) * 3);
    int cornerCount = 0;
    // Pulls the polygon corridor tight into corners; the first is the snapped start and the last
    // is the target.
    q->findStraightPath(sNear, target, polys.data(), polyCount, straight.data(), nullptr, nullptr,
                        &cornerCount, kMaxPathPolys);
    path.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        path.corners.push_back(ToVector(&straight[static_cast<size_t>(i) * 3]));
    path.status = complete ? NavPathStatus::Complete : NavPathStatus::Partial;
    return path;
}

// Returns true when the way is blocked. The hit may be null if only that answer is wanted.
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
    q->raycast(startRef, sNear, ep, &impl_->filter, &t, normal, visited.data(), &visitedCount,
               static_cast<int>(visited.size()));
    const Vector3 from = ToVector(sNear);
    // Detour sets t to FLT_MAX when the ray reaches the end without meeting a border; otherwise t
    // is the fraction of the way covered.
    if (t == FLT_MAX || t >= 1.0f) {
        local.position = end;
        local.position.y = from.y;
        local.hit = false;
    } else {
        // Measured from the snapped start, as the ray was: from x 0 to 8 with t at 0.25, the hit
        // is at x 2.
        local.position = Vector3::LerpUnclamped(from, end, t);
        local.normal = ToVector(normal);
        local.hit = true;
    }
    // Heights along the ray are not tracked: report the start height.
    local.position.y = from.y;
    // Both points have the start's height here, so this is the distance along the ground plane.
    local.distance = Vector3::Distance(from, local.position);
    if (hit) *hit = local;
    return local.hit;
}

int NavMesh::PolygonCount() const {
    const dtNavMesh* m = impl_->mesh;
    int count = 0;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        // Slots without a tile have no header and are passed over.
        if (tile && tile->header) count += tile->header->polyCount;
    }
    return count;
}

// Replaces the contents of out with three points per triangle, taken from the detail mesh, which
// follows the ground's height more closely than the flat polygons.
void NavMesh::CollectTriangles(std::vector<Vector3>* out) const {
    out->clear();
    const dtNavMesh* m = impl_->mesh;
    for (int ti = 0; ti < m->getMaxTiles(); ++ti) {
        const dtMeshTile* tile = m->getTile(ti);
        if (!tile || !tile->header) continue;
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& poly = tile->polys[pi];
            // Such a polygon is a link between two points and has no surface to collect.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& detail = tile->detailMeshes[pi];
            for (int j = 0; j < detail.triCount; ++j) {
                // Each detail triangle takes four bytes: three vertex indices and one of edge
                // flags.
                const unsigned char* t =
                    &tile->detailTris[(size_t{detail.triBase} + static_cast<size_t>(j)) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below the polygon's vertex count mean its own corners; higher ones
                    // count on into the detail vertices. In a polygon of 5 corners, index 6 is the
                    // detail vertex at vertBase + 1.
                    const float* v =
                        t[k] < poly.vertCount
                            ? &tile->verts[size_t{poly.verts[t[k]]} * 3]
                            : &tile->detailVerts[(size_t{detail.vertBase} + t[k] - poly.vertCount) * 3];
                    out->push_back(ToVector(v));
                }
            }
        }
    }
}

}  // namespace engine
