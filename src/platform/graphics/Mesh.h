#pragma once
// A procedural low-poly mesh, described by its shape and sizes. The renderer
// builds (and caches) the triangles from this description.
#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace engine {

enum class MeshShape { Box, Cylinder, Cone, Sphere, Capsule, Torus, Disc, Plane };

class Mesh final : public Asset {
public:
    static constexpr const char* kAssetKind = "mesh";
    const char* AssetKind() const override { return kAssetKind; }
    MeshShape shape = MeshShape::Box;
    // Box: size; Plane: size.x by size.z; Cylinder/Cone/Disc: radius = size.x / 2, height = size.y;
    // Sphere: diameter = size.x; Capsule: radius = size.x / 2, height = size.y; Torus: radius = size.x / 2,
    // tube radius = size.y.
    Vector3 size{1, 1, 1};
    int segments = 12;
};

}  // namespace engine
