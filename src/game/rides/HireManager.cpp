/*
 * Sells managers through a hold-to-fill zone. CanAddManager shows the zone with the next price,
 * StartAddingManager checks the conditions and starts the fill, and the completed fill calls
 * AddManager, which takes the money and gives the manager to a station. The stored count of hires
 * sets the price, so it rises only after a payment has succeeded. A hire hides the zone, and a
 * delayed CanAddManager call brings it back while another station qualifies.
 */
#include "rides/HireManager.h"

#include <cmath>
#include <string>

#include "core/ExtensionMethods.h"
#include "core/GameManager.h"
#include "core/TorvMethods.h"
#include "economy/MoneyManager.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "rides/RideManager.h"
#include "ui/Celebration.h"
#include "ui/SoundManager.h"
#include "ui/ZentGameEvents.h"

PARK_INSTALL_ZONE_TARGET(HireZoneTarget, HireManager);

void HireManager::RegisterFields(engine::TypeBuilder<HireManager>& t) {
    PARK_FIELD(t, rides);
    PARK_FIELD(t, upgradeOperation);
    PARK_FIELD(t, imgFillStart);
    PARK_FIELD(t, managerCost);
    PARK_FIELD(t, notifyAddedManager);
}

int HireManager::PriceOfHire(int hiredBefore) {
    // managerInitialCost: the first four hires are the cheap ones.
    const int initialCost = hiredBefore < kCheapHires ? kFirstCost : kLaterCost;
    // Both the base and the multiplier depend on the count: with 3 hired the next costs 15000 x 4
    // = 60000, with 4 hired it costs 35000 x 5 = 175000.
    return initialCost * (hiredBefore + 1);
}

int HireManager::HirePrice() const {
    return PriceOfHire(TotalManagers());
}

bool HireManager::IsCandidate(const RideManager& station) const {
    return station.isBuilt() && !station.hasManager();
}

bool HireManager::HasCandidate() const {
    for (const engine::Ref<RideManager>& ref : rides)
        if (const RideManager* station = ref.Get(); station && IsCandidate(*station)) return true;
    return false;
}

void HireManager::CanAddManager(float /*currentMoney*/) {
    // With no candidate the method leaves before touching the zone, so the zone keeps whatever
    // state it had.
    if (!HasCandidate()) return;
    engine::GameObject* zone = upgradeOperation.Get();
    if (TotalManagers() < static_cast<int>(rides.size())) {
        if (engine::Text* label = managerCost.Get()) {
            SmallCurrency c = TorvMethods::GetSmallCurrency(static_cast<float>(std::abs(HirePrice())),
                                                            MidpointRounding::AwayFromZero, true, 2);
            label->SetText("$" + c.number + c.unit);
        }
        if (zone) zone->SetActive(true);
    } else if (zone) {
        zone->SetActive(false);
    }
}

bool HireManager::StartAddingManager() {
    if (TotalManagers() >= static_cast<int>(rides.size())) return false;
    // The balance is only compared here; the money is taken by Buy in AddManager, once the fill
    // completes.
    if (MoneyManager::instance()->currentMoney() < static_cast<float>(HirePrice())) return false;
    if (!HasCandidate()) return false;
    engine::Image* img = imgFillStart.Get();
    if (!img) return false;
    // The fill ends later, so the callback goes through a reference and does nothing if this
    // object is gone by then.
    engine::Ref<HireManager> self(this);
    tweenStartRideManual.Start(*img, [self] {
        if (HireManager* h = self.Get()) h->AddManager();
    });
    return true;
}

void HireManager::CancelStartAddingManager() {
    if (engine::Image* img = imgFillStart.Get()) tweenStartRideManual.Cancel(*img, {});
}

void HireManager::AddManager() {
    for (const engine::Ref<RideManager>& ref : rides) {
        RideManager* station = ref.Get();
        if (!station || !IsCandidate(*station)) continue;
        if (!MoneyManager::instance()->Buy(HirePrice())) {
            // Each further candidate is tried at the same price.
            ZentGameEvents::instance()->Haptic(engine::HapticKind::Failure);
            continue;
        }
        station->AddManager();
        SoundManager::instance()->Hire();
        // Celebrated where the keeper stands: the new manager starts at a
        // ride that may be far off screen.
        if (Celebration* party = Celebration::Current()) {
            engine::GameObject* zone = upgradeOperation.Get();
            party->ManagerHired(zone ? zone->GetTransform() : station->GetTransform());
        }
        // The count is raised after Buy because HirePrice reads it: with 2 hired, Buy asks 45000,
        // then 3 is stored and the notice shows 3.
        const int hired = TotalManagers() + 1;
        SetTotalManagers(hired);
        if (engine::Image* img = imgFillStart.Get()) img->SetFillAmount(0.0f);
        ZentGameEvents::instance()->Haptic(engine::HapticKind::Success);
        if (engine::GameObject* zone = upgradeOperation.Get()) zone->SetActive(false);
        if (engine::Text* notice = notifyAddedManager.Get()) {
            notice->SetText("Manager Hired For Ride " + std::to_string(hired));
            if (engine::Transform* panel = notice->GetTransform().Parent()) {
                engine::Ref<engine::GameObject> panelRef(panel->GetGameObject());
                panel->GetGameObject().SetActive(true);
                ExtensionMethods::Wait(
                    *this,
                    [panelRef] {
                        if (engine::GameObject* p = panelRef.Get()) p->SetActive(false);
                    },
                    kNoticeSeconds);
            }
        }
        // The zone stays hidden until this call, which offers the next hire at the price for the
        // raised count.
        ExtensionMethods::Wait(
            *this, [this] { CanAddManager(MoneyManager::instance()->currentMoney()); }, kRefreshSeconds);
        ZentGameEvents::instance()->LevelEvent(ZentGameEvents::LevelEvents::RideBuilt,
                                               GameManager::instance()->CurrentLevel(),
                                               "Add_Manager_to_" + station->Name());
        // One completed fill hires one manager, so the search ends at the first paid station.
        return;
    }
}

PARK_REGISTER_COMPONENT(HireManager);
