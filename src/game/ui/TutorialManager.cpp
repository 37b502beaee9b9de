#include "ui/TutorialManager.h"

#include "core/ExtensionMethods.h"
#include "player/PlayerMovements.h"

PARK_REGISTER_COMPONENT(TutorialManager);

void TutorialManager::RegisterFields(engine::TypeBuilder<TutorialManager>& t) {
    PARK_FIELD(t, tutorial_1_AllObjs);
    PARK_METHOD(t, Tutorial_1_Off);
}

void TutorialManager::Start() {
    if (IsTutorial_1()) return;
    // The keeper waits for the tutorial from the first frame: a player who
    // walked off before it shows would be stopped mid-stride.
    PlayerMovements::instance()->SetMove(false, MoveHold::Tutorial);
    ExtensionMethods::Wait(
        *this, [this] { ExtensionMethods::SetActiveAll(tutorial_1_AllObjs, true); }, kShowDelay);
}

void TutorialManager::Tutorial_1_Off() {
    SetIsTutorial_1(true);
    ExtensionMethods::SetActiveAll(tutorial_1_AllObjs, false);
    PlayerMovements::instance()->SetMove(true, MoveHold::Tutorial);
}
