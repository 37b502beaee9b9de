#pragma once
// Something that blocks walking (a ride, a fence, a stall): with carving on,
// the navigation bake cuts its footprint, widened by the agent radius, out
// of the walkable ground.
//
// With fromColliders set, the footprint is not the obstacle's own shape but
// that of every solid, static collider on its object and below it, the ones
// on inactive objects included: a ride that is raised later (its parts
// still hidden) keeps its place from the first bake, and the walkable mesh
// is cut by the very shapes the keeper bumps into.
//
// Switching a carving obstacle on or off after the scene was baked has the
// navigation bake the scene again (see NavigationSystem).
//
// Without carving it is a moving obstacle (the keeper): the crowd sees a
// round body where the object stands, as fast as the object moves, and
// steers round it; nothing in the crowd moves or pushes it (a carried agent,
// see NavCrowd). Its radius is the capsule's, or half the box's wider side.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class NavGeometry;

enum class NavMeshObstacleShape : int { Capsule = 0, Box = 1 };

class NavMeshObstacle final : public Component {
    PARK_COMPONENT(NavMeshObstacle, Component)

public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vector3 center;                  // local
    Vector3 size{1.0f, 1.0f, 1.0f};  // box: local full size
    float radius = 0.5f;             // capsule: local radius, scaled by the larger of X and Z
    float height = 2.0f;             // capsule: local height, scaled by Y
    bool carving = true;             // only carving obstacles are baked
    bool fromColliders = false;      // carve the solid colliders below instead of the shape above
    static void RegisterFields(TypeBuilder<NavMeshObstacle>& t);

    // Adds this obstacle, in world space, to the bake input (if carving).
    void AppendTo(NavGeometry& geometry) const;
    // As a moving obstacle: its centre in world space and its radius and
    // height in world units.
    Vector3 WorldCenter() const;
    float WorldRadius() const;
    float WorldHeight() const;
    // A solid collider is being destroyed: the carving obstacle that cuts
    // it from above (fromColliders) has the scene baked again.
    static void SolidGone(const class Collider& collider);

protected:
    void EngineEnable() override;
    void EngineDisable() override;
};

}  // namespace engine
