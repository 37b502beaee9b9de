#pragma once
// The scene references a ride station needs, kept beside it on the ride's
// object. A plain record: the station copies what it uses when it is created.
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"

namespace engine {
class VirtualCamera;
class Image;
class Text;
}  // namespace engine
class MoneyCollection;

class RideSetup : public engine::Behaviour {
    PARK_COMPONENT(RideSetup, engine::Behaviour)

public:
    // The ride's close-up camera while the keeper rides it.
    engine::Ref<engine::VirtualCamera> camManual;

    // UI fill images. The build circle's parent object is the build zone's
    // visual; the start circle's parent object is the start zone.
    engine::Ref<engine::Image> imgFillBuild;
    engine::Ref<engine::Image> imgFillStart;
    // The seat-upgrade circle; its parent object is the upgrade zone.
    engine::Ref<engine::Image> imgFillUpdateSeats;
    // The level circle (a level raises the fare); its parent object is the
    // level zone.
    engine::Ref<engine::Image> imgFillUpdateFare;

    // Stats text.
    engine::Ref<engine::Text> txtStatSeats;
    engine::Ref<engine::Text> txtStatFare;

    // Way points: visitors are called to pointIn; the station points the
    // Operation on it at itself when it is created.
    engine::Ref<engine::Transform> pointIn;
    engine::Ref<engine::Transform> pointOut;  // not read by the station

    // Fare / money: the ride's cash pile.
    engine::Ref<MoneyCollection> moneyColl;

    // Ride set-up objects.
    engine::Ref<engine::GameObject> statsObj;
    engine::Ref<engine::GameObject> moneyPickObj;
    engine::Ref<engine::GameObject> txtManagerAvailable;
    engine::Ref<engine::GameObject> txtManagerNotAvailable;
    engine::Ref<engine::GameObject> modelManager;
    engine::Ref<engine::Text> txtBuildCost;
    engine::Ref<engine::Transform> gate;
    // The price label of the seat-upgrade zone.
    engine::Ref<engine::Text> txtUpdateSeatsCost;
    // The level zone's price label, and its sign naming what a level adds
    // ("+15% FARE").
    engine::Ref<engine::Text> txtUpdateFareCost;
    engine::Ref<engine::Text> txtUpdateFareGain;
    // The ride's level as the station shows it ("Lv 3").
    engine::Ref<engine::Text> txtLevel;

    static void RegisterFields(engine::TypeBuilder<RideSetup>& t);
};
