#pragma once
// A procedural low-poly mesh, described by its shape and sizes. The renderer
// builds (and caches) the triangles from this description.
#include <cstdint>

#include "engine/runtime/Asset.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class MeshShape { Box, Cylinder, Cone, Sphere, Capsule, Torus, Disc, Plane };

class Mesh final : public Asset {
public:
    static constexpr const char* kAssetKind = "mesh";
    const char* AssetKind() const override { return kAssetKind; }
    MeshShape shape = MeshShape::Box;
    // Box: size; Plane: size.x by size.z; Cylinder/Cone/Disc: an ellipse size.x wide and size.z
    // deep (a circle when they are equal), height = size.y; Sphere: diameter = size.x; Capsule:
    // radius = size.x / 2, height = size.y; Torus: a ring size.x wide and size.z deep through the
    // tube's centre, tube radius = size.y.
    Vector3 size{1, 1, 1};
    int segments = 12;

    // The renderer's own, not scene data: the mesh it last drew this with,
    // in which of its mesh libraries, and the description it was made from
    // (a changed description is looked up again).
    struct DrawnAs {
        uint64_t library = 0;
        uint32_t handle = 0;
        MeshShape shape = MeshShape::Box;
        Vector3 size;
        int segments = 0;
    };
    mutable DrawnAs drawnAs;
};

}  // namespace engine
