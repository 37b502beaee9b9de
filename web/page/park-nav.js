// The game's navigation in the browser: Recast and Detour from npm's
// @recast-navigation/wasm, which runs as its own wasm module. The game's
// web backend (src/platform/web/WebNavMesh.cpp, WebNavCrowd.cpp) calls the
// functions below with addresses in the game's memory; every object made
// here is kept under the address of its owner on the game's side.
"use strict";
globalThis.parkNav = (() => {
  let R = null;          // the navigation module
  let rc = null;         // Recast's functions
  const meshes = new Map();
  const crowds = new Map();
  const WALK_FLAG = 1;
  const NULL_AREA = 0;
  const WALKABLE_AREA = 63;
  const failed = (status) => (status & 0x80000000) !== 0;
  const vec = (heap, p) => [heap[p >> 2], heap[(p >> 2) + 1], heap[(p >> 2) + 2]];
  const put = (heap, p, values) => { heap.set(values, p >> 2); };

  function fail(message) {
    api.lastError = message;
    return 0;
  }

  // Snaps a point to the mesh: [ref, [x, y, z]] or [0, null].
  function nearestOn(mesh, point, extents) {
    const ref = new R.UnsignedIntRef();
    const pt = new R.Vec3();
    const over = new R.BoolRef();
    const status = mesh.query.findNearestPoly(point, extents, mesh.filter, ref, pt, over);
    const found = failed(status) ? 0 : ref.value;
    const out = found ? [pt.x, pt.y, pt.z] : null;
    R.destroy(ref); R.destroy(pt); R.destroy(over);
    return [found, out];
  }

  // A polygon path from ref/pos to endRef/endPos: {polys, count, complete, end}.
  function polyPath(mesh, startRef, startPos, endRef, endPos, maxPolys) {
    const polys = new R.UnsignedIntArray();
    polys.resize(maxPolys);
    const status = mesh.query.findPath(startRef, endRef, startPos, endPos, mesh.filter, polys, maxPolys);
    const count = polys.size;
    if (failed(status) || count === 0) { polys.free(); R.destroy(polys); return null; }
    const last = polys.get(count - 1);
    let end = endPos;
    if (last !== endRef) {
      const closest = new R.Vec3();
      const over = new R.BoolRef();
      mesh.query.closestPointOnPoly(last, endPos, closest, over);
      end = [closest.x, closest.y, closest.z];
      R.destroy(closest); R.destroy(over);
    }
    return { polys, count, complete: last === endRef, end };
  }

  const api = {
    lastError: "",
    // Called by the page once the module has loaded.
    init(module) { R = module; rc = new R.Recast(); },
    ready() { return R !== null; },

    build(key, f32, i32, vertsPtr, vertCount, trisPtr, triCount, cfgPtr, obstPtr, obstCount, boundsPtr) {
      if (!R) return fail("the navigation module is not loaded");
      const c = f32.subarray(cfgPtr >> 2, (cfgPtr >> 2) + 26);
      const [cs, ch, slope, walkHeight, walkClimb, walkRadius, maxEdgeLen, maxError, minArea, mergeArea,
             nvp, sampleDist, sampleMaxError] = c;
      const bmin = [c[13], c[14], c[15]], bmax = [c[16], c[17], c[18]];
      const width = c[19], height = c[20], partition = c[21];
      const agentHeight = c[22], agentRadius = c[23], agentClimb = c[24], queryNodes = c[25];
      const ctx = new R.rcContext();
      const verts = new R.FloatArray();
      verts.copy(Array.from(f32.subarray(vertsPtr >> 2, (vertsPtr >> 2) + vertCount * 3)), vertCount * 3);
      const tris = new R.IntArray();
      tris.copy(Array.from(i32.subarray(trisPtr >> 2, (trisPtr >> 2) + triCount * 3)), triCount * 3);
      const areas = new R.UnsignedCharArray();
      areas.copy(new Array(triCount).fill(0), triCount);
      const hf = rc.allocHeightfield();
      const chf = rc.allocCompactHeightfield();
      const cset = rc.allocContourSet();
      const pmesh = rc.allocPolyMesh();
      const dmesh = rc.allocPolyMeshDetail();
      const cleanUp = () => {
        rc.freeHeightfield(hf); rc.freeCompactHeightfield(chf); rc.freeContourSet(cset);
        rc.freePolyMesh(pmesh); rc.freePolyMeshDetail(dmesh);
        verts.free(); tris.free(); areas.free();
        R.destroy(verts); R.destroy(tris); R.destroy(areas); R.destroy(ctx);
      };
      const stop = (message) => { cleanUp(); return fail(message); };
      if (!rc.createHeightfield(ctx, hf, width, height, bmin, bmax, cs, ch))
        return stop("could not create the height field");
      rc.markWalkableTriangles(ctx, slope, verts, vertCount, tris, triCount, areas);
      if (!rc.rasterizeTriangles(ctx, verts, vertCount, tris, areas, triCount, hf, walkClimb))
        return stop("could not rasterize the ground");
      rc.filterLowHangingWalkableObstacles(ctx, walkClimb, hf);
      rc.filterLedgeSpans(ctx, walkHeight, walkClimb, hf);
      rc.filterWalkableLowHeightSpans(ctx, walkHeight, hf);
      if (!rc.buildCompactHeightfield(ctx, walkHeight, walkClimb, hf, chf))
        return stop("could not build the compact height field");
      const per = 3 + 48;
      for (let i = 0; i < obstCount; ++i) {
        const o = f32.subarray((obstPtr >> 2) + i * per, (obstPtr >> 2) + (i + 1) * per);
        const n = o[0];
        const foot = new R.FloatArray();
        foot.copy(Array.from(o.subarray(3, 3 + n * 3)), n * 3);
        rc.markConvexPolyArea(ctx, foot, n, o[1], o[2], NULL_AREA, chf);
        foot.free(); R.destroy(foot);
      }
      if (!rc.erodeWalkableArea(ctx, walkRadius, chf)) return stop("could not erode the walkable area");
      let regions = false;
      if (partition === 0)
        regions = rc.buildDistanceField(ctx, chf) && rc.buildRegions(ctx, chf, 0, minArea, mergeArea);
      else if (partition === 1)
        regions = rc.buildRegionsMonotone(ctx, chf, 0, minArea, mergeArea);
      else
        regions = rc.buildLayerRegions(ctx, chf, 0, minArea);
      if (!regions) return stop("could not build regions");
      if (!rc.buildContours(ctx, chf, maxError, maxEdgeLen, cset, R.RC_CONTOUR_TESS_WALL_EDGES))
        return stop("could not build contours");
      if (!rc.buildPolyMesh(ctx, cset, nvp, pmesh)) return stop("could not build polygons");
      if (!rc.buildPolyMeshDetail(ctx, pmesh, chf, sampleDist, sampleMaxError, dmesh))
        return stop("could not build the detail mesh");
      const npolys = pmesh.npolys;
      if (npolys === 0)
        return stop("no walkable area is left (ground too small, too steep or fully covered)");
      if (pmesh.nverts >= 0xffff) return stop("too many vertices for one tile");
      for (let i = 0; i < npolys; ++i)
        if (pmesh.get_areas(i) === WALKABLE_AREA) pmesh.set_flags(i, WALK_FLAG);
      const params = new R.dtNavMeshCreateParams();
      const builder = new R.DetourNavMeshBuilder();
      builder.setPolyMeshCreateParams(params, pmesh);
      builder.setPolyMeshDetailCreateParams(params, dmesh);
      params.walkableHeight = agentHeight;
      params.walkableRadius = agentRadius;
      params.walkableClimb = agentClimb;
      params.cs = cs;
      params.ch = ch;
      params.buildBvTree = true;
      const bounds = [0, 1, 2].map((k) => pmesh.get_bmin(k)).concat([0, 1, 2].map((k) => pmesh.get_bmax(k)));
      const created = builder.createNavMeshData(params);
      R.destroy(params); R.destroy(builder);
      cleanUp();
      if (!created.success) return fail("could not create the Detour tile data");
      const nav = new R.NavMesh();
      if (!nav.initSolo(created.navMeshData)) return fail("could not initialise the Detour mesh");
      const query = new R.NavMeshQuery();
      if (failed(query.init(nav, queryNodes))) return fail("could not initialise the mesh query");
      const filter = new R.dtQueryFilter();
      filter.setIncludeFlags(0xffff);
      filter.setExcludeFlags(0);
      meshes.set(key, { nav, query, filter });
      put(f32, boundsPtr, bounds);
      return 1;
    },

    free(key) {
      const m = meshes.get(key);
      if (!m) return;
      m.query.destroy(); m.nav.destroy(); R.destroy(m.filter);
      meshes.delete(key);
    },

    nearest(key, f32, pointPtr, extentsPtr, outPtr) {
      const [ref, pt] = nearestOn(meshes.get(key), vec(f32, pointPtr), vec(f32, extentsPtr));
      if (!ref) return 0;
      put(f32, outPtr, pt);
      return 1;
    },

    path(key, f32, i32, startPtr, endPtr, extentsPtr, cornersPtr, maxCorners, statusPtr) {
      const m = meshes.get(key);
      const ext = vec(f32, extentsPtr);
      const [sRef, sNear] = nearestOn(m, vec(f32, startPtr), ext);
      const [eRef, eNear] = nearestOn(m, vec(f32, endPtr), ext);
      i32[statusPtr >> 2] = 0;
      if (!sRef || !eRef) return 0;
      const p = polyPath(m, sRef, sNear, eRef, eNear, 1024);
      if (!p) return 0;
      const straight = new R.FloatArray();
      straight.resize(maxCorners * 3);
      const flags = new R.UnsignedCharArray();
      flags.resize(maxCorners);
      const refs = new R.UnsignedIntArray();
      refs.resize(maxCorners);
      const countRef = new R.IntRef();
      m.query.findStraightPath(sNear, p.end, p.polys, straight, flags, refs, countRef, maxCorners, 0);
      const count = countRef.value;
      const out = new Array(count * 3);
      for (let i = 0; i < count * 3; ++i) out[i] = straight.get(i);
      put(f32, cornersPtr, out);
      i32[statusPtr >> 2] = p.complete ? 1 : 2;
      for (const a of [straight, flags, refs, p.polys]) { a.free(); R.destroy(a); }
      R.destroy(countRef);
      return count;
    },

    raycast(key, f32, startPtr, endPtr, extentsPtr, outPtr) {
      const m = meshes.get(key);
      const [ref, from] = nearestOn(m, vec(f32, startPtr), vec(f32, extentsPtr));
      if (!ref) return 0;
      const hit = new R.dtRaycastHit();
      m.query.raycast(ref, from, vec(f32, endPtr), m.filter, 0, hit, 0);
      const t = hit.t > 1e30 ? 2 : hit.t;
      put(f32, outPtr, [from[0], from[1], from[2], t, hit.get_hitNormal(0), hit.get_hitNormal(1),
                        hit.get_hitNormal(2)]);
      R.destroy(hit);
      return 1;
    },

    polygonCount(key) {
      const tile = meshes.get(key).nav.getTile(0);
      return tile && tile.header ? tile.header.polyCount : 0;
    },

    crowdCreate(key, meshKey, maxAgents, maxRadius) {
      const mesh = meshes.get(meshKey);
      const crowd = new R.dtCrowd();
      if (!crowd.init(maxAgents, maxRadius, mesh.nav.getNavMesh())) return 0;
      // Avoidance quality 0, used by every agent: a medium setting that keeps
      // thousands of agents affordable.
      const avoid = crowd.getObstacleAvoidanceParams(0);
      avoid.velBias = 0.5;
      avoid.adaptiveDivs = 5;
      avoid.adaptiveRings = 2;
      avoid.adaptiveDepth = 1;
      crowd.setObstacleAvoidanceParams(0, avoid);
      // Who goes first (set 1) holds to the velocity it wants twice as much.
      avoid.weightDesVel *= 2;
      crowd.setObstacleAvoidanceParams(1, avoid);
      crowds.set(key, { crowd, mesh, params: new R.dtCrowdAgentParams() });
      return 1;
    },

    crowdFree(key) {
      const c = crowds.get(key);
      if (!c) return;
      R.destroy(c.params); R.destroy(c.crowd);
      crowds.delete(key);
    },

    crowdNearest(key, x, y, z, ex, ey, ez, f32, outPtr) {
      const [ref, pt] = nearestOn(crowds.get(key).mesh, [x, y, z], [ex, ey, ez]);
      if (!ref) return 0;
      put(f32, outPtr, pt);
      return ref | 0;
    },

    crowdAdd(key, x, y, z, radius, height) {
      const c = crowds.get(key);
      const p = c.params;
      p.radius = radius; p.height = height; p.maxAcceleration = 0; p.maxSpeed = 0;
      p.collisionQueryRange = 1; p.pathOptimizationRange = 1; p.separationWeight = 0;
      p.updateFlags = 0; p.obstacleAvoidanceType = 0; p.queryFilterType = 0;
      const id = c.crowd.addAgent([x, y, z], p);
      if (id < 0) return -1;
      if (c.crowd.getAgent(id).state !== 1) { c.crowd.removeAgent(id); return -1; }
      return id;
    },

    crowdRemove(key, id) { crowds.get(key).crowd.removeAgent(id); },

    crowdParams(key, id, radius, height, accel, speed, queryRange, optimizeRange, separation, flags, avoidType) {
      const c = crowds.get(key);
      const p = c.params;
      p.radius = radius; p.height = height; p.maxAcceleration = accel; p.maxSpeed = speed;
      p.collisionQueryRange = queryRange; p.pathOptimizationRange = optimizeRange;
      p.separationWeight = separation; p.updateFlags = flags;
      p.obstacleAvoidanceType = avoidType; p.queryFilterType = 0;
      c.crowd.updateAgentParameters(id, p);
    },

    // Plans the path to ref/pos from where the agent stands: 0 none,
    // 1 complete, 2 ending short (the agent then walks to the closest point).
    crowdMove(key, id, ref, x, y, z) {
      const c = crowds.get(key);
      const agent = c.crowd.getAgent(id);
      if (agent.state !== 1) { c.crowd.resetMoveTarget(id); return 0; }
      const pos = [agent.get_npos(0), agent.get_npos(1), agent.get_npos(2)];
      const [startRef, start] = nearestOn(c.mesh, pos, [1, 2, 1]);
      const p = startRef ? polyPath(c.mesh, startRef, start, ref, [x, y, z], 256) : null;
      if (!p) { c.crowd.resetMoveTarget(id); return 0; }
      const endRef = p.polys.get(p.count - 1);
      p.polys.free(); R.destroy(p.polys);
      c.crowd.requestMoveTarget(id, p.complete ? ref : endRef, p.end);
      return p.complete ? 1 : 2;
    },

    crowdReset(key, id) { crowds.get(key).crowd.resetMoveTarget(id); },

    crowdWarp(key, id, ref, x, y, z) {
      const crowd = crowds.get(key).crowd;
      crowd.resetMoveTarget(id);
      const a = crowd.getEditableAgent(id);
      a.corridor.reset(ref, [x, y, z]);
      a.boundary.reset();
      for (let k = 0; k < 3; ++k) {
        a.set_npos(k, [x, y, z][k]);
        a.set_vel(k, 0); a.set_dvel(k, 0); a.set_nvel(k, 0);
      }
      a.nneis = 0; a.ncorners = 0; a.topologyOptTime = 0; a.targetReplanTime = 0; a.state = 1;
    },

    // A carried agent (one the crowd does not move): where it stands and how
    // fast it goes; ref 0 keeps its corridor as it is.
    crowdCarry(key, id, ref, x, y, z, vx, vz) {
      const a = crowds.get(key).crowd.getEditableAgent(id);
      if (ref) a.corridor.reset(ref, [x, y, z]);
      const at = [x, y, z], v = [vx, 0, vz];
      for (let k = 0; k < 3; ++k) {
        a.set_npos(k, at[k]);
        a.set_vel(k, v[k]); a.set_dvel(k, v[k]); a.set_nvel(k, v[k]);
      }
      a.state = 1;
    },

    // One agent's state, written straight into the game's memory (14
    // floats, see WebNavCrowd.cpp): this runs for every agent every frame.
    crowdRead(key, id, f32, outPtr) {
      const a = crowds.get(key).crowd.getAgent(id);
      const o = outPtr >> 2;
      const n = a.ncorners;
      let px = a.get_npos(0), py = a.get_npos(1), pz = a.get_npos(2), length = 0;
      f32[o] = px; f32[o + 1] = py; f32[o + 2] = pz;
      for (let k = 0; k < 3; ++k) { f32[o + 3 + k] = a.get_vel(k); f32[o + 6 + k] = a.get_nvel(k); }
      f32[o + 9] = a.state; f32[o + 10] = a.targetState; f32[o + 11] = n;
      for (let i = 0; i < n; ++i) {
        const cx = a.get_cornerVerts(i * 3), cy = a.get_cornerVerts(i * 3 + 1), cz = a.get_cornerVerts(i * 3 + 2);
        length += Math.hypot(cx - px, cy - py, cz - pz);
        px = cx; py = cy; pz = cz;
      }
      f32[o + 12] = n > 0 && (a.get_cornerFlags(n - 1) & 2) ? 1 : 0;  // the last corner is the path's end
      f32[o + 13] = length;
    },

    crowdUpdate(key, dt, i32, idsPtr, count, f32, outPtr) {
      crowds.get(key).crowd.update(dt, null);
      for (let i = 0; i < count; ++i) api.crowdRead(key, i32[(idsPtr >> 2) + i], f32, outPtr + i * 56);
    },
  };
  return api;
})();
