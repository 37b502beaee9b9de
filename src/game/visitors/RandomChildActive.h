#pragma once
// Shows one random child of its object and hides the others. At creation
// the draw avoids children already shown by other objects of the same
// category where it can; ChangeRandom draws plainly.
#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"

class RandomChildActive : public engine::Behaviour {
    PARK_COMPONENT(RandomChildActive, engine::Behaviour)

public:
    bool isStaticActive = false;      // leave the children as the scene has them
    bool isOverrideRotation = false;  // keep the rotation (else the world rotation is zeroed)
    bool isLocalZeroEuler = false;
    // Its name, followed by this object's name, is the key the draw is registered under.
    engine::Ref<engine::GameObject> objName;
    std::string categoryName = "Category";
    bool isScaleOne = true;
    bool isNotUnique = false;  // plain random draw, no category
    static void RegisterFields(engine::TypeBuilder<RandomChildActive>& t);

    void ChangeRandom();
    void Awake() override;

private:
    void SetAllChildren(bool active);
};
