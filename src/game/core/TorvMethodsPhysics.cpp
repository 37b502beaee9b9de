#include "core/TorvMethods.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"

std::vector<engine::Rigidbody*> TorvMethods::GetRigidboidies(engine::Transform& transform) {
    // Inactive children (and everything below them) are left out.
    return transform.GetComponentsInChildren<engine::Rigidbody>();
}
