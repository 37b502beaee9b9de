/*
 * Turns obstacles into shapes that the navigation mesh is cut around, or registers them as movers
 * when carving is off. AppendTo writes the carved shapes into a NavGeometry, taken either from the
 * component's own shape or from the solid colliders beneath it. Each shape carries the address of
 * its collider or component as its source. Enabling, disabling or losing a solid collider only
 * tells the navigation system that the scene changed; no mesh is cut here.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "nav/NavGeometry.h"
#include "nav/NavigationSystem.h"

namespace engine {

PARK_REGISTER_COMPONENT(NavMeshObstacle);

namespace {

// A round shape counts as upright when its axis is this close to world up
// (cosine); others are carved as the box around them.
constexpr float kUprightCos = 0.999f;

void AppendShape(const Collider& c, NavGeometry& geometry);

// The footprint of one solid collider, in world space.
void AppendCollider(const Collider& c, NavGeometry& geometry) {
    // Remembers where the list ended, so only the shapes added for this collider get its address
    // and earlier ones keep theirs.
    const size_t first = geometry.obstacles.size();
    AppendShape(c, geometry);
    for (size_t i = first; i < geometry.obstacles.size(); ++i)
        geometry.obstacles[i].source = reinterpret_cast<uintptr_t>(&c);
}

void AppendShape(const Collider& c, NavGeometry& geometry) {
    const ColliderDesc d = c.Describe();
    const Transform& t = c.GetTransform();
    const Quaternion rotation = t.Rotation();
    const Vector3 center = t.Position() + rotation * d.center;
    switch (d.shape) {
        case ColliderShape::Box:
            geometry.AddObstacle(NavObstacle::Box(
                center, {std::fabs(d.size.x) * 0.5f, std::fabs(d.size.y) * 0.5f, std::fabs(d.size.z) * 0.5f},
                rotation));
            return;
        case ColliderShape::Sphere:
            // A sphere looks the same under any rotation, so it becomes an upright cylinder as
            // tall as its diameter: radius 0.5 gives height 1.
            geometry.AddObstacle(NavObstacle::Cylinder(center, d.radius, 2.0f * d.radius));
            return;
        case ColliderShape::Capsule:
        case ColliderShape::Cylinder: {
            Vector3 axis;
            axis[d.direction] = 1.0f;
            // The y of the rotated unit axis is its cosine with world up. The absolute value lets
            // an upside-down shape count as upright; 0.999 allows a tilt of about 2.5 degrees.
            if (std::fabs((rotation * axis).y) >= kUprightCos) {
                geometry.AddObstacle(NavObstacle::Cylinder(center, d.radius, d.height));
                return;
            }
            // Lying down (a wheel's disc, a swing's arc): the box round it.
            // A capsule is never shorter than its two caps.
            Vector3 half{d.radius, d.radius, d.radius};
            // With radius 0.5, a capsule of height 0.6 gets max(0.3, 0.5) = 0.5 along its axis,
            // while a cylinder of height 0.2 gets 0.1.
            half[d.direction] =
                d.shape == ColliderShape::Capsule ? std::max(d.height * 0.5f, d.radius) : d.height * 0.5f;
            geometry.AddObstacle(NavObstacle::Box(center, half, rotation));
            return;
        }
    }
}

// A world without a navigation system has nobody to tell, so the change is dropped.
void NoteChange(const Component& c) {
    if (NavigationSystem* nav = c.GetWorld().GetSystem<NavigationSystem>()) nav->SceneChanged();
}

}  // namespace

void NavMeshObstacle::RegisterFields(TypeBuilder<NavMeshObstacle>& t) {
    PARK_FIELD(t, shape).Names({"Capsule", "Box"});
    PARK_FIELD(t, center);
    PARK_FIELD(t, size);
    PARK_FIELD(t, radius).Range(0.0, 1000.0);
    PARK_FIELD(t, height).Range(0.0, 1000.0);
    PARK_FIELD(t, carving);
    PARK_FIELD(t, fromColliders);
}

void NavMeshObstacle::AppendTo(NavGeometry& geometry) const {
    if (!carving) return;
    if (fromColliders) {
        std::vector<Collider*> colliders;
        GetGameObject().GetComponentsInChildren<Collider>(colliders, true);
        for (const Collider* c : colliders) {
            // Triggers are walked through; bodies move, so they carve nothing.
            if (c->isTrigger || !c->IsEnabled() || c->GetComponentInParent<Rigidbody>()) continue;
            AppendCollider(*c, geometry);
        }
        return;
    }
    const Transform& tr = GetTransform();
    const Vector3 scale = tr.LossyScale();
    const Vector3 worldCenter = tr.TransformPoint(center);
    if (shape == NavMeshObstacleShape::Box) {
        const Vector3 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                           std::fabs(size.z * scale.z) * 0.5f};
        geometry.AddObstacle(NavObstacle::Box(worldCenter, half, tr.Rotation()));
    } else {
        // Takes the larger horizontal scale, so the circle covers the object on both axes. No
        // rotation is passed, so this shape stands upright even when the object is tilted.
        const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
        geometry.AddObstacle(NavObstacle::Cylinder(worldCenter, r, height * std::fabs(scale.y)));
    }
    // Relies on the branch above having just added its obstacle at the end of the list.
    geometry.obstacles.back().source = reinterpret_cast<uintptr_t>(this);
}

// Climbs from the collider's own object to the nearest obstacle component and stops there, whether
// or not that one carves. A change is noted only if it is enabled and builds its shape from
// colliders, since otherwise the collider did not shape its cut.
void NavMeshObstacle::SolidGone(const Collider& collider) {
    for (const Transform* t = &collider.GetTransform(); t; t = t->Parent()) {
        const NavMeshObstacle* o = t->GetGameObject().GetComponent<NavMeshObstacle>();
        if (!o) continue;
        if (o->carving && o->fromColliders && o->IsEnabled()) NoteChange(*o);
        return;
    }
}

Vector3 NavMeshObstacle::WorldCenter() const {
    return GetTransform().TransformPoint(center);
}

float NavMeshObstacle::WorldRadius() const {
    const Vector3 scale = GetTransform().LossyScale();
    if (shape == NavMeshObstacleShape::Box)
        return 0.5f * std::max(std::fabs(size.x * scale.x), std::fabs(size.z * scale.z));
    return radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
}

float NavMeshObstacle::WorldHeight() const {
    const float sy = std::fabs(GetTransform().LossyScale().y);
    return (shape == NavMeshObstacleShape::Box ? size.y : height) * sy;
}

void NavMeshObstacle::EngineEnable() {
    if (carving)
        NoteChange(*this);
    else
        NavigationSystem::Of(GetWorld()).AddMover(*this);
}

void NavMeshObstacle::EngineDisable() {
    if (carving) {
        NoteChange(*this);
    } else if (NavigationSystem* nav = GetWorld().GetSystem<NavigationSystem>()) {
        nav->RemoveMover(*this);
    }
}

}  // namespace engine
