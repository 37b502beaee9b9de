/*
 * Gives each instance its own look at Awake: a slightly varied animation speed and one randomly
 * chosen child switched on.
 */
#include "visitors/ActiveChildRandomWithAnim.h"

#include "engine/runtime/Random.h"

PARK_REGISTER_COMPONENT(ActiveChildRandomWithAnim);

void ActiveChildRandomWithAnim::RegisterFields(engine::TypeBuilder<ActiveChildRandomWithAnim>& t) {
    PARK_FIELD(t, anim);
    PARK_FIELD(t, childs);
}

void ActiveChildRandomWithAnim::Awake() {
    if (anim) anim->SetSpeed(engine::Random::Range(0.775f, 0.85f));
    if (childs.empty()) return;
    // Nothing is switched off here, so the children should start inactive.
    const auto k = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(childs.size())));
    if (childs[k]) childs[k]->SetActive(true);
}
