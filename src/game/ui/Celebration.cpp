/*
 * Plays a scene effect at the place of an event. Callers fetch the live instance through Current,
 * which may be null, and call the method for their event; that method passes its effect and a
 * position to Fire. Enabling and disabling the component keeps the shared reference up to date.
 */
#include "ui/Celebration.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"

PARK_REGISTER_COMPONENT(Celebration);

void Celebration::RegisterFields(engine::TypeBuilder<Celebration>& t) {
    PARK_FIELD(t, vfxRideBought);
    PARK_FIELD(t, vfxManagerHired);
    PARK_FIELD(t, vfxAreaUnlocked);
    PARK_FIELD(t, vfxCashCollected);
    PARK_FIELD(t, vfxBonusWon);
    PARK_FIELD(t, vfxUpgradeBought);
    PARK_FIELD(t, keeper);
}

Celebration* Celebration::Current() {
    return current_.Get();
}

void Celebration::OnEnable() {
    // The instance enabled last takes over from an earlier one.
    current_ = this;
}

void Celebration::OnDisable() {
    // Only the current holder clears the reference; otherwise disabling an old instance would drop
    // a newer one that has already taken over.
    if (current_.Get() == this) current_.Reset();
}

void Celebration::Fire(engine::ParticleSystem* effect, engine::Vector3 at) {
    // An effect left unset in the scene skips that celebration.
    if (!effect) return;
    // What is still in the air of the last time stays where it was.
    effect->GetTransform().SetPosition(at);
    effect->Play();
}

void Celebration::RideBought(const engine::Transform& station) {
    Fire(vfxRideBought.Get(), station.Position());
}

void Celebration::ManagerHired(const engine::Transform& hireZone) {
    Fire(vfxManagerHired.Get(), hireZone.Position());
}

void Celebration::AreaUnlocked(const engine::Transform& area) {
    Fire(vfxAreaUnlocked.Get(), area.Position());
}

void Celebration::CashCollected(const engine::Transform& pile) {
    Fire(vfxCashCollected.Get(), pile.Position());
}

void Celebration::UpgradeBought(const engine::Transform& station) {
    Fire(vfxUpgradeBought.Get(), station.Position());
}

void Celebration::BonusWon() {
    // This event brings no place of its own, so without a keeper nothing plays.
    if (const engine::Transform* at = keeper.Get()) Fire(vfxBonusWon.Get(), at->Position());
}
