#pragma once
// Procedural low-poly meshes built from a shape description. A mesh is a
// geometry and the scale that sizes it: every box is the unit box stretched,
// every cylinder of a segment count the unit cylinder of that count, and so
// on (capsules and tori by their proportions), so objects that differ only
// in size share a geometry and are drawn in one instanced draw. Every
// geometry lives in one vertex and one index buffer, uploaded on the first
// draw after a new one is made (Upload); making a mesh needs no GL call.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/graphics/Mesh.h"
#include "render/DrawList.h"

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

    // The mesh for a description, made on first use.
    MeshHandle Get(const MeshDesc& desc);
    // Tells this library from every other made in the process (never 0):
    // what a handle kept outside it is checked against.
    uint64_t Serial() const { return serial_; }
    size_t Count() const { return meshes_.size() - 1; }

    struct GpuMesh {
        uint32_t geometry = 0;          // index into the geometries
        Vector3 scale{1, 1, 1};         // the geometry's units to this mesh's size
        float boundingRadius = 0.0f;    // of the mesh at its size (MeshData)
        float horizontalRadius = 0.0f;  // likewise
        Vector3 halfExtents{0, 0, 0};   // likewise
    };
    const GpuMesh& At(MeshHandle handle) const { return meshes_[handle.Value()]; }
    bool Valid(MeshHandle handle) const { return handle != kNoMesh && handle.Value() < meshes_.size(); }

    // A range of the shared index buffer (32-bit indices into the shared
    // vertex buffer of interleaved position and normal).
    struct Geometry {
        uint32_t firstIndex = 0;
        int32_t indexCount = 0;
    };
    size_t GeometryCount() const { return geometries_.size(); }
    const Geometry& GeometryAt(uint32_t index) const { return geometries_[index]; }
    // Brings the shared buffers up to date (needs the GL context) and binds
    // the vertex array that reads them: positions at attribute 0, normals at 1.
    void Upload();

private:
    struct DescHash {
        size_t operator()(const MeshDesc& d) const;
    };
    uint32_t GeometryFor(const MeshDesc& unit);
    std::unordered_map<MeshDesc, MeshHandle, DescHash> cache_;
    std::vector<GpuMesh> meshes_{GpuMesh{}};  // slot 0 is kNoMesh
    std::unordered_map<MeshDesc, uint32_t, DescHash> geometryCache_;
    std::vector<Geometry> geometries_;
    std::vector<float> vertices_;    // every geometry's, interleaved position and normal
    std::vector<uint32_t> indices_;  // every geometry's, into vertices_
    bool uploaded_ = true;           // the GL buffers hold vertices_ and indices_
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
    uint64_t serial_ = NextSerial();
    static uint64_t NextSerial();
};

}  // namespace engine
