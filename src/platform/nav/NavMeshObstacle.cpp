/*
 * Turns an obstacle component into a world-space box or cylinder for the navigation input; with
 * carving off it adds nothing.
 */
#include "platform/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavGeometry.h"

namespace engine {

PARK_REGISTER_COMPONENT(NavMeshObstacle);

void NavMeshObstacle::RegisterFields(TypeBuilder<NavMeshObstacle>& t) {
    PARK_FIELD(t, shape).Names({"Capsule", "Box"});
    PARK_FIELD(t, center);
    PARK_FIELD(t, size);
    PARK_FIELD(t, radius).Range(0.0, 1000.0);
    PARK_FIELD(t, height).Range(0.0, 1000.0);
    PARK_FIELD(t, carving);
}

void NavMeshObstacle::AppendTo(NavGeometry& geometry) const {
    if (!carving) return;
    const Transform& tr = GetTransform();
    const Vector3 scale = tr.LossyScale();
    const Vector3 worldCenter = tr.TransformPoint(center);
    if (shape == NavMeshObstacleShape::Box) {
        // A mirrored object has a negative scale, so fabs keeps the extents positive: size 4 at
        // scale -0.5 gives a half extent of 1.
        const Vector3 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                           std::fabs(size.z * scale.z) * 0.5f};
        geometry.AddObstacle(NavObstacle::Box(worldCenter, half, tr.Rotation()));
    } else {
        // A cylinder has one radius, so the wider horizontal scale wins: radius 1 at scale (2, 1,
        // 3) gives 3.
        const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
        geometry.AddObstacle(NavObstacle::Cylinder(worldCenter, r, height * std::fabs(scale.y)));
    }
}

}  // namespace engine
