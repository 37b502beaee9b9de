#pragma once
// Plain Bullet set up the usual way, for the physics baselines: a dynamics
// world with Bullet's default configuration and gravity, owning the shapes,
// objects and constraints added to it.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace bench {

struct RawBulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;

    RawBulletWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
    ~RawBulletWorld() {
        for (auto& c : constraints) world.removeConstraint(c.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    RawBulletWorld(const RawBulletWorld&) = delete;
    RawBulletWorld& operator=(const RawBulletWorld&) = delete;

    // A static object (a trigger: no contact response) taking `shape`.
    btCollisionObject* AddStatic(btCollisionShape* shape, const btTransform& at, bool trigger = false) {
        shapes.emplace_back(shape);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(at);
        if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    btCollisionObject* AddStatic(btCollisionShape* shape, btVector3 at, bool trigger = false) {
        return AddStatic(shape, btTransform(btQuaternion::getIdentity(), at), trigger);
    }
    // A dynamic body of `mass` kilograms taking `shape`.
    btRigidBody* AddBody(btCollisionShape* shape, btVector3 at, float mass) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        btRigidBody* raw = body.get();
        world.addRigidBody(raw);
        objects.push_back(std::move(body));
        return raw;
    }
};

}  // namespace bench
