#pragma once
// Walkable ground for the navigation bake: a flat rectangle in the object's
// local X-Z plane, moved, turned and scaled with the object.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class NavGeometry;

class NavMeshSurface final : public Component {
    PARK_COMPONENT(NavMeshSurface, Component)

public:
    Vector3 center;                    // local offset of the rectangle's middle
    Vector3 size{10.0f, 0.0f, 10.0f};  // local size along X and Z (Y unused)
    static void RegisterFields(TypeBuilder<NavMeshSurface>& t);

    // Adds this rectangle, in world space, to the bake input.
    void AppendTo(NavGeometry& geometry) const;

protected:
    // Switching ground on or off after the scene was baked bakes it again.
    void EngineEnable() override;
    void EngineDisable() override;
};

}  // namespace engine
