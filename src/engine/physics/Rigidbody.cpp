/*
 * Connects the component to its simulated body, which exists while id_ is set. Velocities then
 * live in the PhysicsWorld; without a body, they are read from and written to the component's own
 * velocity_ and angularVelocity_. The setters and AddForce call Sync before they write, and
 * enabling or disabling hands the component to PhysicsSystem.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/runtime/GameObject.h"
#include "physics/PhysicsSystem.h"

namespace engine {

PARK_REGISTER_COMPONENT(Rigidbody);

void Rigidbody::RegisterFields(TypeBuilder<Rigidbody>& t) {
    // The range leaves out zero because an impulse is divided by mass.
    PARK_FIELD(t, mass).Range(1e-4, 1e9);
    PARK_FIELD(t, drag).Range(0, 1e6);
    PARK_FIELD(t, angularDrag).Range(0, 1e6);
    PARK_FIELD(t, useGravity);
    PARK_FIELD(t, isKinematic);
    PARK_FIELD(t, freezeRotationX);
    PARK_FIELD(t, freezeRotationY);
    PARK_FIELD(t, freezeRotationZ);
    PARK_FIELD(t, continuousCollision);
    PARK_FIELD(t, interpolation).Names({"None", "Interpolate"});
}

PhysicsWorld& Rigidbody::PhysicsOf(const Rigidbody& body) {
    return body.system_->Physics();  // only asked while the body is live (id_ set)
}

void Rigidbody::Sync() {
    if (id_ != kNoPhysicsId) system_->SyncBody(*this);
}

Vector3 Rigidbody::Velocity() const {
    return id_ != kNoPhysicsId ? PhysicsOf(*this).GetVelocity(id_) : velocity_;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    Sync();
    if (id_ != kNoPhysicsId)
        PhysicsOf(*this).SetVelocity(id_, velocity);
    else
        velocity_ = velocity;
}

Vector3 Rigidbody::AngularVelocity() const {
    return id_ != kNoPhysicsId ? PhysicsOf(*this).GetAngularVelocity(id_) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 radiansPerSecond) {
    Sync();
    if (id_ != kNoPhysicsId)
        PhysicsOf(*this).SetAngularVelocity(id_, radiansPerSecond);
    else
        angularVelocity_ = radiansPerSecond;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (id_ == kNoPhysicsId) return;  // a body that is not live feels nothing
    Sync();
    PhysicsWorld& physics = PhysicsOf(*this);
    switch (mode) {
        case ForceMode::Force:
            physics.AddForce(id_, force);
            break;
        case ForceMode::Acceleration:
            // The world expects newtons, so mass is multiplied in: with mass 4, an acceleration of
            // 2 becomes 8 N. This relies on the simulated body having the same mass as this field.
            physics.AddForce(id_, force * mass);
            break;
        case ForceMode::Impulse:
            physics.AddImpulse(id_, force);
            break;
        case ForceMode::VelocityChange:
            // AddImpulse divides by mass, which cancels this factor: with mass 4, a change of 3 is
            // sent as 12 and adds 3 to the velocity.
            physics.AddImpulse(id_, force * mass);
            break;
    }
}

bool Rigidbody::IsSleeping() const {
    // Without a live body the answer is false, so false does not prove that the body is moving.
    return id_ != kNoPhysicsId && PhysicsOf(*this).IsSleeping(id_);
}

void Rigidbody::EngineEnable() {
    PhysicsSystem::Of(GetWorld()).AddBody(*this);
}
void Rigidbody::EngineDisable() {
    PhysicsSystem::Of(GetWorld()).RemoveBody(*this);
}

}  // namespace engine
