/*
 * Awake hides the children, resets scale and rotation as the flags ask, then activates one child
 * by a plain draw or by an index from GameManager. ChangeRandom repeats only the hiding and the
 * plain draw, so it neither touches the transform nor consults GameManager.
 */
#include "visitors/RandomChildActive.h"

#include "core/GameManager.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"

PARK_REGISTER_COMPONENT(RandomChildActive);

void RandomChildActive::RegisterFields(engine::TypeBuilder<RandomChildActive>& t) {
    PARK_FIELD(t, isStaticActive);
    PARK_FIELD(t, isOverrideRotation);
    PARK_FIELD(t, isLocalZeroEuler);
    PARK_FIELD(t, objName);
    PARK_FIELD(t, categoryName);
    PARK_FIELD(t, isScaleOne);
    PARK_FIELD(t, isNotUnique);
}

void RandomChildActive::SetAllChildren(bool active) {
    for (engine::Transform* child : GetTransform().Children()) child->GetGameObject().SetActive(active);
}

void RandomChildActive::Awake() {
    engine::Transform& t = GetTransform();
    if (!isStaticActive) SetAllChildren(false);
    if (isScaleOne) t.SetLocalScale(engine::Vector3::One());
    if (!isOverrideRotation) t.SetRotation(engine::Quaternion::Identity());
    // Runs after the world reset and so wins: under a parent turned 90 degrees, the object ends
    // turned 90 degrees in the world.
    if (isLocalZeroEuler) t.SetLocalRotation(engine::Quaternion::Identity());
    // Returning only here lets the scale and rotation flags work for static children too.
    if (isStaticActive) return;
    const int count = t.ChildCount();
    if (count == 0) return;
    int index;
    if (isNotUnique) {
        index = engine::Random::Range(0, count);
    } else {
        std::string key = objName ? objName->Name() : std::string();
        // An unset objName adds nothing, leaving this object's name alone as the key.
        key += Name();
        index = GameManager::instance()->GetRandomIndex(categoryName, count, key);
    }
    t.GetChild(index)->GetGameObject().SetActive(true);
}

void RandomChildActive::ChangeRandom() {
    SetAllChildren(false);
    const int count = GetTransform().ChildCount();
    if (count == 0) return;
    GetTransform().GetChild(engine::Random::Range(0, count))->GetGameObject().SetActive(true);
}
