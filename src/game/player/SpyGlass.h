#pragma once
// The overview zoom of the spy-glass zone: standing on the zone fills its
// circle; when full the overview camera takes over and the keeper is
// frozen; after 2.5 s of scaled game time a touch anywhere returns to the
// normal view.
#include "core/MonoSingleton.h"
#include "engine/tween/TweenHandle.h"
#include "player/ZoneTargets.h"

namespace engine {
class Image;
}  // namespace engine

class SpyGlass : public MonoSingleton<SpyGlass>, public SpyGlassZoneTarget {
    PARK_COMPONENT(SpyGlass, MonoSingleton<SpyGlass>)

public:
    engine::Ref<engine::Image> imgFillStart;       // the zone's fill circle
    engine::Ref<engine::GameObject> operationObj;  // the zone's marker, shown again on cancel
    engine::Ref<engine::GameObject> camObj;        // holds the overview camera; active during the zoom
    engine::TweenHandle tweenStartRideManual;      // not used
    bool isZoom = false;                           // a touch now ends the zoom

    static void RegisterFields(engine::TypeBuilder<SpyGlass>& t);

    // The keeper entered the zone: starts the fill (the zone always starts).
    void StartZoomOut() override;
    // The keeper left the zone: drains the fill.
    void CancelStartZoomOut() override;
    // The fill is full: the overview starts.
    void ZoomOut();
    // A touch after the lock: back to the normal view.
    void ZoomOutFinish();

    void Update() override;

    // Seconds of scaled game time before a touch can end the overview.
    static constexpr float kTouchLockSeconds = 2.5f;
};
