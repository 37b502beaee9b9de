#pragma once
// The purchases the park offers at a moment, as the keeper finds them: every
// shown purchase zone (a ride to build, the hire, the second area, a seat
// upgrade, a ride's next level) that a walkable path leads to, each with its
// price from the game's own numbers. A zone behind a gate that has not
// opened yet (the second area's rides before the unlock) is not on offer.
//
// Reachability is asked of the walkable mesh once per zone and bake, so a
// look costs a walk over the park's stations and nothing else.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/runtime/Object.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine
class RideManager;
class HireManager;
class UnLockNewPart;
class PlayerMovements;

// What a purchase buys; the report and the chart name them so.
enum class PurchaseKind { Ride, Manager, Area, Seat, Level };
inline constexpr int kPurchaseKinds = 5;
// "ride", "manager", "area", "seat", "level".
std::string_view PurchaseKindName(PurchaseKind kind);

class ParkOffers {
public:
    struct Offer {
        PurchaseKind kind = PurchaseKind::Ride;
        std::string_view name;  // the ride's or area's object name; "" for the hire
        int64_t price = 0;      // whole dollars
    };

    // Learns the park's stations, hire zone and areas.
    void Learn(const engine::World& world);
    // The cheapest purchase on offer now, or none.
    std::optional<Offer> Cheapest(engine::World& world);
    // Every purchase on offer now (valid until the next call).
    const std::vector<Offer>& Open(engine::World& world);

private:
    bool Reachable(engine::World& world, engine::GameObject& zone);

    struct Reach {
        engine::Ref<engine::GameObject> zone;
        int bake = -1;
        bool reachable = true;
    };
    std::vector<engine::Ref<RideManager>> rides_;
    std::vector<engine::Ref<UnLockNewPart>> areas_;
    engine::Ref<HireManager> hire_;
    engine::Ref<PlayerMovements> keeper_;
    std::vector<Reach> reach_;
    std::vector<Offer> open_;
};
