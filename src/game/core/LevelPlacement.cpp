/*
 * Moves the road and the finish section once, in Awake, to the positions held in the component's
 * fields, skipping a reference that is unset.
 */
#include "core/LevelPlacement.h"

PARK_REGISTER_COMPONENT(LevelSpec);

void LevelSpec::RegisterFields(engine::TypeBuilder<LevelSpec>& t) {
    PARK_FIELD(t, road);
    PARK_FIELD(t, roadStartFrom);
    PARK_FIELD(t, finishSection);
    PARK_FIELD(t, finishSectionPosition);
}

void LevelSpec::Awake() {
    if (road) road->SetLocalPosition(roadStartFrom);
    if (finishSection) finishSection->SetPosition(finishSectionPosition);
}
