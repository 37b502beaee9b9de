#include "core/TorvMethods.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

std::vector<engine::Rigidbody*> TorvMethods::GetRigidboidies(engine::Transform& transform) {
    // Inactive children (and everything below them) are left out.
    return transform.GetComponentsInChildren<engine::Rigidbody>();
}
