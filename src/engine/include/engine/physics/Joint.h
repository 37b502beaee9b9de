#pragma once
// Base of the joints that hold the parts of a limp figure together. A joint
// sits on an object with a Rigidbody and links it to `connectedBody` (or to
// the world when that is empty). Anchor and axis are in the object's local
// frame; the joint is made when both bodies are live and rests with them.
#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {

class Rigidbody;
class PhysicsSystem;
class PhysicsWorld;  // physics/PhysicsWorld.h

class Joint : public Component {
    PARK_COMPONENT(Joint, Component)

public:
    Ref<Rigidbody> connectedBody;
    Vector3 anchor;
    Vector3 axis{1, 0, 0};
    static void RegisterFields(TypeBuilder<Joint>& t);

    JointId Id() const { return id_; }

protected:
    // Creates the physics joint between the two bodies (world-space anchor
    // and axis given).
    virtual JointId Create(PhysicsWorld& physics, BodyId a, BodyId b, Vector3 anchorWorld,
                           Vector3 axisWorld) const = 0;
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class PhysicsSystem;
    JointId id_ = kNoPhysicsId;
    BodyId bodyA_ = kNoPhysicsId;
    BodyId bodyB_ = kNoPhysicsId;
};

}  // namespace engine
