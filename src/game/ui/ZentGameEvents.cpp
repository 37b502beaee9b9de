/*
 * Passes game events on to the device services. Awake attaches the services to the world and Start
 * initializes three of them, after which other code can call in. LevelEvent sends each event to
 * attribution and then analytics, each with its own naming. GetReview runs a routine that requests
 * the store's review prompt, launches it and reports the outcome through the same two senders.
 */
#include "ui/ZentGameEvents.h"

#include <memory>
#include <string>

#include "core/GameManager.h"
#include "core/StoredProperty.h"
#include "engine/services/Services.h"

PARK_REGISTER_COMPONENT(ZentGameEvents);

namespace {
bool TutorialBuild() {
    GameManager* gm = GameManager::instance();
    return gm && gm->IsTutorial;
}
// Falls back to level 1 when there is no GameManager, so a review outcome can still be reported.
int LevelNow() {
    GameManager* gm = GameManager::instance();
    return gm ? gm->CurrentLevel() : 1;
}
}  // namespace

void ZentGameEvents::Awake() {
    MonoSingleton<ZentGameEvents>::Awake();
    // Attached in Awake so that the services are in place before Start uses them.
    engine::Services::AttachTo(GetWorld());
}

void ZentGameEvents::Start() {
    engine::DeviceServices& s = engine::Services::Get();
    s.analytics->Initialize();
    s.social->Initialize([] {});
    s.haptics->InitializeIOS();
}

void ZentGameEvents::Haptic(engine::HapticKind type) {
    // Read at every call, so a change in the settings panel takes effect at the next buzz.
    if (!PlayerSettings::IsHaptic().Get()) return;
    // No plain-vibration fallback, rumble on every connected controller.
    engine::Services::Get().haptics->Play(type, false, true, -1);
}

void ZentGameEvents::LevelEvent(LevelEvents type, int levelNumber, std::string_view rideName) {
    LevelEvent_Attribution(type, levelNumber, rideName);
    LevelEvent_Analytics(type, levelNumber, rideName);
}

// Builds the event name from the type: level 3 started gives "Lvl_Start_3". For RideBuilt and
// Review the rideName argument is itself the event name. RidePlay has no case and sends nothing.
void ZentGameEvents::LevelEvent_Attribution(LevelEvents type, int levelNumber, std::string_view rideName) {
    const std::string level = std::to_string(levelNumber);
    std::string name;
    switch (type) {
        case LevelEvents::LevelStarted:
            // The + binds tighter than the ?:, so a tutorial build sends plain "Tut_" with no
            // number. The level still travels in the "val" parameter.
            name = TutorialBuild() ? "Tut_" : "Lvl_Start_" + level;
            break;
        case LevelEvents::LevelFailed:
            name = TutorialBuild() ? "Tut_" : "Lvl_Failed_" + level;
            break;
        case LevelEvents::LevelCompleted:
            name = TutorialBuild() ? "Tut_" : "Lvl_Complete_" + level;
            break;
        case LevelEvents::RideBuilt:
        case LevelEvents::Review:
            name = std::string(rideName);
            break;
        default:
            return;
    }
    engine::AttributionParams params{{level, "val"}};
    engine::Services::Get().attribution->SendEvent(name, params);
}

void ZentGameEvents::LevelEvent_Analytics(LevelEvents type, int levelNumber, std::string_view rideName) {
    engine::IAnalytics& analytics = *engine::Services::Get().analytics;
    // A lambda, so the name is built only for the three progression cases.
    auto progressionName = [&] {
        return TutorialBuild() ? std::string("Tut_") : "Level_" + std::to_string(levelNumber);
    };
    switch (type) {
        case LevelEvents::LevelStarted:
            analytics.ProgressionEvent(engine::ProgressionStatus::Start, progressionName());
            break;
        case LevelEvents::LevelCompleted:
            analytics.ProgressionEvent(engine::ProgressionStatus::Complete, progressionName());
            break;
        case LevelEvents::LevelFailed:
            analytics.ProgressionEvent(engine::ProgressionStatus::Fail, progressionName());
            break;
        case LevelEvents::RideBuilt:
        case LevelEvents::Review:
            analytics.DesignEvent(rideName, 1.0f);
            break;
        default:
            break;
    }
}

void ZentGameEvents::GetReview() {
    StartRoutine(sendReviewRequest());
}

// The operations and the lambdas polling them are locals of the coroutine, so they stay alive
// across each wait and the captured references remain valid.
engine::Routine ZentGameEvents::sendReviewRequest() {
    // A new client for every request; a later request replaces it.
    _reviewManager = engine::Services::Get().review.get();
    std::shared_ptr<engine::ReviewOperation> request = _reviewManager->RequestReviewFlow();
    auto requestDone = [&request] { return request->IsDone(); };
    co_await engine::WaitUntil(requestDone);
    // A failed request is reported under its error name as the event name, and the prompt is not
    // launched.
    if (request->Error() != engine::ReviewErrorCode::NoError) {
        std::string code(engine::ReviewErrorCodeName(request->Error()));
        LevelEvent_Attribution(LevelEvents::Review, LevelNow(), code);
        LevelEvent_Analytics(LevelEvents::Review, LevelNow(), code);
        co_return;
    }
    // Kept in the member while the launch runs and cleared once it is done.
    _playReviewInfo = request->Info();
    std::shared_ptr<engine::ReviewOperation> launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
    auto launchDone = [&launch] { return launch->IsDone(); };
    co_await engine::WaitUntil(launchDone);
    _playReviewInfo.reset();
    // A launch without error is reported as "Review", a failed one under its error name.
    std::string outcome = launch->Error() != engine::ReviewErrorCode::NoError
                              ? std::string(engine::ReviewErrorCodeName(launch->Error()))
                              : std::string("Review");
    LevelEvent_Attribution(LevelEvents::Review, LevelNow(), outcome);
    LevelEvent_Analytics(LevelEvents::Review, LevelNow(), outcome);
}
