#pragma once
// The park celebrates: particle effects at the moments a player enjoys.
// Each is an effect of the scene (a particle system with the systems below
// it), moved to where the moment happens and played there: confetti over a
// ride just bought, sparkles at the hire zone a manager is hired at, a
// celebration along the wall as the second area opens, coins springing from
// a cash pile collected, coins from the keeper at a bonus won, and sparkles
// rising round a ride when an upgrade is bought there (a seat or a level;
// any purchase at a ride's upgrade zones celebrates with UpgradeBought).
//
// It is found, never made: a scene without one celebrates nothing, and the
// small worlds of the rules' tests need none. An effect draws no random
// number from the game and changes nothing the game keeps.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

class Celebration : public engine::Behaviour {
    PARK_COMPONENT(Celebration, engine::Behaviour)

public:
    static void RegisterFields(engine::TypeBuilder<Celebration>& t);
    // The live one in the scene, or null.
    static Celebration* Current();

    // Each at the object the moment happens at (its origin).
    void RideBought(const engine::Transform& station);
    void ManagerHired(const engine::Transform& hireZone);
    void AreaUnlocked(const engine::Transform& area);
    void CashCollected(const engine::Transform& pile);
    void UpgradeBought(const engine::Transform& station);
    // At the keeper, who rides the ride whose bar paid it.
    void BonusWon();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::ParticleSystem> vfxRideBought;
    engine::Ref<engine::ParticleSystem> vfxManagerHired;
    engine::Ref<engine::ParticleSystem> vfxAreaUnlocked;
    engine::Ref<engine::ParticleSystem> vfxCashCollected;
    engine::Ref<engine::ParticleSystem> vfxBonusWon;
    engine::Ref<engine::ParticleSystem> vfxUpgradeBought;
    engine::Ref<engine::Transform> keeper;  // where a bonus is celebrated

    static void Fire(engine::ParticleSystem* effect, engine::Vector3 at);
    static inline engine::Ref<Celebration> current_;
};
