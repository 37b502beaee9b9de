/*
 * Draws one speed between minSpeed and maxSpeed in Awake for the Animator on this object; without
 * an Animator nothing happens.
 */
#include "visitors/RandomAnim.h"

#include "engine/animation/Animator.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"

PARK_REGISTER_COMPONENT(RandomAnim);

void RandomAnim::RegisterFields(engine::TypeBuilder<RandomAnim>& t) {
    PARK_FIELD(t, minSpeed);
    PARK_FIELD(t, maxSpeed);
}

void RandomAnim::Awake() {
    if (auto* anim = GetComponent<engine::Animator>())
        anim->SetSpeed(engine::Random::Range(minSpeed, maxSpeed));
}
