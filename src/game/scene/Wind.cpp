/*
 * Each trigger callback pushes the other collider's body along the chosen forward axis, with the
 * strength that setIntensity stored.
 */
#include "scene/Wind.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"

PARK_REGISTER_COMPONENT(Wind);

void Wind::RegisterFields(engine::TypeBuilder<Wind>& t) {
    PARK_FIELD(t, IntensityFactor);
    PARK_FIELD(t, UseHitCollidersForwardVectorForWindDir);
}

void Wind::OnTriggerStay(engine::Collider& other) {
    engine::Rigidbody* body = other.AttachedRigidbody();
    // Colliders without a body, and kinematic bodies, which forces do not move, are left out.
    if (!body || body->isKinematic) return;
    engine::Vector3 direction =
        UseHitCollidersForwardVectorForWindDir ? body->GetTransform().Forward() : GetTransform().Forward();
    body->AddForce(direction * intensity, engine::ForceMode::Force);
}
