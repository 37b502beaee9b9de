#pragma once
// The one gateway from the game to the phone-platform services: analytics,
// attribution, social, haptics and the store's review prompt.
#include <optional>
#include <string_view>

#include "core/MonoSingleton.h"
#include "engine/services/DeviceServices.h"

class ZentGameEvents : public MonoSingleton<ZentGameEvents> {
    PARK_COMPONENT(ZentGameEvents, MonoSingleton<ZentGameEvents>)

public:
    enum class LevelEvents {
        LevelStarted = 0,
        LevelFailed = 1,
        LevelCompleted = 2,
        RideBuilt = 3,
        RidePlay = 4,
        Review = 5
    };

    // Plays one haptic pattern if the player has vibration on.
    void Haptic(engine::HapticKind type);
    // Reports one game event to attribution, then analytics.
    void LevelEvent(LevelEvents type, int levelNumber, std::string_view rideName);
    // Starts the review request sequence on this component.
    void GetReview();

    void Awake() override;
    void Start() override;

private:
    void LevelEvent_Attribution(LevelEvents type, int levelNumber, std::string_view rideName);
    void LevelEvent_Analytics(LevelEvents type, int levelNumber, std::string_view rideName);
    engine::Routine sendReviewRequest();

    engine::IReviewService* _reviewManager = nullptr;
    std::optional<engine::ReviewInfo> _playReviewInfo;
};
