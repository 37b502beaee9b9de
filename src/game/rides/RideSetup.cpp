/*
 * Exposes the ride station's scene references to the engine's component system by listing each
 * member of the record under its own name and then registering the type.
 */
#include "rides/RideSetup.h"

#include "economy/MoneyCollection.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

// RideSetup.h only forward-declares the camera, image, text and money classes, so their full
// definitions come from the includes above. A reference added to the header needs its own entry
// here too.
void RideSetup::RegisterFields(engine::TypeBuilder<RideSetup>& t) {
    PARK_FIELD(t, camManual);
    PARK_FIELD(t, imgFillBuild);
    PARK_FIELD(t, imgFillStart);
    PARK_FIELD(t, imgFillUpdateSeats);
    PARK_FIELD(t, imgFillUpdateFare);
    PARK_FIELD(t, txtStatSeats);
    PARK_FIELD(t, txtStatFare);
    PARK_FIELD(t, pointIn);
    PARK_FIELD(t, pointOut);
    PARK_FIELD(t, moneyColl);
    PARK_FIELD(t, statsObj);
    PARK_FIELD(t, moneyPickObj);
    PARK_FIELD(t, txtManagerAvailable);
    PARK_FIELD(t, txtManagerNotAvailable);
    PARK_FIELD(t, modelManager);
    PARK_FIELD(t, txtBuildCost);
    PARK_FIELD(t, gate);
    PARK_FIELD(t, txtUpdateSeatsCost);
    PARK_FIELD(t, txtUpdateFareCost);
    PARK_FIELD(t, txtUpdateFareGain);
    PARK_FIELD(t, txtLevel);
}

PARK_REGISTER_COMPONENT(RideSetup);
