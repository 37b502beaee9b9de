#pragma once
// Keeps the screen awake at 60 frames per second, keeps the stored level
// number and reports the level start one second after start.
#include <string>

#include "core/MonoSingleton.h"
#include "core/StoredProperty.h"

class GameManager : public MonoSingleton<GameManager> {
    PARK_COMPONENT(GameManager, MonoSingleton<GameManager>)

public:
    bool IsTutorial = false;
    bool isTesting = false;
    static void RegisterFields(engine::TypeBuilder<GameManager>& t);

    // Stored under "CurrentLevel" (default 1): 1 plus the rides bought.
    int CurrentLevel() const { return level_.Get(); }
    void SetCurrentLevel(int value) { level_.Set(value); }

    // A non-repeating random child index for the category, registered under objName.
    int GetRandomIndex(const std::string& categoryName, int childCount, const std::string& objName);

    void Start() override;

private:
    StoredInt level_{std::string(StoreKeys::kCurrentLevel), 1, 1, StoreRanges::kMaxLevel};
};
