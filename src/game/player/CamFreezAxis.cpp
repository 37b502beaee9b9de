/*
 * Rewrites the camera position after the Body stage: pinned axes take their fixed value, the
 * others pass through, and an optional height floor, kept in camPos between calls, is applied
 * last.
 */
#include "player/CamFreezAxis.h"

#include <algorithm>

PARK_REGISTER_COMPONENT(CamFreezAxis);

void CamFreezAxis::RegisterFields(engine::TypeBuilder<CamFreezAxis>& t) {
    PARK_FIELD(t, X_Position);
    PARK_FIELD(t, Y_Position);
    PARK_FIELD(t, Z_Position);
    PARK_FIELD(t, isXAxis);
    PARK_FIELD(t, isYAxis);
    PARK_FIELD(t, isZAxis);
    PARK_FIELD(t, isYOnlyUp);
}

void CamFreezAxis::PostPipelineStageCallback(engine::VirtualCamera&, engine::CameraStage stage,
                                             engine::CameraState& state, float) {
    // Only the position stage decides where the camera stands.
    if (stage != engine::CameraStage::Body || !IsEnabled()) return;
    const engine::Vector3 raw = state.rawPosition;
    const float x = isXAxis ? X_Position : raw.x;
    float y = isYAxis ? Y_Position : raw.y;
    const float z = isZAxis ? Z_Position : raw.z;
    // With the floor at 5, a y of 3 comes out as 5 and a y of 7 raises the floor to 7. A pinned
    // Y_Position below the floor is lifted as well.
    if (isYOnlyUp) {
        camPos = engine::Vector3{x, std::max(y, camPos.y), z};
        y = camPos.y;
    }
    state.rawPosition = engine::Vector3{x, y, z};
}
