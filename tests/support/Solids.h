#pragma once
// What stands in a world, read back from its live colliders: every solid,
// static collider except the walkable ground (the colliders on objects that
// carry a NavMeshSurface), in world space, with point and upright-body
// tests. Tests use it to ask whether something a player sees (a visitor, the
// keeper standing on a zone) is inside what stands.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"

namespace solids {

using namespace engine;

struct Solid {
    std::string path;  // the collider's object, for messages
    ColliderShape shape = ColliderShape::Box;
    Vector3 center;           // world
    Quaternion rotation;      // world
    Vector3 half;             // box: half extents along its own axes
    float radius = 0.0f;      // sphere, capsule, cylinder
    float halfLength = 0.0f;  // capsule: half the straight part; cylinder: half its height
    int axis = 1;
    // A bounding circle on the ground plane and a height range, for a quick
    // rejection.
    float boundX = 0.0f, boundZ = 0.0f, boundRadius = 0.0f, yMin = 0.0f, yMax = 0.0f;

    // How far `p` lies inside the shape (world units; 0 or less: outside).
    float Depth(Vector3 p) const {
        const Vector3 l = rotation.Inverse() * (p - center);
        switch (shape) {
            case ColliderShape::Box:
                return std::min({half.x - std::fabs(l.x), half.y - std::fabs(l.y), half.z - std::fabs(l.z)});
            case ColliderShape::Sphere:
                return radius - l.Magnitude();
            case ColliderShape::Capsule: {
                Vector3 onAxis;
                onAxis[axis] = std::clamp(l[axis], -halfLength, halfLength);
                return radius - (l - onAxis).Magnitude();
            }
            case ColliderShape::Cylinder: {
                Vector3 across = l;
                across[axis] = 0.0f;
                return std::min(radius - across.Magnitude(), halfLength - std::fabs(l[axis]));
            }
        }
        return 0.0f;
    }
    // Whether an upright body of `bodyRadius` standing at `feet` and `height`
    // tall may overlap the shape (quick test on bounds only).
    bool Near(Vector3 feet, float bodyRadius, float height) const {
        if (feet.y + height < yMin || feet.y > yMax) return false;
        const float dx = feet.x - boundX, dz = feet.z - boundZ, r = boundRadius + bodyRadius;
        return dx * dx + dz * dz <= r * r;
    }
};

inline std::vector<Solid> Collect(const World& world) {
    std::vector<Solid> out;
    for (Collider* c : world.FindObjectsOfType<Collider>()) {
        if (c->isTrigger || !c->IsEnabled() || c->GetComponentInParent<Rigidbody>() ||
            c->GetComponent<NavMeshSurface>())
            continue;
        const ColliderDesc d = c->Describe();
        const Transform& t = c->GetTransform();
        Solid s;
        s.path = c->GetGameObject().Path();
        s.shape = d.shape;
        s.rotation = t.Rotation();
        s.center = t.Position() + s.rotation * d.center;
        s.axis = d.direction;
        s.radius = d.radius;
        Vector3 extent;  // half size along the shape's own axes, for the bounds
        switch (d.shape) {
            case ColliderShape::Box:
                s.half = {std::fabs(d.size.x) * 0.5f, std::fabs(d.size.y) * 0.5f, std::fabs(d.size.z) * 0.5f};
                extent = s.half;
                break;
            case ColliderShape::Sphere:
                extent = {d.radius, d.radius, d.radius};
                break;
            case ColliderShape::Capsule:
                s.halfLength = std::max(d.height * 0.5f - d.radius, 0.0f);
                extent = {d.radius, d.radius, d.radius};
                extent[d.direction] = s.halfLength + d.radius;
                break;
            case ColliderShape::Cylinder:
                s.halfLength = d.height * 0.5f;
                extent = {d.radius, d.radius, d.radius};
                extent[d.direction] = s.halfLength;
                break;
        }
        s.boundX = s.center.x;
        s.boundZ = s.center.z;
        s.boundRadius = extent.Magnitude();
        s.yMin = s.center.y - s.boundRadius;
        s.yMax = s.center.y + s.boundRadius;
        out.push_back(std::move(s));
    }
    return out;
}

// The deepest solid that an upright body (feet at `feet`, `radius` wide,
// `height` tall) overlaps by more than `tolerance`, sampled on its axis and
// round its rim at a few heights; null when it stands clear.
inline const Solid* Blocking(const std::vector<Solid>& solids, Vector3 feet, float radius, float height,
                             float tolerance = 0.0f, float* depthOut = nullptr) {
    const Solid* worst = nullptr;
    float worstDepth = tolerance;
    constexpr int kHeights = 4, kRim = 8;
    for (const Solid& s : solids) {
        if (!s.Near(feet, radius, height)) continue;
        for (int h = 0; h < kHeights; ++h) {
            const float y = feet.y + height * (0.1f + 0.8f * static_cast<float>(h) / (kHeights - 1));
            for (int k = -1; k < kRim; ++k) {
                Vector3 p{feet.x, y, feet.z};
                if (k >= 0) {
                    const float a = 2.0f * Mathf::kPi * static_cast<float>(k) / kRim;
                    p.x += radius * std::cos(a);
                    p.z += radius * std::sin(a);
                }
                const float depth = s.Depth(p);
                if (depth > worstDepth) {
                    worstDepth = depth;
                    worst = &s;
                }
                if (radius <= 0.0f) break;
            }
        }
    }
    if (depthOut) *depthOut = worst ? worstDepth : 0.0f;
    return worst;
}

}  // namespace solids
