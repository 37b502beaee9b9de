#include "player/SpyGlass.h"

#include "core/ExtensionMethods.h"
#include "engine/input/Input.h"
#include "engine/widgets/Image.h"
#include "player/PlayerMovements.h"
#include "ui/ZentGameEvents.h"

PARK_REGISTER_COMPONENT(SpyGlass);
PARK_INSTALL_ZONE_TARGET(SpyGlassZoneTarget, SpyGlass);

void SpyGlass::RegisterFields(engine::TypeBuilder<SpyGlass>& t) {
    PARK_FIELD(t, imgFillStart).Required();
    PARK_FIELD(t, operationObj);
    PARK_FIELD(t, camObj).Required();
    PARK_FIELD(t, isZoom);
    PARK_METHOD(t, ZoomOut);
    PARK_METHOD(t, ZoomOutFinish);
}

void SpyGlass::StartZoomOut() {
    if (!imgFillStart) return;
    engine::Ref<SpyGlass> self(this);
    // The zones that fill through the shared handle replace each other's fill.
    ExtensionMethods::TwStartImageFillOperation(this, *imgFillStart, [self] {
        if (self) self->ZoomOut();
    });
}

void SpyGlass::CancelStartZoomOut() {
    if (!imgFillStart) return;
    engine::Ref<SpyGlass> self(this);
    ExtensionMethods::TwCancelImageFillOperation(this, *imgFillStart, [self] {
        if (!self) return;
        if (self->operationObj) self->operationObj->SetActive(true);
        self->isZoom = false;
    });
}

void SpyGlass::ZoomOut() {
    if (camObj) camObj->SetActive(true);
    // A touch right after the fill would end the overview at once; the lock
    // gives the player time to look.
    ExtensionMethods::Wait(
        *this, [this] { isZoom = true; }, kTouchLockSeconds);
    PlayerMovements::instance()->SetMove(false, MoveHold::Overview);
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Success);
}

void SpyGlass::ZoomOutFinish() {
    isZoom = false;
    if (camObj) camObj->SetActive(false);
    PlayerMovements::instance()->SetMove(true, MoveHold::Overview);
}

void SpyGlass::Update() {
    // A tap quicker than a frame (pressed and let go between two frames)
    // reads as a press that is no longer held: it ends the overview too.
    if (isZoom && (engine::Input::GetPointer() || engine::Input::GetPointerDown())) ZoomOutFinish();
}
