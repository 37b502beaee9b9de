/*
 * Works out what the player could buy right now by walking cached lists of rides, areas and the
 * hire. Learn must come first: it fills those lists and drops earlier path answers. Open then
 * rebuilds one shared list from live prices and zones, with Reachable as its last filter, and
 * Cheapest picks from that list. The returned reference and the name views in it last only as long
 * as the list and the named objects do.
 */
#include "app/ParkOffers.h"

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Image.h"
#include "nav/NavMesh.h"
#include "nav/NavigationSystem.h"
#include "player/PlayerMovements.h"
#include "rides/HireManager.h"
#include "rides/RideManager.h"
#include "rides/UnLockNewPart.h"

using engine::GameObject;

std::string_view PurchaseKindName(PurchaseKind kind) {
    switch (kind) {
        case PurchaseKind::Ride:
            return "ride";
        case PurchaseKind::Manager:
            return "manager";
        case PurchaseKind::Area:
            return "area";
        case PurchaseKind::Seat:
            return "seat";
        case PurchaseKind::Level:
            return "level";
    }
    return "?";
}

namespace {
bool Shown(const GameObject* zone) {
    return zone && zone->ActiveInHierarchy();
}
}  // namespace

void ParkOffers::Learn(const engine::World& world) {
    rides_.clear();
    areas_.clear();
    reach_.clear();
    keeper_ = nullptr;
    for (RideManager* ride : world.FindObjectsOfType<RideManager>(true)) rides_.emplace_back(ride);
    for (UnLockNewPart* area : world.FindObjectsOfType<UnLockNewPart>(true)) areas_.emplace_back(area);
    hire_ = world.FindObjectOfType<HireManager>(true);
    // Open adds at most three offers a ride, one an area and one hire, so the list never grows
    // past this: 10 rides and 1 area reserve 42 places for at most 32 offers.
    open_.reserve(4 * rides_.size() + areas_.size() + 1);
    reach_.reserve(open_.capacity());
}

// Answers from the entry for this zone when its bake number matches the current one, and otherwise
// searches a path from the keeper. With no keeper in the world it says yes without storing that,
// so a later call tries again.
bool ParkOffers::Reachable(engine::World& world, GameObject& zone) {
    const engine::NavigationSystem* nav = world.GetSystem<engine::NavigationSystem>();
    const engine::NavMesh* mesh = nav ? nav->Mesh() : nullptr;
    if (!mesh) return true;  // no walkable mesh: every zone is walked to straight
    const int bake = nav->SceneBakeCount();
    Reach* entry = nullptr;
    for (Reach& r : reach_)
        if (r.zone.Get() == &zone) entry = &r;
    if (!entry) {
        reach_.push_back({engine::Ref<GameObject>(&zone), -1, true});
        entry = &reach_.back();
    }
    if (entry->bake == bake) return entry->reachable;
    if (!keeper_) keeper_ = world.FindObjectOfType<PlayerMovements>();
    const PlayerMovements* keeper = keeper_.Get();
    if (!keeper) return true;
    const engine::NavPath p =
        mesh->FindPath(keeper->GetTransform().Position(), zone.GetTransform().Position());
    // Only a partial path counts as out of reach; any other status passes.
    entry->reachable = p.status != engine::NavPathStatus::Partial;
    entry->bake = bake;
    return entry->reachable;
}

const std::vector<ParkOffers::Offer>& ParkOffers::Open(engine::World& world) {
    open_.clear();
    auto offer = [&](GameObject* zone, PurchaseKind kind, std::string_view name, int64_t price) {
        // The cheap tests come first, so a hidden zone costs no path search, and Shown rejects a
        // null zone before it is dereferenced. A negative price means nothing to sell, while a
        // price of 0 is still an offer.
        if (price >= 0 && Shown(zone) && Reachable(world, *zone)) open_.push_back({kind, name, price});
    };
    for (const engine::Ref<RideManager>& ref : rides_) {
        RideManager* ride = ref.Get();
        if (!ride) continue;
        const std::string_view name = ride->GetGameObject().Name();
        if (ride->isBuiltRequire && !ride->isBuilt())
            offer(ride->BuildZone(), PurchaseKind::Ride, name, ride->rideBuildCost);
        offer(ride->UpgradeZone(), PurchaseKind::Seat, name, ride->NextSeatUpgradePrice());
        offer(ride->LevelZone(), PurchaseKind::Level, name, ride->NextLevelPrice());
    }
    if (HireManager* hire = hire_.Get())
        offer(hire->upgradeOperation.Get(), PurchaseKind::Manager, {}, hire->HirePrice());
    for (const engine::Ref<UnLockNewPart>& ref : areas_) {
        UnLockNewPart* area = ref.Get();
        if (!area || area->isBuiltPart2() || !area->imgFillStart) continue;
        // The area's zone is the object that holds its fill image, so an image without a parent
        // gives no offer.
        engine::Transform* zone = area->imgFillStart->GetTransform().Parent();
        if (zone) offer(&zone->GetGameObject(), PurchaseKind::Area, area->GetGameObject().Name(), area->cost);
    }
    return open_;
}

std::optional<ParkOffers::Offer> ParkOffers::Cheapest(engine::World& world) {
    std::optional<Offer> best;
    // The strict comparison keeps the earliest of equal prices: 500, 300, 300 gives the second
    // offer.
    for (const Offer& o : Open(world))
        if (!best || o.price < best->price) best = o;
    return best;
}
