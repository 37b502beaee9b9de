#pragma once
// Procedural low-poly meshes built from a shape description, cached so that
// every object with the same description shares one set of GPU buffers (and
// so can be drawn instanced). Needs a current GL context.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Mesh.h"
#include "platform/render/DrawList.h"

namespace engine {

// Sizes follow the mesh asset: Box: size; Plane: size.x by size.z (normal up);
// Cylinder/Cone/Disc: radius size.x / 2, height size.y (a disc of height 0 is
// a flat disc facing up); Sphere: diameter size.x; Capsule: radius size.x / 2,
// total height size.y; Torus: ring radius size.x / 2, tube radius size.y,
// lying in the ground plane. Every shape is centred on the origin.
struct MeshDesc {
    MeshShape shape = MeshShape::Box;
    Vector3 size{1, 1, 1};
    int segments = 12;
    bool operator==(const MeshDesc&) const = default;
};

// Triangles on the CPU: interleaved position (3 floats) and normal (3 floats).
struct MeshData {
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    float boundingRadius = 0.0f;    // about the origin, world units before scaling
    float horizontalRadius = 0.0f;  // the same in the ground plane (blob shadow size)
    Vector3 halfExtents{0, 0, 0};   // of the box about the origin that holds every vertex
    size_t VertexCount() const { return vertices.size() / 6; }
};

class MeshLibrary {
public:
    MeshLibrary() = default;
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    static MeshData Build(const MeshDesc& desc);

    // The cached mesh for a description, built and uploaded on first use.
    MeshHandle Get(const MeshDesc& desc);
    size_t Count() const { return meshes_.size() - 1; }

    struct GpuMesh {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        int32_t indexCount = 0;
        float boundingRadius = 0.0f;
        float horizontalRadius = 0.0f;
        Vector3 halfExtents{0, 0, 0};
    };
    const GpuMesh& At(MeshHandle handle) const { return meshes_[handle]; }
    bool Valid(MeshHandle handle) const { return handle != kNoMesh && handle < meshes_.size(); }

private:
    struct DescHash {
        size_t operator()(const MeshDesc& d) const;
    };
    std::unordered_map<MeshDesc, MeshHandle, DescHash> cache_;
    std::vector<GpuMesh> meshes_{GpuMesh{}};  // slot 0 is kNoMesh
};

}  // namespace engine
