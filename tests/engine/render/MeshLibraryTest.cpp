/*
 * Builds meshes of several shapes and checks their geometry straight from the vertex and index
 * arrays. A table pairs each description with its expected bounding radius, and one loop checks
 * normals, winding and size for all of it. A second test measures a capsule's height and radius
 * and tries segment counts far out of range.
 */
#include "render/MeshLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Vertices are interleaved, six floats each: the position at offset 0 and the normal at offset 3.
// At(v, 2, 3) therefore starts at v[15].
Vector3 At(const std::vector<float>& v, size_t i, size_t offset = 0) {
    return {v[i * 6 + offset], v[i * 6 + offset + 1], v[i * 6 + offset + 2]};
}

struct ShapeCase {
    MeshDesc desc;
    float boundingRadius;
    bool convex;  // every face then looks away from the centre
};

TEST(MeshLibrary, EveryShapeHasUnitNormalsOutwardFacesAndItsSize) {
    // The expected radius reaches from the centre to the farthest point: half of the box {2, 4, 4}
    // is {1, 2, 2}, whose length is 3.
    const ShapeCase cases[] = {
        {{MeshShape::Box, {2, 4, 4}, 1}, 3.0f, true},
        {{MeshShape::Plane, {2, 0, 2}, 1}, std::sqrt(2.0f), false},
        {{MeshShape::Cylinder, {2, 2, 2}, 16}, std::sqrt(2.0f), true},
        {{MeshShape::Cone, {2, 2, 2}, 12}, std::sqrt(2.0f), true},
        {{MeshShape::Sphere, {3, 3, 3}, 12}, 1.5f, true},
        {{MeshShape::Capsule, {1, 3, 1}, 12}, 1.5f, true},
        {{MeshShape::Torus, {4, 0.5f, 4}, 16}, 2.5f, false},
        {{MeshShape::Disc, {2, 0, 2}, 12}, 1.0f, false},
        {{MeshShape::Disc, {2, 0.2f, 2}, 12}, std::sqrt(1.01f), true},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.desc.shape));
        MeshData m = MeshLibrary::Build(c.desc);
        ASSERT_GT(m.indices.size(), 0u);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        EXPECT_NEAR(m.boundingRadius, c.boundingRadius, 1e-3f);
        for (size_t i = 0; i < m.VertexCount(); ++i)
            EXPECT_NEAR(At(m.vertices, i, 3).Magnitude(), 1.0f, 1e-4f);
        int inward = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vector3 a = At(m.vertices, m.indices[t]), b = At(m.vertices, m.indices[t + 1]),
                    d = At(m.vertices, m.indices[t + 2]);
            ASSERT_LT(std::max({m.indices[t], m.indices[t + 1], m.indices[t + 2]}), m.VertexCount());
            // The order of the corners decides which way this vector points, so a triangle wound
            // the wrong way gives a negative dot product with its stored normal.
            Vector3 face = Vector3::Cross(b - a, d - a);
            if (face.SqrMagnitude() < 1e-12f) continue;  // pole slivers
            Vector3 normal = At(m.vertices, m.indices[t], 3);
            if (Vector3::Dot(face, normal) < 0) ++inward;
            // The triangle's centroid, taken from the origin, stands for the outward direction;
            // the small negative bound leaves room for rounding.
            if (c.convex && Vector3::Dot(face, (a + b + d) / 3.0f) < -1e-5f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(MeshLibrary, CapsuleIsAsTallAsAskedAndSegmentsAreClamped) {
    MeshData capsule = MeshLibrary::Build({MeshShape::Capsule, {0.5f, 1.7f, 0.5f}, 10});
    float top = -1e9f, bottom = 1e9f;
    for (size_t i = 0; i < capsule.VertexCount(); ++i) {
        top = std::max(top, At(capsule.vertices, i).y);
        bottom = std::min(bottom, At(capsule.vertices, i).y);
    }
    EXPECT_NEAR(top, 0.85f, 1e-4f);
    EXPECT_NEAR(bottom, -0.85f, 1e-4f);
    EXPECT_NEAR(capsule.horizontalRadius, 0.25f, 1e-4f);
    // Absurd segment counts still give a small, valid mesh.
    EXPECT_EQ(MeshLibrary::Build({MeshShape::Sphere, {1, 1, 1}, 1000}).VertexCount(),
              MeshLibrary::Build({MeshShape::Sphere, {1, 1, 1}, 64}).VertexCount());
    EXPECT_GT(MeshLibrary::Build({MeshShape::Cylinder, {1, 1, 1}, -5}).indices.size(), 0u);
}

}  // namespace
}  // namespace engine
