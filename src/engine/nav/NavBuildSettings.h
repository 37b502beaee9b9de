#pragma once
// Parameters of a navigation-mesh build. Lengths are world units, angles
// degrees. The defaults suit a park of about 100 x 100 units walked by
// people about 0.5 units wide and 1.8 tall.

namespace engine {

enum class NavPartition : unsigned char {
    // Best polygons, slowest; the default for a park built once at load.
    Watershed,
    // Fastest, but long thin polygons in open areas.
    Monotone,
    // In between; good for many small obstacles.
    Layers,
};

struct NavBuildSettings {
    // Voxel size on the ground plane. Walls are eroded by whole cells, so a
    // cell a little wider than the agent radius keeps agents that much
    // further from walls; 0.3 builds a 100 x 100 park in about 40 ms where
    // 0.25 takes about 60 ms.
    float cellSize = 0.3f;
    // Voxel size in height.
    float cellHeight = 0.1f;
    // The widest agent that walks this mesh; walls and obstacles are eroded
    // by this much, so agents' centres keep this far from them.
    float agentRadius = 0.25f;
    // Clearance needed under overhangs.
    float agentHeight = 1.8f;
    // Steps an agent can walk up.
    float agentMaxClimb = 0.4f;
    // Steepest walkable ground, degrees from horizontal.
    float agentMaxSlope = 45.0f;
    // Isolated islands smaller than this square (side in cells) are dropped.
    int regionMinSize = 8;
    // Regions smaller than this square (side in cells) merge into neighbours.
    int regionMergeSize = 20;
    // Longest polygon edge along the border, world units (0: no limit).
    float edgeMaxLength = 12.0f;
    // How far a simplified border may stray from the voxel outline, in cells.
    float edgeMaxError = 1.3f;
    // Detail mesh sampling distance in cells (at least 1; large values mean
    // little height detail and a faster build, fine for flat ground) and the
    // largest height error it allows, in cell heights.
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;
    // Vertices per polygon, 3..6.
    int maxVertsPerPoly = 6;
    NavPartition partition = NavPartition::Watershed;
    // The mesh is cut into square tiles of this many cells (at least 8), so
    // that a change (a wall taken down) re-cuts only the tiles round it. At
    // 0.3 units a cell, 24 cells make tiles of 7.2 units: a wall's change
    // costs a handful of small tiles.
    int tileSize = 24;
    // Size of the search node pool of the mesh's own queries.
    int queryMaxNodes = 2048;

    // How much obstacle footprints grow before they are cut out: by the
    // borders' largest simplification error (simplified borders round a hole
    // are chords that cut into it by up to that much), and by at least three
    // quarters of a cell, so that a gate or a post thinner than a cell marks
    // the cells it stands on. World units.
    float ObstacleMargin() const { return (edgeMaxError > 0.75f ? edgeMaxError : 0.75f) * cellSize; }
};

}  // namespace engine
