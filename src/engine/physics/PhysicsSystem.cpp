#include "physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"

namespace engine {

namespace {

bool SamePose(const PhysicsPose& a, const PhysicsPose& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

bool SameDesc(const ColliderDesc& a, const ColliderDesc& b) {
    return a.shape == b.shape && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction && a.isTrigger == b.isTrigger &&
           a.enabled == b.enabled && a.friction == b.friction && a.bounciness == b.bounciness;
}

PhysicsPose WorldPose(const Transform& t) {
    return {t.Position(), t.Rotation()};
}

// The pose of `t` in the frame of the body's object, from local values only,
// so that it does not drift as the body moves.
PhysicsPose PoseInBody(const Transform& t, const Transform& body) {
    Vector3 p;
    Quaternion r;
    for (const Transform* x = &t; x && x != &body; x = x->Parent()) {
        p = x->LocalPosition() + x->LocalRotation() * Vector3::Scale(x->LocalScale(), p);
        r = x->LocalRotation() * r;
    }
    return {Vector3::Scale(body.LossyScale(), p), r};
}

// The largest change stamp of the transform and its parents.
uint64_t ChainStamp(const Transform& t) {
    uint64_t stamp = 0;
    for (const Transform* x = &t; x; x = x->Parent()) stamp = std::max(stamp, x->ChangeStamp());
    return stamp;
}

// The same over a run of colliders: siblings (a fence's boards, a ride's
// legs, the trees of one area) come one after another, so their parents'
// chain is walked once for all of them.
struct ChainStamps {
    const Transform* parent = nullptr;
    uint64_t parentStamp = 0;
    uint64_t Of(const Transform& t) {
        const Transform* p = t.Parent();
        if (p != parent || !p) {
            parent = p;
            parentStamp = p ? ChainStamp(*p) : 0;
        }
        return std::max(t.ChangeStamp(), parentStamp);
    }
};

int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* x = t.Parent(); x; x = x->Parent()) ++d;
    return d;
}

BodyDesc DescribeBody(const Rigidbody& rb) {
    BodyDesc d;
    d.pose = WorldPose(rb.GetTransform());
    d.mass = rb.mass;
    d.isKinematic = rb.isKinematic;
    d.useGravity = rb.useGravity;
    d.drag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.freezeRotationX = rb.freezeRotationX;
    d.freezeRotationY = rb.freezeRotationY;
    d.freezeRotationZ = rb.freezeRotationZ;
    d.continuousCollision = rb.continuousCollision;
    return d;
}

// The nearest live Rigidbody on the collider's object or a parent.
Rigidbody* BodyFor(const Collider& c) {
    Rigidbody* rb = c.GetComponentInParent<Rigidbody>();
    return rb && rb->Id() != kNoPhysicsId ? rb : nullptr;
}

}  // namespace

// ---- registration ------------------------------------------------------------

void PhysicsSystem::AddBody(Rigidbody& rb) {
    rb.synced_ = DescribeBody(rb);
    rb.pose_ = rb.synced_.pose;
    rb.physicsPose_ = rb.pose_;
    rb.stepStart_ = rb.pose_;
    rb.id_ = physics_.CreateBody(rb.synced_);
    rb.system_ = this;
    physics_.SetVelocity(rb.id_, rb.velocity_);
    physics_.SetAngularVelocity(rb.id_, rb.angularVelocity_);
    rb.depth_ = Depth(rb.GetTransform());
    auto at = std::upper_bound(bodies_.begin(), bodies_.end(), rb.depth_,
                               [](int d, const Rigidbody* b) { return d < b->depth_; });
    bodies_.insert(at, &rb);

    // Live colliders below it that were static until now move with it.
    for (Collider* c : rb.GetComponentsInChildren<Collider>()) {
        if (c->id_ == kNoPhysicsId || BodyFor(*c) != &rb) continue;
        c->body_ = &rb;
        c->pose_ = PoseInBody(c->GetTransform(), rb.GetTransform());
        physics_.AttachCollider(c->id_, rb.id_, c->pose_);
    }
    for (Joint* j : joints_) TryCreateJoint(*j);
}

void PhysicsSystem::RemoveBody(Rigidbody& rb) {
    if (rb.id_ == kNoPhysicsId) return;
    // The physics world removes the body's joints with it; they are made
    // again when both bodies are live.
    for (Joint* j : joints_)
        if (j->id_ != kNoPhysicsId && (j->bodyA_ == rb.id_ || j->bodyB_ == rb.id_)) j->id_ = kNoPhysicsId;
    rb.velocity_ = physics_.GetVelocity(rb.id_);
    rb.angularVelocity_ = physics_.GetAngularVelocity(rb.id_);
    physics_.DestroyBody(rb.id_);
    rb.id_ = kNoPhysicsId;
    rb.system_ = nullptr;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    // Its colliders stay where they are as static ones (or are about to go).
    for (Collider* c : colliders_)
        if (c->body_ == &rb) {
            c->body_ = nullptr;
            PlaceCollider(*c, true);
        }
}

void PhysicsSystem::AddCollider(Collider& c) {
    c.body_ = BodyFor(c);
    c.chainStamp_ = ChainStamp(c.GetTransform());
    c.scale_ = c.GetTransform().LossyScale();
    c.synced_ = c.Describe(c.scale_);
    c.pose_ = c.body_ ? PoseInBody(c.GetTransform(), c.body_->GetTransform()) : WorldPose(c.GetTransform());
    c.id_ = physics_.CreateCollider(c.synced_, c.body_ ? c.body_->id_ : kNoPhysicsId, c.pose_);
    colliders_.push_back(&c);
}

void PhysicsSystem::RemoveCollider(Collider& c) {
    if (c.id_ == kNoPhysicsId) return;
    // Its pairs are forgotten: leaving by being disabled sends no exit.
    physics_.DestroyCollider(c.id_);
    c.id_ = kNoPhysicsId;
    c.body_ = nullptr;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
}

void PhysicsSystem::AddJoint(Joint& j) {
    joints_.push_back(&j);
    TryCreateJoint(j);
}

void PhysicsSystem::RemoveJoint(Joint& j) {
    if (j.id_ != kNoPhysicsId) physics_.DestroyJoint(j.id_);
    j.id_ = kNoPhysicsId;
    joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end());
}

void PhysicsSystem::TryCreateJoint(Joint& j) {
    if (j.id_ != kNoPhysicsId) return;
    Rigidbody* a = j.GetComponent<Rigidbody>();
    Rigidbody* b = j.connectedBody.Get();
    if (!a || a->id_ == kNoPhysicsId) return;
    if (j.connectedBody.WasSet() && (!b || b->id_ == kNoPhysicsId)) return;
    // The joint's frames come from the bodies' poses: bring them up to date.
    for (Rigidbody* rb : {a, b}) {
        if (!rb) continue;
        PhysicsPose now = WorldPose(rb->GetTransform());
        if (!SamePose(now, rb->pose_)) {
            physics_.SetBodyPose(rb->id_, now);
            rb->pose_ = now;
        }
    }
    const Transform& t = j.GetTransform();
    j.bodyA_ = a->id_;
    j.bodyB_ = b ? b->id_ : kNoPhysicsId;
    j.id_ = j.Create(physics_, j.bodyA_, j.bodyB_, t.TransformPoint(j.anchor), t.TransformDirection(j.axis));
}

// ---- syncing -----------------------------------------------------------------

void PhysicsSystem::SyncBody(Rigidbody& rb) {
    BodyDesc& s = rb.synced_;
    BodyId id = rb.id_;
    if (s.mass != rb.mass) physics_.SetMass(id, s.mass = rb.mass);
    if (s.isKinematic != rb.isKinematic) physics_.SetKinematic(id, s.isKinematic = rb.isKinematic);
    if (s.useGravity != rb.useGravity) physics_.SetUseGravity(id, s.useGravity = rb.useGravity);
    if (s.drag != rb.drag) physics_.SetDrag(id, s.drag = rb.drag);
    if (s.angularDrag != rb.angularDrag) physics_.SetAngularDrag(id, s.angularDrag = rb.angularDrag);
    if (s.freezeRotationX != rb.freezeRotationX || s.freezeRotationY != rb.freezeRotationY ||
        s.freezeRotationZ != rb.freezeRotationZ) {
        s.freezeRotationX = rb.freezeRotationX;
        s.freezeRotationY = rb.freezeRotationY;
        s.freezeRotationZ = rb.freezeRotationZ;
        physics_.SetFreezeRotation(id, s.freezeRotationX, s.freezeRotationY, s.freezeRotationZ);
    }
    if (s.continuousCollision != rb.continuousCollision)
        physics_.SetContinuousCollision(id, s.continuousCollision = rb.continuousCollision);
}

void PhysicsSystem::SyncCollider(Collider& c, uint64_t stamp) {
    // Fields are compared every step (game code may write them at any
    // time); scale and pose only when a transform of the chain changed.
    const bool moved = stamp != c.chainStamp_;
    if (moved) {
        c.chainStamp_ = stamp;
        c.scale_ = c.GetTransform().LossyScale();
    }
    ColliderDesc d = c.Describe(c.scale_);
    if (!SameDesc(d, c.synced_)) {
        physics_.SetColliderDesc(c.id_, d);
        c.synced_ = d;
    }
    if (moved) PlaceCollider(c, false);
}

void PhysicsSystem::PlaceCollider(Collider& c, bool force) {
    // Colliders on the body's own object ride along with no pose of their own.
    if (c.body_ && &c.body_->GetGameObject() == &c.GetGameObject() && !force) return;
    PhysicsPose pose =
        c.body_ ? PoseInBody(c.GetTransform(), c.body_->GetTransform()) : WorldPose(c.GetTransform());
    if (!force && SamePose(pose, c.pose_)) return;
    c.pose_ = pose;
    physics_.SetColliderPose(c.id_, pose);
}

// ---- the step ----------------------------------------------------------------

void PhysicsSystem::OnFixedStep(World&, float fixedDeltaTime) {
    // Scene to physics: changed fields, and objects moved by game code.
    for (Rigidbody* rb : bodies_) {
        SyncBody(*rb);
        PhysicsPose now = WorldPose(rb->GetTransform());
        if (!SamePose(now, rb->pose_)) {
            physics_.SetBodyPose(rb->id_, now);
            rb->pose_ = now;
        }
        rb->stepStart_ = rb->pose_;
    }
    ChainStamps stamps;
    for (Collider* c : colliders_) SyncCollider(*c, stamps.Of(c->GetTransform()));
    for (Joint* j : joints_) TryCreateJoint(*j);

    physics_.Step(fixedDeltaTime);

    // Physics to scene: dynamic bodies move their objects, parents first.
    for (Rigidbody* rb : bodies_) {
        if (rb->isKinematic) continue;
        PhysicsPose p = physics_.GetBodyPose(rb->id_);
        Transform& t = rb->GetTransform();
        if (SamePose(p, rb->physicsPose_)) continue;
        rb->physicsPose_ = p;
        t.SetPosition(p.position);
        t.SetRotation(p.rotation);
        // What the transform reads back, so that only a real move by game
        // code counts as a teleport next step.
        rb->pose_ = WorldPose(t);
    }

    // Trigger events. Callbacks may disable or destroy colliders and create
    // new ones, so the step's events are held by reference first.
    pending_.clear();
    for (const TriggerEvent& e : physics_.TriggerEvents())
        pending_.push_back(
            {e.kind, static_cast<Collider*>(e.userDataA), static_cast<Collider*>(e.userDataB)});
    // A collider whose object is being destroyed (at the end of this frame)
    // is already gone as far as contacts go.
    auto present = [](const Collider* c) { return c && c->IsLive() && !c->IsDestroyPending(); };
    for (const PendingEvent& e : pending_) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!present(a) || !present(b)) continue;
        Deliver(e.kind, *a, *b);
        if (!present(a) || !present(b)) continue;
        Deliver(e.kind, *b, *a);
    }
}

bool PhysicsSystem::DrawPose(const Rigidbody& rb, float fraction, PhysicsPose& out) const {
    if (rb.id_ == kNoPhysicsId || rb.isKinematic || rb.interpolation != RigidbodyInterpolation::Interpolate)
        return false;
    if (SamePose(rb.stepStart_, rb.pose_)) return false;
    // Moved by game code since the step (a teleport): drawn where it now is.
    if (!SamePose(WorldPose(rb.GetTransform()), rb.pose_)) return false;
    out.position = Vector3::LerpUnclamped(rb.stepStart_.position, rb.pose_.position, fraction);
    out.rotation = Quaternion::Slerp(rb.stepStart_.rotation, rb.pose_.rotation, fraction);
    return true;
}

void PhysicsSystem::DrawPoses(float fraction, std::vector<DrawnBody>& out) const {
    out.clear();
    PhysicsPose drawn;
    for (const Rigidbody* rb : bodies_)
        if (DrawPose(*rb, fraction, drawn)) out.push_back({&rb->GetTransform(), rb->pose_, drawn});
}

Vector3 PhysicsSystem::DrawnPosition(const Transform& t, float fraction) const {
    for (const Transform* x = &t; x; x = x->Parent()) {
        const Rigidbody* rb = x->GetGameObject().GetComponent<Rigidbody>();
        if (!rb || rb->id_ == kNoPhysicsId) continue;
        PhysicsPose drawn;
        if (!DrawPose(*rb, fraction, drawn)) break;
        Quaternion q = drawn.rotation * rb->pose_.rotation.Inverse();
        return q * (t.Position() - rb->pose_.position) + drawn.position;
    }
    return t.Position();
}

Vector3 PhysicsSystem::DrawnPositionIn(const World& world, const Transform& t) {
    const PhysicsSystem* physics = world.GetSystem<PhysicsSystem>();
    return physics ? physics->DrawnPosition(t, world.FixedStepFraction()) : t.Position();
}

void PhysicsSystem::Deliver(TriggerEventKind kind, Collider& self, Collider& other) {
    DeliverTo(self.GetGameObject(), kind, other);
    Rigidbody* rb = self.body_;
    if (rb && &rb->GetGameObject() != &self.GetGameObject() && self.IsLive())
        DeliverTo(rb->GetGameObject(), kind, other);
}

void PhysicsSystem::DeliverTo(GameObject& object, TriggerEventKind kind, Collider& other) {
    Ref<Collider> otherRef(&other);
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        if (!object.ActiveInHierarchy() || !otherRef) return;
        Component& c = object.ComponentAt(i);
        if (!(c.Type().hooks & kHookTriggers) || !c.IsAwake()) continue;
        // Behaviours hear their object's contacts even while disabled, so a
        // contact can switch one on.
        auto& b = static_cast<Behaviour&>(c);
        switch (kind) {
            case TriggerEventKind::Enter:
                b.OnTriggerEnter(other);
                break;
            case TriggerEventKind::Stay:
                b.OnTriggerStay(other);
                break;
            case TriggerEventKind::Exit:
                b.OnTriggerExit(other);
                break;
        }
    }
}

}  // namespace engine
