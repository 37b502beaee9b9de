#pragma once
// The hire zone: sells managers, one at a time and each dearer than the
// last, to the first bought ride (in list order) that has none yet.
#include <vector>

#include "core/HoldFill.h"
#include "core/MonoSingleton.h"
#include "core/StoredProperty.h"
#include "engine/runtime/GameObject.h"
#include "player/ZoneTargets.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class RideManager;

class HireManager : public MonoSingleton<HireManager>, public HireZoneTarget {
    PARK_COMPONENT(HireManager, MonoSingleton<HireManager>)

public:
    // Every station that can get a manager; the order is the hiring order.
    std::vector<engine::Ref<RideManager>> rides;
    engine::Ref<engine::GameObject> upgradeOperation;  // the hire zone
    engine::Ref<engine::Image> imgFillStart;
    engine::Ref<engine::Text> managerCost;
    // Text of the hired notice; its parent object is the notice panel.
    engine::Ref<engine::Text> notifyAddedManager;
    HoldFill tweenStartRideManual;  // the hire fill, or its reset

    static void RegisterFields(engine::TypeBuilder<HireManager>& t);

    // Stored under "CurrentManagerIndex": managers hired over the whole game.
    int TotalManagers() const { return totalStore_.Get(); }
    void SetTotalManagers(int value) { totalStore_.Set(value); }

    // The price of the next hire, in whole dollars.
    int HirePrice() const;
    // The price of a hire when `hiredBefore` managers have been hired.
    static int PriceOfHire(int hiredBefore);
    int64_t OfferPrice() const override { return HirePrice(); }

    // Shows the zone with the next price while a bought ride lacks a manager.
    // The balance argument is not used.
    void CanAddManager(float currentMoney);
    bool StartAddingManager() override;
    void CancelStartAddingManager() override;
    // The hire itself, when the fill completes.
    void AddManager();

    // Its own creation step, which does nothing: the hire manager is
    // registered by the first instance() read.
    void Awake() override {}

    // Timings (seconds of scaled game time).
    static constexpr float kNoticeSeconds = 4.0f;
    static constexpr float kRefreshSeconds = 7.0f;
    // Price steps (dollars): the first four hires, then the dearer ones.
    static constexpr int kFirstCost = 15000, kLaterCost = 35000, kCheapHires = 4;

private:
    bool IsCandidate(const RideManager& station) const;
    bool HasCandidate() const;

    StoredInt totalStore_{std::string(StoreKeys::kCurrentManagerIndex), 0, 0, StoreRanges::kMaxManagers};
};
