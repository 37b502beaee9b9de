#pragma once
// The one-time first tutorial: on a first run the keeper is held from the
// first frame and 3 s later its objects show, until Tutorial_1_Off (bound
// in the scene to whatever marks the step done) ends it for good.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/StoredProperty.h"
#include "engine/runtime/GameObject.h"

class TutorialManager : public MonoSingleton<TutorialManager> {
    PARK_COMPONENT(TutorialManager, MonoSingleton<TutorialManager>)

public:
    static void RegisterFields(engine::TypeBuilder<TutorialManager>& t);

    // Done before: true for any stored value but 0 (default 0).
    bool IsTutorial_1() const { return done_.Get(); }
    void SetIsTutorial_1(bool value) const { done_.Set(value); }

    // Arms the tutorial unless it was done before.
    void Start() override;
    // Ends the tutorial for good: stores it done, hides it, frees the keeper.
    void Tutorial_1_Off();

    static constexpr float kShowDelay = 3.0f;  // seconds of game time after start

private:
    std::vector<engine::Ref<engine::GameObject>> tutorial_1_AllObjs;

    StoredFlag done_{std::string(StoreKeys::kIsTutorial1), FlagRule::NonZeroIsTrue, 0};
};
