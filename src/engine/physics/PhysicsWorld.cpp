/*
 * Wraps a Bullet dynamics world behind ids and adds a separate trigger pass that Bullet does not
 * provide. Setters mostly record the change in a slot and mark its body dirty; Step then flushes
 * dirty bodies and pending joints, applies drag, advances Bullet once and runs the trigger pass.
 * That pass moves the test objects to the new body poses, gathers candidate pairs from two bounds
 * trees, confirms them with the narrow phase and compares the sorted result with the last step's
 * pairs to make enter, stay and exit events. Slots own the Bullet objects while the worlds hold
 * raw pointers to them, so an object has to leave its world before its slot is emptied, and
 * replaced shapes are kept until the bodies using them have been rebuilt.
 */
#include "physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Normalizes first because Bullet works with unit rotations; scale left in the quaternion would
// otherwise be carried into the constraint frames and poses built from it.
btQuaternion ToBt(Quaternion q) {
    q = q.Normalized();
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
btTransform ToBt(const PhysicsPose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}
PhysicsPose FromBt(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

// Shapes thinner than this are held at this size so that the narrow phase
// stays well conditioned (world units).
constexpr float kMinExtent = 1e-4f;
// Bullet rounds box edges by its margin. Simulated boxes keep a small one
// for stable contacts; the boxes the trigger pass tests have none, so that
// overlaps near a zone's corners are exact too.
constexpr float kBoxMargin = 0.04f;
// Bullet takes a mass of zero to mean an immovable body, so a dynamic body is never given less
// than this.
constexpr float kMinMass = 1e-4f;
// Bounds are padded so that rounding never hides a touching pair from the
// narrow phase (world units).
constexpr float kBoundsPad = 1e-3f;

// Builds a shape centred on its own origin; the collider's centre offset is applied separately
// through shapeLocal. Sizes go through fabs, so a negative one gives the same shape as its
// positive twin.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderDesc& d, float boxMargin) {
    switch (d.shape) {
        case ColliderShape::Box: {
            btVector3 half(std::max(std::fabs(d.size.x) * 0.5f, kMinExtent),
                           std::max(std::fabs(d.size.y) * 0.5f, kMinExtent),
                           std::max(std::fabs(d.size.z) * 0.5f, kMinExtent));
            auto box = std::make_unique<btBoxShape>(half);
            // The margin may not use up a thin box. With size (2, 1, 0.1) the half extents are (1,
            // 0.5, 0.05), so a wanted margin of 0.04 becomes 0.025; a wanted margin of 0 stays 0.
            box->setMargin(std::min(boxMargin, half[half.minAxis()] * 0.5f));
            return box;
        }
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(std::max(std::fabs(d.radius), kMinExtent));
        case ColliderShape::Capsule: {
            float r = std::max(std::fabs(d.radius), kMinExtent);
            // Bullet's capsule height leaves out the two caps. Radius 0.5 and height 2 give a
            // straight part of 1; a height below twice the radius gives 0, which is a plain
            // sphere.
            float straight = std::max(std::fabs(d.height) - 2.0f * r, 0.0f);
            // Direction 0 lies along X and 2 along Z; any other value falls through to Y.
            // Cylinders below follow the same rule.
            if (d.direction == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
            if (d.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
            return std::make_unique<btCapsuleShape>(r, straight);
        }
        case ColliderShape::Cylinder: {
            // Bullet keeps a cylinder's margin inside its extents, as for boxes.
            const float r = std::max(std::fabs(d.radius), kMinExtent);
            const float half = std::max(std::fabs(d.height) * 0.5f, kMinExtent);
            // The half height goes into the component of the cylinder's own axis and the radius
            // into the other two.
            if (d.direction == 0) return std::make_unique<btCylinderShapeX>(btVector3(half, r, r));
            if (d.direction == 2) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, half));
            return std::make_unique<btCylinderShape>(btVector3(r, half, r));
        }
    }
    // Reached when the enum holds a value that none of the cases names.
    throw std::logic_error("unknown collider shape");
}

// Inside the world, bodies, colliders and joints are named by their slot; ids
// (slot and generation) are what callers hold. Trigger pairs, tree leaves and
// the order of events all go by slot, as they did before ids had generations.
using Slot = uint32_t;
// Marks an absent body, both for a collider that stands on its own and for a joint tied to the
// world.
constexpr Slot kNoSlot = UINT32_MAX;

template <class Tag>
constexpr Slot SlotOf(StrongId<Tag, uint64_t> id) {
    // The low 32 bits hold the slot and the high 32 the generation. Slot 5 in generation 2 makes
    // the id 8589934597, which is 2 * 2^32 + 5.
    return static_cast<Slot>(id.Value() & 0xffffffffu);
}
template <class Tag>
constexpr uint32_t GenerationOf(StrongId<Tag, uint64_t> id) {
    return static_cast<uint32_t>(id.Value() >> 32);
}
constexpr uint64_t MakeId(Slot slot, uint32_t generation) {
    return (static_cast<uint64_t>(generation) << 32) | slot;
}

// A freed slot's next generation; 0 is never used, so a zeroed id is never live.
uint32_t NextGeneration(uint32_t generation) {
    // Wraps from the largest value to 1, skipping 0.
    return generation == UINT32_MAX ? 1 : generation + 1;
}

// Gives both orders of a pair the same key, with the smaller slot in the high half: slots 7 and 3
// become (3 << 32) | 7 either way round. Sorting by key therefore sorts by lower slot, then
// higher, and duplicates end up side by side.
uint64_t PairKey(Slot a, Slot b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Confirms an overlap: any contact at zero or negative distance.
struct OverlapProbe final : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Sticks once set, so one touching point among several separated ones is enough.
        if (cp.getDistance() <= 0) hit = true;
        return 0;
    }
};

}  // namespace

// Holds all Bullet state. The worlds are declared before the slot vectors and so are destroyed
// after them, which is why the destructor has to take the objects out of the worlds by hand.
struct PhysicsWorld::Impl {
    struct ColliderSlot {
        bool used = false;
        uint32_t generation = 1;  // of the id this slot hands out next, or now while used
        ColliderDesc desc;
        Slot body = kNoSlot;
        // The pose handed in by the caller, without the collider's centre. Keeping it apart from
        // shapeLocal lets a new centre be applied without asking for the pose again.
        btTransform carrier = btTransform::getIdentity();     // body-relative, or world
        btTransform shapeLocal = btTransform::getIdentity();  // carrier * center
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionShape> exactShape;  // boxes only; others test with `shape`
        // Carries the exact shape and world pose for the trigger pass's tests.
        std::unique_ptr<btCollisionObject> overlapObject;
        std::unique_ptr<btCollisionObject> staticObject;  // static solids, in the dynamics world
        btDbvtVolume volume;                              // world bounds of the exact shape, padded
        btDbvtNode* leaf = nullptr;  // in the trigger tree (triggers) or the static-solid tree
        // Follows AddToWorlds and RemoveFromWorlds. A collider that is not live has no leaf, is
        // not moved along with its body and starts no queries.
        bool live = false;           // enabled and taking part
        bool inDynamicsWorld = false;
    };
    struct BodySlot {
        bool used = false;
        uint32_t generation = 1;
        BodyDesc desc;
        std::unique_ptr<btRigidBody> rb;
        std::unique_ptr<btCompoundShape> compound;
        std::vector<Slot> colliders;
        // Lists a joint under both of its bodies, so that rebuilding or destroying either one
        // finds it.
        std::vector<Slot> joints;
        btTransform lastSynced;  // body pose the overlap objects were placed at
        // Starts true although the body is not yet in dirtyBodies; CreateBody clears it before
        // calling MarkDirty so that the body does get queued.
        bool dirty = true;       // shape, mass or kind changed: rebuild before the step
        bool inWorld = false;
    };
    struct JointSlot {
        bool used = false;
        uint32_t generation = 1;
        Slot a = kNoSlot;
        Slot b = kNoSlot;
        std::unique_ptr<btTypedConstraint> constraint;
        bool inWorld = false;
    };
    // Collects the colliders of a bounds query as candidate pairs.
    struct CandidateCollector final : btDbvt::ICollide {
        Impl* impl = nullptr;
        Slot self = 0;
        void Process(const btDbvtNode* leaf) override {
            // The leaf's data pointer is the slot number itself and never points at anything, so
            // slot 0 being a null pointer does no harm.
            auto other = static_cast<Slot>(reinterpret_cast<uintptr_t>(leaf->data));
            // A trigger on a body finds its own leaf in the tree, hence the test against self.
            if (other != self && impl->PairCounts(self, other))
                impl->candidates.push_back(PairKey(self, other));
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

    // The trigger pass. Candidates come from bounds trees: every live
    // trigger is in one, static solids in another, and each collider on a
    // body queries them with its bounds after the step. Body solids are in
    // no tree, so a heap of limp figures costs one query per part and no
    // tree updates. The collision world only lends its narrow phase.
    btCollisionDispatcher overlapDispatcher{&config};
    btDbvtBroadphase overlapBroadphase;
    btCollisionWorld overlap{&overlapDispatcher, &overlapBroadphase, &config};
    btDbvt triggerTree;
    btDbvt staticSolidTree;
    // Traversal stack shared by the tree queries, so that its memory is reused from one query to
    // the next.
    btAlignedObjectArray<const btDbvtNode*> queryStack;
    std::vector<uint64_t> candidates;

    // Stands in as the shape of a body with no solid colliders, since a rigid body needs some
    // shape to be in the world.
    btEmptyShape emptyShape;
    btVector3 gravity{0, -9.81f, 0};

    std::vector<ColliderSlot> colliders;
    std::vector<BodySlot> bodies;
    std::vector<JointSlot> joints;
    std::vector<Slot> freeColliders;
    std::vector<Slot> freeBodies;
    std::vector<Slot> freeJoints;
    std::vector<Slot> dirtyBodies;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;  // until bodies drop them
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
    bool jointsPending = false;

    // The pairs confirmed by the last trigger pass. The merge in TriggerPass relies on the order,
    // and ForgetPairs keeps it because erasing does not reorder.
    std::vector<uint64_t> previousPairs;  // sorted
    std::vector<uint64_t> currentPairs;
    std::vector<TriggerEvent> events;
    // Counts existing colliders, disabled ones included, so it is not the number whose live flag
    // is set.
    size_t liveColliders = 0;
    size_t liveBodies = 0;

    Impl() {
        dynamics.setGravity(gravity);
        // Bounds of static solids are refreshed when they move (and made
        // anew when their shape changes), not at every step: a park holds a
        // few hundred of them and moves almost none.
        dynamics.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        // Constraints go first because they refer to the bodies. Without these removals the
        // dynamics world would be torn down later while still pointing at objects the slot vectors
        // had already freed.
        for (JointSlot& j : joints)
            if (j.used && j.inWorld) dynamics.removeConstraint(j.constraint.get());
        for (BodySlot& b : bodies)
            if (b.used && b.inWorld) dynamics.removeRigidBody(b.rb.get());
        // No test of used is needed: a freed slot was reset to a null leaf and inDynamicsWorld
        // false.
        for (ColliderSlot& c : colliders) {
            if (c.inDynamicsWorld) dynamics.removeCollisionObject(c.staticObject.get());
            if (c.leaf) (c.desc.isTrigger ? triggerTree : staticSolidTree).remove(c.leaf);
        }
    }

    // ---- lookup ----------------------------------------------------------
    // The slot of a live id. A stale id (its object destroyed, the slot
    // perhaps reused since) or a made-up one is a programming fault.
    template <class SlotT, class Id>
    static Slot LiveSlot(const std::vector<SlotT>& slots, Id id, const char* what) {
        // The bounds test comes before the lookup so that a made-up slot number is never used as
        // an index. After slot 5 of generation 2 is freed its generation is 3, so the old id fails
        // even once the slot is in use again.
        const Slot slot = SlotOf(id);
        if (slot >= slots.size() || !slots[slot].used || slots[slot].generation != GenerationOf(id))
            throw std::logic_error(std::string("no such ") + what);
        return slot;
    }
    // The same test as LiveSlot, but it answers false where that one throws.
    template <class SlotT, class Id>
    static bool IsLive(const std::vector<SlotT>& slots, Id id) {
        const Slot slot = SlotOf(id);
        return slot < slots.size() && slots[slot].used && slots[slot].generation == GenerationOf(id);
    }
    Slot LiveColliderSlot(ColliderId id) const { return LiveSlot(colliders, id, "collider"); }
    Slot LiveBodySlot(BodyId id) const { return LiveSlot(bodies, id, "body"); }
    Slot LiveJointSlot(JointId id) const { return LiveSlot(joints, id, "joint"); }
    ColliderSlot& LiveCollider(ColliderId id) { return colliders[LiveColliderSlot(id)]; }
    const ColliderSlot& LiveCollider(ColliderId id) const { return colliders[LiveColliderSlot(id)]; }
    BodySlot& LiveBody(BodyId id) { return bodies[LiveBodySlot(id)]; }
    const BodySlot& LiveBody(BodyId id) const { return bodies[LiveBodySlot(id)]; }
    // kNoPhysicsId stands for "no body" wherever a body is optional.
    Slot OptionalBodySlot(BodyId id) const { return id == kNoPhysicsId ? kNoSlot : LiveBodySlot(id); }

    // Turns a slot back into the id a caller may hold. It reads the slot's current generation, so
    // it has to be called before FreeSlot moves that on.
    ColliderId ColliderIdOf(Slot slot) const { return ColliderId(MakeId(slot, colliders[slot].generation)); }
    BodyId BodyIdOf(Slot slot) const {
        return slot == kNoSlot ? BodyId(kNoPhysicsId) : BodyId(MakeId(slot, bodies[slot].generation));
    }
    JointId JointIdOf(Slot slot) const { return JointId(MakeId(slot, joints[slot].generation)); }

    // Takes a slot off the free list (or adds one) and marks it used, keeping
    // its generation.
    template <class SlotT>
    static Slot TakeSlot(std::vector<SlotT>& slots, std::vector<Slot>& freeSlots) {
        // The slot freed last is reused first. Adding one may move the whole vector, so references
        // to other slots must not be held across this call; slot numbers stay good.
        Slot slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = static_cast<Slot>(slots.size());
            slots.emplace_back();
        }
        const uint32_t generation = slots[slot].generation;
        slots[slot] = SlotT{};
        slots[slot].generation = generation;
        slots[slot].used = true;
        return slot;
    }
    // Empties a slot and retires its id: the next one made there differs.
    template <class SlotT>
    static void FreeSlot(std::vector<SlotT>& slots, std::vector<Slot>& freeSlots, Slot slot) {
        // Assigning an empty slot destroys what it owned, so its objects must be out of the worlds
        // and any shape still in use moved to a retired list before this is called.
        const uint32_t generation = slots[slot].generation;
        slots[slot] = SlotT{};
        slots[slot].generation = NextGeneration(generation);
        freeSlots.push_back(slot);
    }

    // Decides which pairs can raise events: at least one side is a trigger, at least one side is
    // on a body, and they are not on the same body. A static zone against static ground is
    // refused, and so are two parts of one body.
    bool PairCounts(Slot a, Slot b) const {
        const ColliderSlot& ca = colliders[a];
        const ColliderSlot& cb = colliders[b];
        if (!ca.desc.isTrigger && !cb.desc.isTrigger) return false;
        if (ca.body == kNoSlot && cb.body == kNoSlot) return false;
        return ca.body != cb.body;
    }

    // World pose of the collider's shape. Without a body, shapeLocal already is the world pose;
    // with one, it is relative to the body's present pose, including a pose set since the last
    // step.
    btTransform ColliderWorld(const ColliderSlot& c) const {
        if (c.body == kNoSlot) return c.shapeLocal;
        return bodies[c.body].rb->getWorldTransform() * c.shapeLocal;
    }

    // Queues a body for RebuildBody at the next Flush. The flag keeps repeated changes between two
    // steps down to one entry and one rebuild.
    void MarkDirty(Slot id) {
        BodySlot& b = bodies[id];
        if (!b.dirty) {
            b.dirty = true;
            dirtyBodies.push_back(id);
        }
    }

    // Drops every remembered pair of the collider: no exit will be sent.
    void ForgetPairs(Slot id) {
        // Pairs are stored by slot, not by id. One left behind after a destroy would later be
        // reported as an exit for an empty slot, or for whichever collider had taken the slot
        // over.
        std::erase_if(previousPairs, [id](uint64_t key) {
            return static_cast<Slot>(key >> 32) == id || static_cast<Slot>(key & 0xffffffffu) == id;
        });
    }

    // ---- collider membership -------------------------------------------
    void AddToWorlds(Slot id) {
        // Expects a collider that is in neither world nor tree, either new or just taken out by
        // RemoveFromWorlds, with its shapes and shapeLocal up to date. A disabled one stays out
        // until its desc is changed again.
        ColliderSlot& c = colliders[id];
        if (!c.desc.enabled) return;
        c.overlapObject->setCollisionShape(c.exactShape ? c.exactShape.get() : c.shape.get());
        c.live = true;
        // Has to come before the tree insert, which needs the volume computed here. The leaf is
        // still null at this point, so no tree is updated.
        PlaceOverlapObject(c);
        // A solid on a body goes into neither tree; its overlaps are found by its own query in
        // TriggerPass.
        if (c.desc.isTrigger)
            c.leaf = triggerTree.insert(c.volume, LeafData(id));
        else if (c.body == kNoSlot)
            c.leaf = staticSolidTree.insert(c.volume, LeafData(id));
        if (c.body == kNoSlot) {
            if (!c.desc.isTrigger) {
                c.staticObject->setCollisionShape(c.shape.get());
                c.staticObject->setWorldTransform(c.shapeLocal);
                c.staticObject->setFriction(c.desc.friction);
                c.staticObject->setRestitution(c.desc.bounciness);
                // Static objects are masked against one another, so Bullet makes no pairs between
                // pieces of scenery.
                dynamics.addCollisionObject(c.staticObject.get(), btBroadphaseProxy::StaticFilter,
                                            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
                // Asleep, Bullet leaves its bounds alone at every step; they
                // are refreshed when it moves. Bodies still collide with it.
                c.staticObject->forceActivationState(ISLAND_SLEEPING);
                c.inDynamicsWorld = true;
            }
        } else if (!c.desc.isTrigger) {
            // A solid on a body has no Bullet object of its own in the dynamics world. It becomes
            // part of the body's shape when the body is rebuilt.
            MarkDirty(c.body);
        }
    }

    void RemoveFromWorlds(Slot id) {
        // Undoes AddToWorlds and relies on desc and body still being the values it was added with:
        // isTrigger picks the tree that holds the leaf, and body names the one whose shape must be
        // rebuilt. Call it before changing either. Calling it for a disabled collider changes
        // nothing.
        ColliderSlot& c = colliders[id];
        if (c.leaf) {
            (c.desc.isTrigger ? triggerTree : staticSolidTree).remove(c.leaf);
            c.leaf = nullptr;
        }
        c.live = false;
        if (c.inDynamicsWorld) {
            dynamics.removeCollisionObject(c.staticObject.get());
            c.inDynamicsWorld = false;
        }
        if (c.body != kNoSlot && !c.desc.isTrigger && c.desc.enabled) MarkDirty(c.body);
    }

    static void* LeafData(Slot id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }

    // Puts the test object at the collider's current world pose and
    // refreshes its bounds (and its tree leaf, if it has one).
    void PlaceOverlapObject(ColliderSlot& c) {
        // TriggerPass skips bodies whose pose has not changed, so a collider that is added or
        // moved on a resting body has to be placed here.
        c.overlapObject->setWorldTransform(ColliderWorld(c));
        RefreshVolume(c);
    }
    void RefreshVolume(ColliderSlot& c) {
        btVector3 mn, mx;
        // Uses the shape set on the test object, which for boxes is the one without a margin.
        c.overlapObject->getCollisionShape()->getAabb(c.overlapObject->getWorldTransform(), mn, mx);
        const btVector3 pad(kBoundsPad, kBoundsPad, kBoundsPad);
        c.volume = btDbvtVolume::FromMM(mn - pad, mx + pad);
        if (c.leaf) (c.desc.isTrigger ? triggerTree : staticSolidTree).update(c.leaf, c.volume);
    }

    static void MakeShapes(ColliderSlot& c) {
        // Frees no solid shape that is in use: a caller replacing shapes first moves the old one
        // to retiredShapes. The test object still points at the old exact shape afterwards, until
        // AddToWorlds gives it the new one.
        c.shape = MakeShape(c.desc, kBoxMargin);
        c.exactShape.reset();  // only in the trigger world, which no longer holds it
        if (c.desc.shape == ColliderShape::Box) c.exactShape = MakeShape(c.desc, 0.0f);
    }

    void UpdateShapeLocal(ColliderSlot& c) {
        // The centre is an offset in the carrier's own axes, so it turns with the carrier. A
        // centre of (1, 0, 0) on a carrier turned 90 degrees about Y ends up along Z.
        c.shapeLocal = c.carrier * btTransform(btQuaternion::getIdentity(), ToBt(c.desc.center));
    }

    // ---- bodies ----------------------------------------------------------
    void RemoveJointFromWorld(Slot id) {
        // Takes the joint out for as long as its body is away; Flush puts it back once the dirty
        // bodies are done. The pending flag is set even when the other body's rebuild has already
        // removed the joint.
        JointSlot& j = joints[id];
        if (j.inWorld) {
            dynamics.removeConstraint(j.constraint.get());
            j.inWorld = false;
        }
        jointsPending = true;
    }

    // Brings a body in line with its desc and its solid colliders. The body leaves the world for
    // the change and enters it again at the end, since Bullet picks the collision filter on entry
    // from whether the body is dynamic.
    void RebuildBody(Slot id) {
        BodySlot& b = bodies[id];
        b.dirty = false;
        btRigidBody& rb = *b.rb;
        for (Slot j : b.joints) RemoveJointFromWorld(j);
        if (b.inWorld) dynamics.removeRigidBody(&rb);

        // Solid, enabled colliders make the body's shape.
        const ColliderSlot* first = nullptr;
        int solidCount = 0;
        for (Slot cid : b.colliders) {
            const ColliderSlot& c = colliders[cid];
            if (c.desc.isTrigger || !c.desc.enabled) continue;
            if (!first) first = &c;
            ++solidCount;
        }
        // Bullet still has this compound set as the body's shape until setCollisionShape below, so
        // it is put aside and freed at the end of Flush.
        if (b.compound) retiredCompounds.push_back(std::move(b.compound));
        btCollisionShape* shape = &emptyShape;
        // A single collider without any offset is used directly and saves the compound. With a
        // centre of (0, 1, 0) the shape has to be wrapped, as a Bullet shape cannot carry an
        // offset itself.
        if (solidCount == 1 && first->shapeLocal == btTransform::getIdentity()) {
            shape = first->shape.get();
        } else if (solidCount > 0) {
            b.compound = std::make_unique<btCompoundShape>(true, solidCount);
            for (Slot cid : b.colliders) {
                const ColliderSlot& c = colliders[cid];
                if (c.desc.isTrigger || !c.desc.enabled) continue;
                b.compound->addChildShape(c.shapeLocal, c.shape.get());
            }
            shape = b.compound.get();
        }
        rb.setCollisionShape(shape);

        // Read before setMassProps on purpose. Bullet marks a body static when its mass is set to
        // zero; writing these flags back afterwards drops that mark and leaves a kinematic body
        // kinematic.
        int flags = rb.getCollisionFlags();
        if (solidCount == 0)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        else
            flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (b.desc.isKinematic) {
            rb.setMassProps(0, btVector3(0, 0, 0));
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        } else {
            float mass = std::max(b.desc.mass, kMinMass);
            btVector3 inertia(0, 0, 0);
            if (solidCount == 0) {
                // The solid ball formula 2/5 * m * r^2, since an empty shape offers no useful
                // inertia. A mass of 2 gives 0.4 * 2 * 0.25 = 0.2 on each axis.
                float i = 0.4f * mass * 0.25f;  // a ball of radius 0.5
                inertia.setValue(i, i, i);
            } else {
                shape->calculateLocalInertia(mass, inertia);
            }
            rb.setMassProps(mass, inertia);
            flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        }
        rb.setCollisionFlags(flags);
        rb.updateInertiaTensor();
        rb.setDamping(0, 0);  // drag is applied by Step, per step
        rb.setAngularFactor(btVector3(b.desc.freezeRotationX ? 0.0f : 1.0f,
                                      b.desc.freezeRotationY ? 0.0f : 1.0f,
                                      b.desc.freezeRotationZ ? 0.0f : 1.0f));
        // A body has one friction and one bounciness, taken from the first enabled solid in the
        // order of attachment; those of the others have no effect. With no solids the earlier
        // values stay.
        if (first) {
            rb.setFriction(first->desc.friction);
            rb.setRestitution(first->desc.bounciness);
        }
        if (b.desc.continuousCollision && !b.desc.isKinematic && solidCount > 0) {
            // Swept motion for fast bodies so that a throw cannot tunnel through thin ground.
            btVector3 mn, mx;
            shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 ext = mx - mn;
            float smallest = ext[ext.minAxis()];
            // Sweeping starts once a step moves the body by more than half its thinnest extent. An
            // extent of 0.2 gives a threshold of 0.1 and a swept sphere of radius 0.04, small
            // enough to stay inside the shape.
            rb.setCcdMotionThreshold(smallest * 0.5f);
            rb.setCcdSweptSphereRadius(smallest * 0.2f);
        } else {
            // A threshold of zero turns the sweep off in Bullet.
            rb.setCcdMotionThreshold(0);
        }

        dynamics.addRigidBody(&rb);
        b.inWorld = true;
        // Follows addRigidBody, which may set the world's gravity on the body, and follows
        // setMassProps, as Bullet stores gravity as a force scaled by the mass.
        ApplyGravity(b);
        if (b.desc.isKinematic) {
            // A sleeping kinematic body would not have its velocity derived from its moves, so it
            // is kept from falling asleep.
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // A rebuilt dynamic body always wakes, because with a new shape or mass it may no
            // longer be at rest where it lies.
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
        }
    }

    void ApplyGravity(BodySlot& b) {
        btRigidBody& rb = *b.rb;
        if (b.desc.useGravity && !b.desc.isKinematic) {
            // The flag stops the world from handing its own gravity to the body when it is added;
            // the explicit setGravity then makes the change count at once, without a rebuild.
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(gravity);
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }

    // Carries out all postponed work, in a fixed order: bodies are rebuilt, then the shapes they
    // have let go of are freed, then joints enter a world that holds their bodies again. Freeing
    // the shapes first would leave bodies pointing at freed memory.
    void Flush() {
        // A listed slot may have been freed or reused since it was queued. The used test skips the
        // first case; in the second the slot may be listed twice, and the dirty test skips the
        // second visit.
        for (Slot id : dirtyBodies)
            if (bodies[id].used && bodies[id].dirty) RebuildBody(id);
        dirtyBodies.clear();
        retiredShapes.clear();
        retiredCompounds.clear();
        if (jointsPending) {
            jointsPending = false;
            for (JointSlot& j : joints) {
                if (!j.used || j.inWorld) continue;
                // The second argument stops the two joined bodies from colliding with each other,
                // as neighbouring parts usually overlap around their joint.
                dynamics.addConstraint(j.constraint.get(), true);
                j.inWorld = true;
            }
        }
    }

    // Takes over the constraint and files it under its bodies. A joint to the world has no second
    // body and is listed under the first alone.
    JointId AddJoint(Slot a, Slot b, std::unique_ptr<btTypedConstraint> constraint) {
        const Slot id = TakeSlot(joints, freeJoints);
        JointSlot& j = joints[id];
        j.a = a;
        j.b = b;
        j.constraint = std::move(constraint);
        bodies[a].joints.push_back(id);
        if (b != kNoSlot) bodies[b].joints.push_back(id);
        jointsPending = true;  // joins the world at the next step, after its bodies
        return JointIdOf(id);
    }

    void Wake(BodySlot& b) {
        // Bullet leaves a sleeping body alone, so a change meant to move it has to wake it.
        // Kinematic bodies are kept awake by their activation state instead.
        if (!b.desc.isKinematic) b.rb->activate(true);
    }

    // ---- the step --------------------------------------------------------
    void Step(float dt) {
        Flush();
        for (BodySlot& b : bodies) {
            // Bodies asleep are skipped, having no motion to slow down.
            if (!b.used || b.desc.isKinematic || !b.rb->isActive()) continue;
            if (b.desc.drag > 0)
                b.rb->setLinearVelocity(b.rb->getLinearVelocity() * std::max(0.0f, 1.0f - b.desc.drag * dt));
            if (b.desc.angularDrag > 0)
                b.rb->setAngularVelocity(b.rb->getAngularVelocity() *
                                         std::max(0.0f, 1.0f - b.desc.angularDrag * dt));
        }
        // Exactly one step of dt: no accumulator, no substeps.
        dynamics.stepSimulation(dt, 0, dt);
        TriggerPass();
    }

    void TriggerPass() {
        // Colliders follow their bodies' poses after the step (triggers
        // first, so that every query below sees where they are now).
        for (BodySlot& b : bodies) {
            if (!b.used) continue;
            const btTransform& pose = b.rb->getWorldTransform();
            // An exact comparison, so resting bodies cost no bounds updates. Colliders that change
            // without their body moving are placed by the setters.
            if (pose == b.lastSynced) continue;
            b.lastSynced = pose;
            for (Slot cid : b.colliders) {
                ColliderSlot& c = colliders[cid];
                if (!c.live) continue;
                c.overlapObject->setWorldTransform(pose * c.shapeLocal);
                RefreshVolume(c);
            }
        }

        // Bounds that touch give candidates; the narrow phase decides.
        candidates.clear();
        // One collector serves all queries; self is set anew before each collider's.
        CandidateCollector collect;
        collect.impl = this;
        for (BodySlot& b : bodies) {
            if (!b.used) continue;
            for (Slot cid : b.colliders) {
                const ColliderSlot& c = colliders[cid];
                if (!c.live) continue;
                collect.self = cid;
                // Finds triggers for solids and triggers on bodies alike, wherever those triggers
                // sit. A static trigger makes no query of its own and relies on being found here.
                if (triggerTree.m_root)
                    triggerTree.collideTVNoStackAlloc(triggerTree.m_root, c.volume, queryStack, collect);
                // Solids on a body have no need of the static solids, as two solids never make a
                // trigger pair. Two body colliders, one of them a trigger, already meet through
                // the trigger tree.
                if (c.desc.isTrigger && staticSolidTree.m_root)
                    staticSolidTree.collideTVNoStackAlloc(staticSolidTree.m_root, c.volume, queryStack,
                                                          collect);
            }
        }
        // Two triggers on bodies find each other twice.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

        currentPairs.clear();
        for (uint64_t key : candidates) {
            OverlapProbe probe;
            overlap.contactPairTest(colliders[key >> 32].overlapObject.get(),
                                    colliders[key & 0xffffffffu].overlapObject.get(), probe);
            if (probe.hit) currentPairs.push_back(key);
        }

        events.clear();
        size_t i = 0, j = 0;
        // Merges the two sorted lists. With previous pairs {A, B} and current pairs {B, C} it
        // emits exit A, stay B and enter C, so events come out in key order and not grouped by
        // kind.
        while (i < previousPairs.size() || j < currentPairs.size()) {
            if (j == currentPairs.size() ||
                (i < previousPairs.size() && previousPairs[i] < currentPairs[j])) {
                Emit(TriggerEventKind::Exit, previousPairs[i++]);
            } else if (i == previousPairs.size() || currentPairs[j] < previousPairs[i]) {
                Emit(TriggerEventKind::Enter, currentPairs[j++]);
            } else {
                Emit(TriggerEventKind::Stay, currentPairs[j++]);
                ++i;
            }
        }
        // The new pairs become the reference for the next step, and the old buffer is kept for
        // reuse.
        previousPairs.swap(currentPairs);
    }

    void Emit(TriggerEventKind kind, uint64_t key) {
        // Both colliders still exist here, even for an exit, because destroying one forgets its
        // pairs. Enabled state and trigger flag changes forget them as well, so they bring no
        // exit.
        auto a = static_cast<Slot>(key >> 32);
        auto b = static_cast<Slot>(key & 0xffffffffu);
        events.push_back(
            {kind, ColliderIdOf(a), ColliderIdOf(b), colliders[a].desc.userData, colliders[b].desc.userData});
    }
};

// ---- PhysicsWorld ------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::Gravity() const {
    return FromBt(impl_->gravity);
}

void PhysicsWorld::Step(float fixedDt) {
    impl_->Step(fixedDt);
}
const std::vector<TriggerEvent>& PhysicsWorld::TriggerEvents() const {
    return impl_->events;
}

// ---- bodies ------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& m = *impl_;
    const Slot id = Impl::TakeSlot(m.bodies, m.freeBodies);
    Impl::BodySlot& b = m.bodies[id];
    b.desc = desc;
    // The null argument means no motion state: poses are read from and written to the body
    // directly. The empty shape is a placeholder until the first Flush builds the real one.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(desc.mass, kMinMass), nullptr, &m.emptyShape);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setWorldTransform(ToBt(desc.pose));
    // Starts the body without any motion; otherwise a kinematic one would seem to have travelled
    // from Bullet's default pose during its first step.
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    b.rb->setUserIndex(static_cast<int>(id));
    b.lastSynced = b.rb->getWorldTransform();
    // A fresh slot is dirty by default, and MarkDirty does nothing for a dirty body. Without this
    // line the body would never be queued and so never enter the world.
    b.dirty = false;
    m.MarkDirty(id);
    ++m.liveBodies;
    return m.BodyIdOf(id);
}

void PhysicsWorld::DestroyBody(BodyId body) {
    Impl& m = *impl_;
    const Slot slot = m.LiveBodySlot(body);
    Impl::BodySlot& b = m.bodies[slot];
    // Walks a copy, because DestroyJoint erases from the body's own list. The colliders below are
    // copied for the same reason.
    for (Slot j : std::vector<Slot>(b.joints)) DestroyJoint(m.JointIdOf(j));
    btTransform pose = b.rb->getWorldTransform();
    for (Slot cid : std::vector<Slot>(b.colliders)) {
        Impl::ColliderSlot& c = m.colliders[cid];
        // Colliders outlive their body and stay where they were, now standing alone in the world.
        // A body at (10, 0, 0) with a carrier of (0, 1, 0) and no rotation leaves its collider at
        // (10, 1, 0). Their pairs are forgotten on the way, so no exit follows.
        AttachCollider(m.ColliderIdOf(cid), kNoPhysicsId, FromBt(pose * c.carrier));
    }
    if (b.inWorld) m.dynamics.removeRigidBody(b.rb.get());
    if (b.compound) m.retiredCompounds.push_back(std::move(b.compound));
    // Also destroys the rigid body, which is why it has just left the world and why its joints
    // went first.
    Impl::FreeSlot(m.bodies, m.freeBodies, slot);
    --m.liveBodies;
}

bool PhysicsWorld::IsBody(BodyId body) const {
    return Impl::IsLive(impl_->bodies, body);
}

PhysicsPose PhysicsWorld::GetBodyPose(BodyId body) const {
    return FromBt(impl_->LiveBody(body).rb->getWorldTransform());
}

void PhysicsWorld::SetBodyPose(BodyId body, const PhysicsPose& pose) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    btTransform t = ToBt(pose);
    b.rb->setWorldTransform(t);
    // A kinematic body keeps its previous pose as the start of its motion,
    // so the step derives its velocity from the move.
    if (!b.desc.isKinematic) b.rb->setInterpolationWorldTransform(t);
    impl_->Wake(b);
}

Vector3 PhysicsWorld::GetVelocity(BodyId body) const {
    return FromBt(impl_->LiveBody(body).rb->getLinearVelocity());
}
void PhysicsWorld::SetVelocity(BodyId body, Vector3 velocity) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    // The step derives a kinematic body's velocity from its moves, so a value set here is ignored.
    if (b.desc.isKinematic) return;
    b.rb->setLinearVelocity(ToBt(velocity));
    // A zero velocity does not wake a sleeping body, so stopping one repeatedly lets it rest.
    if (velocity.SqrMagnitude() > 0) impl_->Wake(b);
}
Vector3 PhysicsWorld::GetAngularVelocity(BodyId body) const {
    return FromBt(impl_->LiveBody(body).rb->getAngularVelocity());
}
void PhysicsWorld::SetAngularVelocity(BodyId body, Vector3 radiansPerSecond) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    if (b.desc.isKinematic) return;
    // Removes spin about frozen axes: with Y frozen, (1, 2, 3) becomes (1, 0, 3).
    b.rb->setAngularVelocity(ToBt(radiansPerSecond) * b.rb->getAngularFactor());
    if (radiansPerSecond.SqrMagnitude() > 0) impl_->Wake(b);
}
void PhysicsWorld::AddImpulse(BodyId body, Vector3 impulse) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    if (b.desc.isKinematic) return;
    // Mass properties must be current for the velocity change to be right.
    if (b.dirty) impl_->Flush();
    b.rb->applyCentralImpulse(ToBt(impulse));
    impl_->Wake(b);
}
void PhysicsWorld::AddForce(BodyId body, Vector3 force) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    if (b.desc.isKinematic) return;
    // No flush is needed as for an impulse: Bullet gathers forces and divides by the mass during
    // the step, by which time the body has been rebuilt. The force is cleared after that step, so
    // a lasting push has to be added before each one.
    b.rb->applyCentralForce(ToBt(force));
    impl_->Wake(b);
}

const BodyDesc& PhysicsWorld::GetBodyDesc(BodyId body) const {
    // Refreshes the stored pose on demand, since the step moves the body without touching desc;
    // hence the const_cast. The reference points into the slot vector and must not be kept across
    // creating or destroying bodies.
    Impl::BodySlot& b = const_cast<Impl&>(*impl_).LiveBody(body);
    b.desc.pose = FromBt(b.rb->getWorldTransform());
    return b.desc;
}
void PhysicsWorld::SetMass(BodyId body, float mass) {
    // Stored as given; the lower limit is applied at the rebuild. LiveBody has thrown for a stale
    // id by then, so the plain slot is enough on the next line.
    impl_->LiveBody(body).desc.mass = mass;
    impl_->MarkDirty(SlotOf(body));
}
void PhysicsWorld::SetKinematic(BodyId body, bool isKinematic) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    if (b.desc.isKinematic == isKinematic) return;
    b.desc.isKinematic = isKinematic;
    if (isKinematic) {
        // Clears the motion in both velocities, so that a body later made dynamic again does not
        // resume the speed it had before.
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    // Makes the current pose the start of motion, so that the first kinematic step derives no
    // velocity from an older pose.
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    impl_->MarkDirty(SlotOf(body));
}
void PhysicsWorld::SetUseGravity(BodyId body, bool useGravity) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    b.desc.useGravity = useGravity;
    impl_->ApplyGravity(b);
    // A body at rest would otherwise hang asleep in place after its gravity is switched on.
    impl_->Wake(b);
}
void PhysicsWorld::SetContinuousCollision(BodyId body, bool continuous) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    if (b.desc.continuousCollision == continuous) return;
    b.desc.continuousCollision = continuous;
    impl_->MarkDirty(SlotOf(body));
}
void PhysicsWorld::SetDrag(BodyId body, float drag) {
    // Needs no rebuild, since Step reads drag from desc each time.
    impl_->LiveBody(body).desc.drag = drag;
}
void PhysicsWorld::SetAngularDrag(BodyId body, float angularDrag) {
    impl_->LiveBody(body).desc.angularDrag = angularDrag;
}
void PhysicsWorld::SetFreezeRotation(BodyId body, bool x, bool y, bool z) {
    Impl::BodySlot& b = impl_->LiveBody(body);
    b.desc.freezeRotationX = x;
    b.desc.freezeRotationY = y;
    b.desc.freezeRotationZ = z;
    btVector3 factor(x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f);
    // Takes effect at once and needs no rebuild; RebuildBody sets the same factor again from desc.
    // The next line cancels spin already present about the axes now frozen.
    b.rb->setAngularFactor(factor);
    b.rb->setAngularVelocity(b.rb->getAngularVelocity() * factor);
}
bool PhysicsWorld::IsSleeping(BodyId body) const {
    // A body that Bullet merely considers putting to sleep still counts as awake.
    return impl_->LiveBody(body).rb->getActivationState() == ISLAND_SLEEPING;
}

// ---- colliders ---------------------------------------------------------------

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc, BodyId body, const PhysicsPose& pose) {
    Impl& m = *impl_;
    // Resolved before a slot is taken, so that a stale body id throws with nothing changed.
    const Slot bodySlot = m.OptionalBodySlot(body);
    const Slot id = Impl::TakeSlot(m.colliders, m.freeColliders);
    Impl::ColliderSlot& c = m.colliders[id];
    c.desc = desc;
    c.body = bodySlot;
    // Relative to the body when there is one, otherwise a world pose.
    c.carrier = ToBt(pose);
    m.UpdateShapeLocal(c);
    m.MakeShapes(c);
    c.overlapObject = std::make_unique<btCollisionObject>();
    c.overlapObject->setUserIndex(static_cast<int>(id));
    c.staticObject = std::make_unique<btCollisionObject>();
    c.staticObject->setUserIndex(static_cast<int>(id));
    c.staticObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // The listing under the body is what makes the rebuild, which AddToWorlds asks for just below,
    // pick this collider up.
    if (bodySlot != kNoSlot) m.bodies[bodySlot].colliders.push_back(id);
    m.AddToWorlds(id);
    ++m.liveColliders;
    return m.ColliderIdOf(id);
}

void PhysicsWorld::DestroyCollider(ColliderId collider) {
    Impl& m = *impl_;
    const Slot slot = m.LiveColliderSlot(collider);
    Impl::ColliderSlot& c = m.colliders[slot];
    m.RemoveFromWorlds(slot);
    // Destroying a collider inside a zone sends no exit; whoever tracks what is inside has to
    // handle that.
    m.ForgetPairs(slot);
    if (c.body != kNoSlot) std::erase(m.bodies[c.body].colliders, slot);
    // The body may still hold the shape until it is rebuilt.
    m.retiredShapes.push_back(std::move(c.shape));
    Impl::FreeSlot(m.colliders, m.freeColliders, slot);
    --m.liveColliders;
}

bool PhysicsWorld::IsCollider(ColliderId collider) const {
    return Impl::IsLive(impl_->colliders, collider);
}
const ColliderDesc& PhysicsWorld::GetColliderDesc(ColliderId collider) const {
    return impl_->LiveCollider(collider).desc;
}

void PhysicsWorld::SetColliderDesc(ColliderId collider, const ColliderDesc& desc) {
    Impl& m = *impl_;
    const Slot slot = m.LiveColliderSlot(collider);
    Impl::ColliderSlot& c = m.colliders[slot];
    // A copy, because c.desc is overwritten below while the old values are still needed for
    // comparison.
    const ColliderDesc old = c.desc;
    bool geometry = old.shape != desc.shape || !(old.size == desc.size) || old.radius != desc.radius ||
                    old.height != desc.height || old.direction != desc.direction;
    bool membership = geometry || old.isTrigger != desc.isTrigger || old.enabled != desc.enabled ||
                      !(old.center == desc.center) || old.friction != desc.friction ||
                      old.bounciness != desc.bounciness;
    // Stored before the early return: user data alone needs no work in the worlds but must still
    // reach later events.
    c.desc.userData = desc.userData;
    if (!membership) return;
    // Runs while c.desc still holds the old values, so the leaf leaves the tree it is really in.
    m.RemoveFromWorlds(slot);
    // Switching trigger flag or enabled state starts the pairs afresh;
    // a change of size or offset keeps them, so a zone that grows sends no
    // second enter.
    if (old.isTrigger != desc.isTrigger || !desc.enabled) m.ForgetPairs(slot);
    c.desc = desc;
    m.UpdateShapeLocal(c);
    if (geometry) {
        // The body may point at the old shape until the next Flush, either directly or through its
        // compound.
        m.retiredShapes.push_back(std::move(c.shape));
        m.MakeShapes(c);
    }
    m.AddToWorlds(slot);
}

void PhysicsWorld::SetColliderEnabled(ColliderId collider, bool enabled) {
    // Works on a copy, so that SetColliderDesc can tell the new state from the stored one.
    ColliderDesc d = impl_->LiveCollider(collider).desc;
    if (d.enabled == enabled) return;
    d.enabled = enabled;
    SetColliderDesc(collider, d);
}

void PhysicsWorld::SetColliderPose(ColliderId collider, const PhysicsPose& pose) {
    Impl& m = *impl_;
    Impl::ColliderSlot& c = m.LiveCollider(collider);
    c.carrier = ToBt(pose);
    m.UpdateShapeLocal(c);
    if (c.live) m.PlaceOverlapObject(c);
    if (c.inDynamicsWorld) {
        c.staticObject->setWorldTransform(c.shapeLocal);
        // The world does not refresh the bounds of sleeping objects at each step, so without this
        // call bodies would go on meeting the collider at its old place.
        m.dynamics.updateSingleAabb(c.staticObject.get());
    }
    // A solid's offset is baked into the body's shape, so moving it means a rebuild; a trigger on
    // a body just has its test object moved.
    if (c.body != kNoSlot && !c.desc.isTrigger && c.desc.enabled) m.MarkDirty(c.body);
}

void PhysicsWorld::AttachCollider(ColliderId collider, BodyId body, const PhysicsPose& pose) {
    Impl& m = *impl_;
    const Slot slot = m.LiveColliderSlot(collider);
    // Both ids are checked before anything changes, so a stale one leaves the collider attached as
    // it was.
    const Slot bodySlot = m.OptionalBodySlot(body);
    Impl::ColliderSlot& c = m.colliders[slot];
    // Runs before c.body changes so that the old body loses the shape; AddToWorlds at the end
    // marks the new one. The collider goes to the end of the new body's list, which can matter for
    // whose friction counts.
    m.RemoveFromWorlds(slot);
    m.ForgetPairs(slot);
    if (c.body != kNoSlot) std::erase(m.bodies[c.body].colliders, slot);
    c.body = bodySlot;
    c.carrier = ToBt(pose);
    m.UpdateShapeLocal(c);
    if (bodySlot != kNoSlot) m.bodies[bodySlot].colliders.push_back(slot);
    m.AddToWorlds(slot);
}

BodyId PhysicsWorld::ColliderBody(ColliderId collider) const {
    return impl_->BodyIdOf(impl_->LiveCollider(collider).body);
}

// ---- joints ------------------------------------------------------------------

JointId PhysicsWorld::CreateConeTwistJoint(const ConeTwistJointDesc& desc) {
    Impl& m = *impl_;
    const Slot slotA = m.LiveBodySlot(desc.bodyA);
    const Slot slotB = m.OptionalBodySlot(desc.bodyB);
    btRigidBody& a = *m.bodies[slotA].rb;
    btVector3 axis = ToBt(desc.axis.Normalized());
    // A zero axis has no direction to turn towards, so the joint falls back to Y.
    if (axis.length2() < 1e-12f) axis.setValue(0, 1, 0);
    // Bullet twists a cone joint about the X axis of its frame, so the frame turns X onto the
    // wanted axis. Axis and anchor are in world space; multiplying by each body's inverse pose
    // then fixes the joint to where the bodies stand now, so they must be posed beforehand.
    btTransform frame(shortestArcQuat(btVector3(1, 0, 0), axis), ToBt(desc.anchor));
    std::unique_ptr<btConeTwistConstraint> c;
    if (slotB == kNoSlot) {
        c = std::make_unique<btConeTwistConstraint>(a, a.getWorldTransform().inverse() * frame);
    } else {
        btRigidBody& b = *m.bodies[slotB].rb;
        c = std::make_unique<btConeTwistConstraint>(a, b, a.getWorldTransform().inverse() * frame,
                                                    b.getWorldTransform().inverse() * frame);
    }
    // Limits arrive in degrees and Bullet takes radians: 45 becomes about 0.785.
    c->setLimit(desc.swingSpan1 * Mathf::kDeg2Rad, desc.swingSpan2 * Mathf::kDeg2Rad,
                desc.twistSpan * Mathf::kDeg2Rad);
    return m.AddJoint(slotA, slotB, std::move(c));
}

JointId PhysicsWorld::CreateHingeJoint(const HingeJointDesc& desc) {
    Impl& m = *impl_;
    const Slot slotA = m.LiveBodySlot(desc.bodyA);
    const Slot slotB = m.OptionalBodySlot(desc.bodyB);
    btRigidBody& a = *m.bodies[slotA].rb;
    btVector3 axis = ToBt(desc.axis.Normalized());
    if (axis.length2() < 1e-12f) axis.setValue(1, 0, 0);
    btVector3 anchor = ToBt(desc.anchor);
    const btTransform& ta = a.getWorldTransform();
    btVector3 pivotA = ta.invXform(anchor);
    // The transposed basis is the inverse rotation. A direction is turned but not shifted, unlike
    // the anchor, which goes through the whole inverse transform.
    btVector3 axisA = ta.getBasis().transpose() * axis;
    std::unique_ptr<btHingeConstraint> c;
    if (slotB == kNoSlot) {
        c = std::make_unique<btHingeConstraint>(a, pivotA, axisA);
    } else {
        btRigidBody& b = *m.bodies[slotB].rb;
        const btTransform& tb = b.getWorldTransform();
        c = std::make_unique<btHingeConstraint>(a, b, pivotA, tb.invXform(anchor), axisA,
                                                tb.getBasis().transpose() * axis);
    }
    // Without limits set, Bullet's hinge turns freely.
    if (desc.useLimits) c->setLimit(desc.lowerLimit * Mathf::kDeg2Rad, desc.upperLimit * Mathf::kDeg2Rad);
    return m.AddJoint(slotA, slotB, std::move(c));
}

void PhysicsWorld::DestroyJoint(JointId joint) {
    Impl& m = *impl_;
    const Slot slot = m.LiveJointSlot(joint);
    Impl::JointSlot& j = m.joints[slot];
    // A joint made since the last Flush, or taken out by a rebuild, is not in the world and needs
    // no removal.
    if (j.inWorld) m.dynamics.removeConstraint(j.constraint.get());
    // Both bodies drop the slot number; one left behind would make a later rebuild touch an
    // unrelated joint that had reused the slot.
    for (Slot b : {j.a, j.b})
        if (b != kNoSlot) std::erase(m.bodies[b].joints, slot);
    Impl::FreeSlot(m.joints, m.freeJoints, slot);
}

bool PhysicsWorld::IsJoint(JointId joint) const {
    return Impl::IsLive(impl_->joints, joint);
}

size_t PhysicsWorld::BodyCount() const {
    return impl_->liveBodies;
}
size_t PhysicsWorld::ColliderCount() const {
    return impl_->liveColliders;
}

}  // namespace engine
