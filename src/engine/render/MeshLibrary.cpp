#include "render/MeshLibrary.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {
namespace {

class MeshBuilder {
public:
    explicit MeshBuilder(MeshData& data) : data_(data) {}

    uint16_t Vertex(Vector3 p, Vector3 n) {
        n = n.Normalized();
        data_.vertices.insert(data_.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        data_.boundingRadius = std::max(data_.boundingRadius, p.Magnitude());
        data_.horizontalRadius = std::max(data_.horizontalRadius, std::sqrt(p.x * p.x + p.z * p.z));
        Vector3& h = data_.halfExtents;
        h = {std::max(h.x, std::fabs(p.x)), std::max(h.y, std::fabs(p.y)), std::max(h.z, std::fabs(p.z))};
        return static_cast<uint16_t>(data_.VertexCount() - 1);
    }
    // Winds the triangle so that its face normal agrees with its vertex
    // normals: every shape then shows the same side to the camera.
    void Triangle(uint16_t a, uint16_t b, uint16_t c) {
        Vector3 pa = Pos(a), pb = Pos(b), pc = Pos(c);
        Vector3 face = Vector3::Cross(pb - pa, pc - pa);
        Vector3 n = Nrm(a) + Nrm(b) + Nrm(c);
        if (Vector3::Dot(face, n) < 0.0f) std::swap(b, c);
        data_.indices.insert(data_.indices.end(), {a, b, c});
    }
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat quad with one normal for its four corners.
    void FlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
        Quad(Vertex(a, n), Vertex(b, n), Vertex(c, n), Vertex(d, n));
    }
    // A flat disc (an ellipse of half widths rx along X and rz along Z)
    // facing n at height y (a cylinder's cap).
    void Cap(float rx, float rz, float y, Vector3 n, int segments) {
        uint16_t centre = Vertex({0, y, 0}, n);
        for (int i = 0; i <= segments; ++i) {
            float a = 2.0f * Mathf::kPi * static_cast<float>(i) / static_cast<float>(segments);
            uint16_t v = Vertex({rx * Mathf::Cos(a), y, rz * Mathf::Sin(a)}, n);
            if (i > 0) Triangle(centre, static_cast<uint16_t>(v - 1), v);
        }
    }

private:
    Vector3 Pos(uint16_t i) const {
        const size_t at = size_t{i} * 6;
        return {data_.vertices[at], data_.vertices[at + 1], data_.vertices[at + 2]};
    }
    Vector3 Nrm(uint16_t i) const {
        return {data_.vertices[i * 6u + 3], data_.vertices[i * 6u + 4], data_.vertices[i * 6u + 5]};
    }
    MeshData& data_;
};

float Angle(int i, int n) {
    return 2.0f * Mathf::kPi * static_cast<float>(i) / static_cast<float>(n);
}

void BuildBox(MeshBuilder& b, Vector3 s) {
    float x = s.x * 0.5f, y = s.y * 0.5f, z = s.z * 0.5f;
    b.FlatQuad({x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}, {1, 0, 0});
    b.FlatQuad({-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-1, 0, 0});
    b.FlatQuad({-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}, {0, 1, 0});
    b.FlatQuad({-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0});
    b.FlatQuad({-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, {0, 0, 1});
    b.FlatQuad({-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}, {0, 0, -1});
}

// Round shapes are ellipses of half widths rx (X) and rz (Z): a pond of
// 7.4 x 6.4 is drawn 7.4 wide and 6.4 deep. A point of the outline and its
// outward normal at angle a:
Vector3 Rim(float rx, float rz, float a) {
    return {rx * Mathf::Cos(a), 0, rz * Mathf::Sin(a)};
}
Vector3 RimNormal(float rx, float rz, float a) {
    return Vector3{Mathf::Cos(a) / std::max(rx, 1e-6f), 0, Mathf::Sin(a) / std::max(rz, 1e-6f)}.Normalized();
}

void BuildCylinder(MeshBuilder& b, float rx, float rz, float h, int seg) {
    float y = h * 0.5f;
    for (int i = 0; i < seg; ++i) {
        float a0 = Angle(i, seg), a1 = Angle(i + 1, seg);
        Vector3 p0 = Rim(rx, rz, a0), p1 = Rim(rx, rz, a1);
        Vector3 n0 = RimNormal(rx, rz, a0), n1 = RimNormal(rx, rz, a1);
        b.Quad(b.Vertex(p0 + Vector3{0, -y, 0}, n0), b.Vertex(p1 + Vector3{0, -y, 0}, n1),
               b.Vertex(p1 + Vector3{0, y, 0}, n1), b.Vertex(p0 + Vector3{0, y, 0}, n0));
    }
    b.Cap(rx, rz, y, {0, 1, 0}, seg);
    b.Cap(rx, rz, -y, {0, -1, 0}, seg);
}

void BuildCone(MeshBuilder& b, float rx, float rz, float h, int seg) {
    float y = h * 0.5f;
    for (int i = 0; i < seg; ++i) {
        float a0 = Angle(i, seg), a1 = Angle(i + 1, seg), am = (a0 + a1) * 0.5f;
        auto slant = [&](float a) {
            const Vector3 out = RimNormal(rx, rz, a);
            const float r = Rim(rx, rz, a).Magnitude();
            return Vector3{out.x * h, r, out.z * h};
        };
        b.Triangle(b.Vertex(Rim(rx, rz, a0) + Vector3{0, -y, 0}, slant(a0)),
                   b.Vertex(Rim(rx, rz, a1) + Vector3{0, -y, 0}, slant(a1)), b.Vertex({0, y, 0}, slant(am)));
    }
    b.Cap(rx, rz, -y, {0, -1, 0}, seg);
}

// Latitude rows from the top pole to the bottom pole; rows above the equator
// are lifted by `lift`, rows below lowered (a capsule's straight middle).
void BuildRounded(MeshBuilder& b, float r, float lift, int seg, int halfRings) {
    int rings = halfRings * 2;
    std::vector<uint16_t> prev, cur;
    for (int j = 0; j <= rings; ++j) {
        // Two equator rows when there is a straight middle.
        int copies = (lift > 0.0f && j == halfRings) ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            float phi = Mathf::kPi * static_cast<float>(j) / static_cast<float>(rings);
            float offset = (j < halfRings || (j == halfRings && c == 0)) ? lift : -lift;
            cur.clear();
            for (int i = 0; i <= seg; ++i) {
                float a = Angle(i, seg);
                Vector3 n{Mathf::Sin(phi) * Mathf::Cos(a), Mathf::Cos(phi), Mathf::Sin(phi) * Mathf::Sin(a)};
                cur.push_back(b.Vertex(n * r + Vector3{0, offset, 0}, n));
            }
            // At the poles one triangle of each quad has no area; it costs
            // little and keeps the rows uniform.
            if (!prev.empty())
                for (size_t k = 0; k + 1 < cur.size(); ++k) b.Quad(prev[k], prev[k + 1], cur[k + 1], cur[k]);
            std::swap(prev, cur);
        }
    }
}

// A round tube of radius `tube` along an elliptical ring.
void BuildTorus(MeshBuilder& b, float rx, float rz, float tube, int seg) {
    int tubeSeg = std::max(3, seg / 2);
    std::vector<uint16_t> prev, cur;
    for (int i = 0; i <= seg; ++i) {
        float a = Angle(i, seg);
        const Vector3 centre = Rim(rx, rz, a);
        const Vector3 out = RimNormal(rx, rz, a);
        cur.clear();
        for (int j = 0; j <= tubeSeg; ++j) {
            float t = Angle(j, tubeSeg);
            Vector3 n = out * Mathf::Cos(t) + Vector3{0, Mathf::Sin(t), 0};
            cur.push_back(b.Vertex(centre + n * tube, n));
        }
        if (!prev.empty())
            for (size_t j = 0; j + 1 < cur.size(); ++j) b.Quad(prev[j], prev[j + 1], cur[j + 1], cur[j]);
        std::swap(prev, cur);
    }
}

}  // namespace

MeshData MeshLibrary::Build(const MeshDesc& desc) {
    MeshData data;
    MeshBuilder b(data);
    int seg = std::clamp(desc.segments, 3, 64);
    Vector3 s = desc.size;
    switch (desc.shape) {
        case MeshShape::Box:
            BuildBox(b, s);
            break;
        case MeshShape::Plane: {
            float x = s.x * 0.5f, z = s.z * 0.5f;
            b.FlatQuad({-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, {0, 1, 0});
            break;
        }
        case MeshShape::Cylinder:
            BuildCylinder(b, s.x * 0.5f, s.z * 0.5f, s.y, seg);
            break;
        case MeshShape::Cone:
            BuildCone(b, s.x * 0.5f, s.z * 0.5f, s.y, seg);
            break;
        case MeshShape::Disc:
            if (s.y > 0.0f) {
                BuildCylinder(b, s.x * 0.5f, s.z * 0.5f, s.y, seg);
            } else {
                b.Cap(s.x * 0.5f, s.z * 0.5f, 0.0f, {0, 1, 0}, seg);
                b.Cap(s.x * 0.5f, s.z * 0.5f, 0.0f, {0, -1, 0}, seg);
            }
            break;
        case MeshShape::Sphere:
            BuildRounded(b, s.x * 0.5f, 0.0f, seg, std::max(2, seg / 4));
            break;
        case MeshShape::Capsule: {
            float r = s.x * 0.5f;
            BuildRounded(b, r, std::max(0.0f, s.y * 0.5f - r), seg, std::max(2, seg / 4));
            break;
        }
        case MeshShape::Torus:
            BuildTorus(b, s.x * 0.5f, s.z * 0.5f, s.y, seg);
            break;
    }
    return data;
}

size_t MeshLibrary::DescHash::operator()(const MeshDesc& d) const {
    size_t h = std::hash<int>()(static_cast<int>(d.shape)) * 31u + std::hash<int>()(d.segments);
    // + 0.0f folds -0 into 0, which compares equal and so must hash equal.
    for (float f : {d.size.x, d.size.y, d.size.z}) h = h * 1000003u ^ std::hash<float>()(f + 0.0f);
    return h;
}

namespace {

// The geometry a mesh of this description is drawn with (a description of
// the unit shape) and the scale that sizes it. Each unit shape is built by
// the same code as the sized one, with the sizes moved into the scale.
MeshDesc UnitOf(const MeshDesc& desc, Vector3& scale) {
    const Vector3 s = desc.size;
    const int seg = std::clamp(desc.segments, 3, 64);
    scale = {1, 1, 1};
    switch (desc.shape) {
        case MeshShape::Box:
            scale = s;
            return {MeshShape::Box, {1, 1, 1}, 3};  // a box has no segments
        case MeshShape::Plane:
            scale = {s.x, 1, s.z};
            return {MeshShape::Plane, {1, 0, 1}, 3};
        case MeshShape::Cylinder:
            scale = {s.x, s.y, s.z};
            return {MeshShape::Cylinder, {1, 1, 1}, seg};
        case MeshShape::Disc:
            if (s.y > 0.0f) {  // a thick disc is built as a cylinder
                scale = {s.x, s.y, s.z};
                return {MeshShape::Cylinder, {1, 1, 1}, seg};
            }
            scale = {s.x, 1, s.z};
            return {MeshShape::Disc, {1, 0, 1}, seg};
        case MeshShape::Cone:
            scale = {s.x, s.y, s.z};
            return {MeshShape::Cone, {1, 1, 1}, seg};
        case MeshShape::Sphere:
            scale = {s.x, s.x, s.x};
            return {MeshShape::Sphere, {1, 1, 1}, seg};
        case MeshShape::Capsule:
        case MeshShape::Torus:
            // Sized by their width; their proportions make the geometry. A
            // capsule no taller than wide is a sphere.
            if (!(s.x > 0.0f)) return desc;
            scale = {s.x, s.x, s.x};
            if (desc.shape == MeshShape::Capsule && s.y * 0.5f - s.x * 0.5f <= 0.0f)
                return {MeshShape::Sphere, {1, 1, 1}, seg};
            // A torus keeps its depth: an elliptical ring of a round tube.
            if (desc.shape == MeshShape::Torus) return {desc.shape, {1, s.y / s.x, s.z / s.x}, seg};
            return {desc.shape, {1, s.y / s.x, 1}, seg};
    }
    return desc;
}

}  // namespace

uint32_t MeshLibrary::GeometryFor(const MeshDesc& unit) {
    auto it = geometryCache_.find(unit);
    if (it != geometryCache_.end()) return it->second;
    MeshData data = Build(unit);
    const auto base = static_cast<uint32_t>(vertices_.size() / 6);
    Geometry g;
    g.firstIndex = static_cast<uint32_t>(indices_.size());
    g.indexCount = static_cast<int32_t>(data.indices.size());
    vertices_.insert(vertices_.end(), data.vertices.begin(), data.vertices.end());
    for (uint16_t i : data.indices) indices_.push_back(base + i);
    const auto index = static_cast<uint32_t>(geometries_.size());
    geometries_.push_back(g);
    geometryCache_.emplace(unit, index);
    uploaded_ = false;
    return index;
}

MeshHandle MeshLibrary::Get(const MeshDesc& desc) {
    auto it = cache_.find(desc);
    if (it != cache_.end()) return it->second;
    // The sized mesh gives the sizes that culling, shadows and hiding read.
    const MeshData data = Build(desc);
    GpuMesh m;
    m.boundingRadius = data.boundingRadius;
    m.horizontalRadius = data.horizontalRadius;
    m.halfExtents = data.halfExtents;
    m.geometry = GeometryFor(UnitOf(desc, m.scale));
    MeshHandle handle(static_cast<uint32_t>(meshes_.size()));
    meshes_.push_back(m);
    cache_.emplace(desc, handle);
    return handle;
}

void MeshLibrary::Upload() {
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        uploaded_ = false;
    }
    glBindVertexArray(vao_);
    if (uploaded_) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STATIC_DRAW);
    uploaded_ = true;
}

uint64_t MeshLibrary::NextSerial() {
    static uint64_t next = 0;
    return ++next;
}

MeshLibrary::~MeshLibrary() {
    if (!vao_) return;
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

}  // namespace engine
