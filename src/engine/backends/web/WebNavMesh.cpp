// The browser's navigation mesh. Recast and Detour run in their own wasm
// module (npm's @recast-navigation/wasm, loaded by the page before the
// game), reached through the page's parkNav shim (web/page/park-nav.js):
// this file prepares the same build input as the desktop build (upward
// ground triangles, the voxel settings, the obstacles' footprints) and
// passes arrays by address in our memory. Objects on the other side are
// keyed by the address of their owner here.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "nav/NavBuildInput.h"
#include "nav/NavMesh.h"

namespace engine {
namespace {

// How far around a path's start and end the mesh is searched, world units
// (as on the desktop).
constexpr float kPathSearchExtents[3] = {2.0f, 4.0f, 2.0f};
constexpr int kMaxPathCorners = 1024;
// Floats per obstacle handed over: vertex count, yMin, yMax, the footprint.
constexpr int kObstacleFloats = 3 + 3 * NavObstacle::kFootprintMaxVerts;

// clang-format off
EM_JS(int, JsNavBuild, (const void* key, const float* verts, int vertCount, const int* tris, int triCount,
                        const float* config, const float* obstacles, int obstacleCount, float* bounds), {
    return parkNav.build(key, HEAPF32, HEAP32, verts, vertCount, tris, triCount, config, obstacles,
                         obstacleCount, bounds);
});
EM_JS(char*, JsNavLastError, (), {
    const text = parkNav.lastError || "unknown error";
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
});
EM_JS(void, JsNavFree, (const void* key), { parkNav.free(key); });
EM_JS(int, JsNavNearest, (const void* key, const float* point, const float* extents, float* out), {
    return parkNav.nearest(key, HEAPF32, point, extents, out);
});
EM_JS(int, JsNavPath, (const void* key, const float* start, const float* end, const float* extents,
                       float* corners, int maxCorners, int* status), {
    return parkNav.path(key, HEAPF32, HEAP32, start, end, extents, corners, maxCorners, status);
});
EM_JS(int, JsNavRaycast, (const void* key, const float* start, const float* end, const float* extents,
                          float* out), {
    return parkNav.raycast(key, HEAPF32, start, end, extents, out);
});
EM_JS(int, JsNavPolygonCount, (const void* key), { return parkNav.polygonCount(key); });
// clang-format on

Vector3 ToVector(const float* v) {
    return {v[0], v[1], v[2]};
}

}  // namespace

struct NavMesh::Impl {
    ~Impl() { JsNavFree(this); }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

dtNavMesh* NavMesh::Detour() const {
    return nullptr;  // Detour's objects live in the other module
}

Result<std::unique_ptr<NavMesh>> NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& s) {
    auto fail = [](std::string message) {
        return Result<std::unique_ptr<NavMesh>>::Fail(std::move(message));
    };
    Result<NavBuildInput> input = NavBuildInput::Prepare(geometry, s);
    if (!input) return fail(input.Error());
    const std::vector<float>& verts = input->vertices;
    const std::vector<int>& tris = input->triangles;
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < verts.size(); ++i) {
        bmin[i % 3] = std::min(bmin[i % 3], verts[i]);
        bmax[i % 3] = std::max(bmax[i % 3], verts[i]);
    }
    // The voxel settings, derived as the desktop build derives them.
    const float cs = s.cellSize, ch = s.cellHeight;
    bmax[1] += s.agentHeight + 1.0f;
    bmin[1] -= 10.0f * ch - 0.01f * ch;
    const int width = static_cast<int>((bmax[0] - bmin[0]) / cs + 0.5f);
    const int height = static_cast<int>((bmax[2] - bmin[2]) / cs + 0.5f);
    if (width <= 0 || height <= 0) return fail("navigation mesh: the ground has no extent");
    if (static_cast<long long>(width) * height > 16LL * 1024 * 1024)
        return fail("navigation mesh: the ground is too large for the cell size (" + std::to_string(width) +
                    " x " + std::to_string(height) + " cells)");
    const float config[] = {
        cs,
        ch,
        s.agentMaxSlope,
        std::ceil(s.agentHeight / ch),
        std::floor(s.agentMaxClimb / ch),
        std::ceil(s.agentRadius / cs - 1e-4f),
        std::floor(s.edgeMaxLength / cs),
        s.edgeMaxError,
        static_cast<float>(s.regionMinSize * s.regionMinSize),
        static_cast<float>(s.regionMergeSize * s.regionMergeSize),
        static_cast<float>(s.maxVertsPerPoly),
        cs * std::max(s.detailSampleDistance, 1.0f),
        ch * s.detailSampleMaxError,
        bmin[0],
        bmin[1],
        bmin[2],
        bmax[0],
        bmax[1],
        bmax[2],
        static_cast<float>(width),
        static_cast<float>(height),
        static_cast<float>(static_cast<int>(s.partition)),
        s.agentHeight,
        s.agentRadius,
        s.agentMaxClimb,
        static_cast<float>(std::max(64, s.queryMaxNodes)),
    };
    // Obstacles are carved before erosion so that their edges, too, keep
    // agents one radius away, grown and reaching down as on the desktop
    // (nav/NavMesh.cpp).
    std::vector<float> obstacles;
    obstacles.reserve(geometry.obstacles.size() * kObstacleFloats);
    std::array<float, 3 * NavObstacle::kFootprintMaxVerts> footprint{};
    int obstacleCount = 0;
    for (const NavObstacle& o : geometry.obstacles) {
        float yMin = 0.0f, yMax = 0.0f;
        const int n = o.Footprint(s.ObstacleMargin(), footprint, &yMin, &yMax);
        if (n < 3) continue;  // a degenerate box covers no ground
        obstacles.push_back(static_cast<float>(n));
        obstacles.push_back(yMin - s.agentHeight);
        obstacles.push_back(yMax);
        obstacles.insert(obstacles.end(), footprint.begin(), footprint.end());
        ++obstacleCount;
    }

    std::unique_ptr<NavMesh> mesh(new NavMesh());
    float bounds[6] = {};
    if (!JsNavBuild(mesh->impl_.get(), verts.data(), input->VertexCount(), tris.data(),
                    input->TriangleCount(), config, obstacles.data(), obstacleCount, bounds)) {
        char* text = JsNavLastError();
        std::string message = text;
        free(text);
        return fail("navigation mesh: " + message);
    }
    mesh->settings_ = s;
    mesh->boundsMin_ = ToVector(bounds);
    mesh->boundsMax_ = ToVector(bounds + 3);
    return mesh;
}

bool NavMesh::SamplePosition(Vector3 point, float maxDistance, Vector3* out) const {
    if (!(maxDistance >= 0.0f)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    const float p[3] = {point.x, point.y, point.z};
    float nearest[3];
    if (!JsNavNearest(impl_.get(), p, extents, nearest)) return false;
    const Vector3 found = ToVector(nearest);
    if (Vector3::Distance(found, point) > maxDistance) return false;
    if (out) *out = found;
    return true;
}

NavPath NavMesh::FindPath(Vector3 start, Vector3 end) const {
    NavPath path;
    const float sp[3] = {start.x, start.y, start.z};
    const float ep[3] = {end.x, end.y, end.z};
    std::vector<float> corners(static_cast<size_t>(kMaxPathCorners) * 3);
    int status = 0;  // 1 complete, 2 partial
    const int count =
        JsNavPath(impl_.get(), sp, ep, kPathSearchExtents, corners.data(), kMaxPathCorners, &status);
    if (count <= 0 || status == 0) return path;
    path.corners.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) path.corners.push_back(ToVector(&corners[static_cast<size_t>(i) * 3]));
    path.status = status == 1 ? NavPathStatus::Complete : NavPathStatus::Partial;
    return path;
}

bool NavMesh::Raycast(Vector3 start, Vector3 end, NavRaycastHit* hit) const {
    const float sp[3] = {start.x, start.y, start.z};
    const float ep[3] = {end.x, end.y, end.z};
    // out: from (3), t, normal (3); 0 when the start is off the mesh.
    float out[7] = {};
    NavRaycastHit local;
    if (!JsNavRaycast(impl_.get(), sp, ep, kPathSearchExtents, out)) {
        // Off the mesh: blocked where it stands.
        local.position = start;
        local.hit = true;
        if (hit) *hit = local;
        return true;
    }
    const Vector3 from = ToVector(out);
    const float t = out[3];
    if (t >= 1.0f) {
        local.position = end;
        local.hit = false;
    } else {
        local.position = Vector3::LerpUnclamped(from, end, t);
        local.normal = ToVector(out + 4);
        local.hit = true;
    }
    // Heights along the ray are not tracked: report the start height.
    local.position.y = from.y;
    local.distance = Vector3::Distance(from, local.position);
    if (hit) *hit = local;
    return local.hit;
}

// The browser's navigation module builds one tile: every change builds a
// new mesh.
bool NavMesh::Recut(const NavGeometry&) {
    return false;
}
int NavMesh::TilesRecut() const {
    return 0;
}
int NavMesh::TileCount() const {
    return 1;
}

int NavMesh::PolygonCount() const {
    return JsNavPolygonCount(impl_.get());
}

void NavMesh::CollectTriangles(std::vector<Vector3>* out) const {
    // The debug view of the walkable surface is a desktop tool.
    out->clear();
}

}  // namespace engine
