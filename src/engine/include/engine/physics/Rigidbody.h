#pragma once
// A rigid body on a game object. Dynamic bodies move their object after
// every physics step; moving the object of a kinematic body (or teleporting
// a dynamic one through its transform) moves the body for the next step.
// Its colliders are the Collider components on its object and on children
// without a Rigidbody of their own.
#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Component.h"

namespace engine {

class PhysicsSystem;
class PhysicsWorld;  // physics/PhysicsWorld.h

// How a dynamic body is drawn between physics steps. Interpolate blends the
// drawn pose between the last two steps by how far the clock has run into
// the next one, so motion is smooth at any frame rate; what game code reads
// from the transform is always the simulated pose.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1 };

enum class ForceMode {
    Force,           // newtons, over the next step
    Acceleration,    // metres per second squared, over the next step
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once
};

class Rigidbody final : public Component {
    PARK_COMPONENT(Rigidbody, Component)

public:
    // Read each physics step; changing them takes effect at the next one.
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    bool continuousCollision = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::Interpolate;

    static void RegisterFields(TypeBuilder<Rigidbody>& t);

    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 radiansPerSecond);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void SetKinematic(bool kinematic) {
        isKinematic = kinematic;
        Sync();
    }
    void SetUseGravity(bool gravity) {
        useGravity = gravity;
        Sync();
    }
    void SetFreezeRotation(bool freeze) {
        freezeRotationX = freezeRotationY = freezeRotationZ = freeze;
        Sync();
    }
    bool IsSleeping() const;
    // Body id in the physics world while live.
    BodyId Id() const { return id_; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class PhysicsSystem;
    // Pushes changed fields to the physics world now.
    void Sync();
    static PhysicsWorld& PhysicsOf(const Rigidbody& body);
    BodyId id_ = kNoPhysicsId;
    PhysicsSystem* system_ = nullptr;  // the one holding the body while id_ is set
    BodyDesc synced_;
    PhysicsPose pose_;         // object pose the body was last placed at or wrote
    PhysicsPose physicsPose_;  // body pose last written to the object
    PhysicsPose stepStart_;    // object pose when the last step began (drawing blends from it)
    Vector3 velocity_;         // held while not live
    Vector3 angularVelocity_;
    int depth_ = 0;  // parents first when writing poses back
};

}  // namespace engine
