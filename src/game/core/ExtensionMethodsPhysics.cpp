// The physics helpers of ExtensionMethods: rigid bodies, ragdolls and the
// name and tag tests on contacts.
#include "core/CollisionInfo.h"
#include "core/ExtensionMethods.h"
#include "core/TorvMethods.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Transform.h"

namespace {
// The getters return references, so the empty answer needs a string that outlives the call; a
// temporary would dangle.
const std::string& NoText() {
    static const std::string empty;
    return empty;
}
// The other object of a solid contact, or null when its collider is gone.
const engine::Collider* Other(const CollisionInfo& collision) {
    return collision.collider.Get();
}
}  // namespace

void ExtensionMethods::ZeroVelocity(engine::Rigidbody& rigid) {
    rigid.SetVelocity(engine::Vector3::Zero());
}

void ExtensionMethods::ZeroAngularVelocity(engine::Rigidbody& rigid) {
    rigid.SetAngularVelocity(engine::Vector3::Zero());
}

// Random is called once per body, so the parts fly apart instead of moving as one. With minForce
// (-1, 2, -1) and maxForce (1, 4, 1), each body gets its own upward impulse of 2 to 4 and a
// sideways push of at most 1 per axis. The zero vector passed first is ignored by Random.
void ExtensionMethods::RagDollForce(engine::Transform& transform, engine::Vector3 minForce,
                                    engine::Vector3 maxForce) {
    for (engine::Rigidbody* rigid : TorvMethods::GetRigidboidies(transform))
        rigid->AddForce(Random(engine::Vector3::Zero(), minForce, maxForce), engine::ForceMode::Impulse);
}

// Each flag is flipped on its own, not set to a common value: if one body is kinematic and another
// is not, they swap. A second call with the same arguments restores the first state, provided
// nothing else changed the flags or the hierarchy in between.
void ExtensionMethods::KinematicOnOff(engine::Transform& transform, bool isColliderOff) {
    for (engine::Rigidbody* rigid : TorvMethods::GetRigidboidies(transform))
        rigid->SetKinematic(!rigid->isKinematic);
    // isColliderOff only decides whether colliders are touched at all. The loop below flips them
    // too, so a collider that was disabled becomes enabled.
    if (!isColliderOff) return;
    // The keeper's own collider stays as it is when a ride toggles the
    // riders it carries.
    for (engine::Collider* collider : transform.GetComponentsInChildren<engine::Collider>())
        if (!collider->CompareTag("Player")) collider->SetEnabled(!collider->IsEnabled());
}

// Clears linear velocity only; any spin the bodies have is kept.
void ExtensionMethods::RagDollZeroVelocity(engine::Transform& transform) {
    for (engine::Rigidbody* rigid : TorvMethods::GetRigidboidies(transform)) ZeroVelocity(*rigid);
}

const std::string& ExtensionMethods::GetName(const engine::Collider& other) {
    return other.Name();
}
// Gives an empty string when the other collider is gone, which a caller cannot tell apart from an
// object with an empty name.
const std::string& ExtensionMethods::GetName(const CollisionInfo& collision) {
    const engine::Collider* other = Other(collision);
    return other ? other->Name() : NoText();
}

const std::string& ExtensionMethods::GetTag(const engine::Collider& other) {
    return other.Tag();
}
const std::string& ExtensionMethods::GetTag(const CollisionInfo& collision) {
    const engine::Collider* other = Other(collision);
    return other ? other->Tag() : NoText();
}

bool ExtensionMethods::IsWithName(const engine::Collider& other, std::string_view name) {
    return other.Name() == name;
}
// A collider that is gone matches no name, not even an empty one, whereas comparing GetName's
// result with "" would succeed.
bool ExtensionMethods::IsWithName(const CollisionInfo& collision, std::string_view name) {
    const engine::Collider* other = Other(collision);
    return other && other->Name() == name;
}

bool ExtensionMethods::IsWithTag(const engine::Collider& other, std::string_view tag) {
    return other.CompareTag(tag);
}
// False also when the collider is gone, so a negated test is true for such a contact.
bool ExtensionMethods::IsWithTag(const CollisionInfo& collision, std::string_view tag) {
    const engine::Collider* other = Other(collision);
    return other && other->CompareTag(tag);
}

// The comparison is case-sensitive, and an empty `text` matches every name: "Ride" matches "Ride
// (2)" but not "ride".
bool ExtensionMethods::IsNameStartWith(const engine::Collider& other, std::string_view text) {
    return std::string_view(other.Name()).starts_with(text);
}
bool ExtensionMethods::IsNameStartWith(const CollisionInfo& collision, std::string_view text) {
    const engine::Collider* other = Other(collision);
    return other && std::string_view(other->Name()).starts_with(text);
}

// Needs only the stored contacts, so it still answers after the other collider is gone. The
// emptiness test is required because front() on an empty vector is undefined.
engine::Vector3 ExtensionMethods::FirstContact(const CollisionInfo& collision) {
    return collision.contacts.empty() ? engine::Vector3::Zero() : collision.contacts.front().normal;
}
