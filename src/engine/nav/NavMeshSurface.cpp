/*
 * Supplies a flat rectangle of walkable ground to the navigation geometry and reports a scene
 * change whenever it is enabled or disabled.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "nav/NavGeometry.h"
#include "nav/NavigationSystem.h"

namespace engine {

PARK_REGISTER_COMPONENT(NavMeshSurface);

void NavMeshSurface::RegisterFields(TypeBuilder<NavMeshSurface>& t) {
    PARK_FIELD(t, center);
    PARK_FIELD(t, size);
}

void NavMeshSurface::AppendTo(NavGeometry& geometry) const {
    const Transform& tr = GetTransform();
    const float hx = size.x * 0.5f, hz = size.z * 0.5f;
    // Corners run around the rectangle in order, and reversing them would flip the side it faces.
    // They lie at the height of center, so size.y has no effect.
    geometry.AddQuad(
        tr.TransformPoint(center + Vector3{-hx, 0, -hz}), tr.TransformPoint(center + Vector3{-hx, 0, hz}),
        tr.TransformPoint(center + Vector3{hx, 0, hz}), tr.TransformPoint(center + Vector3{hx, 0, -hz}));
}

void NavMeshSurface::EngineEnable() {
    if (NavigationSystem* nav = GetWorld().GetSystem<NavigationSystem>()) nav->SceneChanged();
}

void NavMeshSurface::EngineDisable() {
    if (NavigationSystem* nav = GetWorld().GetSystem<NavigationSystem>()) nav->SceneChanged();
}

}  // namespace engine
