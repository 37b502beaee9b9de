#pragma once
// Keeps the object's world rotation equal to a target's plus an offset.
#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"

class EulerWorldFollower : public engine::Behaviour {
    PARK_COMPONENT(EulerWorldFollower, engine::Behaviour)

public:
    engine::Ref<engine::Transform> target;
    engine::Vector3 offset;  // Euler degrees added to the target's
    static void RegisterFields(engine::TypeBuilder<EulerWorldFollower>& t);
    void Update() override;
};
