/*
 * Applies the world's sleep and frame rate settings at start, schedules the level-start event, and
 * hands out random child indices through the registry in ExtensionMethods, which is shared with
 * its other callers.
 */
#include "core/GameManager.h"

#include "core/ExtensionMethods.h"
#include "core/TorvMethods.h"
#include "ui/ZentGameEvents.h"

PARK_REGISTER_COMPONENT(GameManager);

void GameManager::RegisterFields(engine::TypeBuilder<GameManager>& t) {
    PARK_FIELD(t, IsTutorial);
    PARK_FIELD(t, isTesting);
}

void GameManager::Start() {
    engine::EngineSettings& settings = GetWorld().Settings();
    settings.sleepTimeout = engine::EngineSettings::kSleepNever;
    settings.targetFrameRate = 60;
    TorvMethods::Wait(
        [this] {
            // CurrentLevel is read when the wait ends, so a level changed during that second is
            // the one reported.
            ZentGameEvents::instance()->LevelEvent(ZentGameEvents::LevelEvents::LevelStarted, CurrentLevel(),
                                                   "");
        },
        1.0f, *this);
}

// The draw joins the history of categoryName, while objName keeps just the latest index for
// GetLastLevelChildIndex.
int GameManager::GetRandomIndex(const std::string& categoryName, int childCount, const std::string& objName) {
    int index = ExtensionMethods::GetRandomIndexChild(this, categoryName, childCount);
    ExtensionMethods::RandomChildRegister(this, objName, index);
    return index;
}
