#pragma once
// Device services the game reports to but does not own: product analytics,
// attribution, a social SDK, haptics and the store's in-app review prompt.
// Each is an interface; the game holds them in one DeviceServices bundle.
// Local implementations (LocalServices.h) write every call to the settings
// store's event table; recorders (RecordingServices.h) keep the calls for
// tests. Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class SettingsStore;

// The haptics library's patterns.
enum class HapticKind {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    None
};
// "Selection", "Success", ..., "None".
std::string_view HapticKindName(HapticKind kind);

// Controller rumble standing in for a phone's haptic pattern: motor strengths
// in [0, 1] and a length in seconds.
struct HapticRumble {
    float lowFrequency = 0.0f;
    float highFrequency = 0.0f;
    float seconds = 0.0f;
};
HapticRumble RumbleFor(HapticKind kind);
// Plays a rumble on a game controller: the haptic kind, its rumble, and the
// controller id as given to IHaptics::Play (-1: every controller).
using RumbleHandler = std::function<void(HapticKind kind, const HapticRumble& rumble, int controllerId)>;

enum class ProgressionStatus { Start, Complete, Fail };
// "Start", "Complete", "Fail".
std::string_view ProgressionStatusName(ProgressionStatus status);

// The review service's error codes.
enum class ReviewErrorCode { NoError, ErrorRequestingFlow, ErrorLaunchingFlow, PlayStoreNotFound };
// "NoError", "ErrorRequestingFlow", "ErrorLaunchingFlow", "PlayStoreNotFound".
std::string_view ReviewErrorCodeName(ReviewErrorCode code);

// How a simulated review flow ends: both steps succeed, the request fails
// (ErrorRequestingFlow), the request succeeds and the launch fails
// (ErrorLaunchingFlow), or there is no store app (PlayStoreNotFound on the
// request).
enum class ReviewOutcome { Ok, RequestError, LaunchError, StoreNotFound };
// "ok", "request-error", "launch-error", "store-not-found" (the flag values).
std::string_view ReviewOutcomeName(ReviewOutcome outcome);
std::optional<ReviewOutcome> ParseReviewOutcome(std::string_view text);

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view name) = 0;
    virtual void DesignEvent(std::string_view name, float value) = 0;
};

// Attribution parameters: text to text, in the order given.
using AttributionParams = std::vector<std::pair<std::string, std::string>>;

class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void SendEvent(std::string_view name, const AttributionParams& params) = 0;
};

class ISocial {
public:
    virtual ~ISocial() = default;
    // `onComplete` (may be empty) runs once initialisation has finished.
    virtual void Initialize(std::function<void()> onComplete) = 0;
};

class IHaptics {
public:
    virtual ~IHaptics() = default;
    // Prepares the iOS haptics engine; nothing elsewhere.
    virtual void InitializeIOS() = 0;
    // `fallbackVibrate`: buzz plainly where the device has no haptics.
    // `controllerRumble`: also rumble game controllers; `controllerId` -1
    // means every connected controller.
    virtual void Play(HapticKind kind, bool fallbackVibrate, bool controllerRumble, int controllerId) = 0;
};

// What a successful review-flow request hands back for the launch. Only the
// service that issued it can launch with it.
struct ReviewInfo {
    uint64_t id = 0;
    bool IsValid() const { return id != 0; }
};

// One asynchronous review step. The caller polls IsDone() (once per frame);
// Error() and Info() mean something once it is done.
class ReviewOperation {
public:
    bool IsDone() const { return done_; }
    ReviewErrorCode Error() const { return error_; }
    // The review info of a successful request; invalid otherwise.
    const ReviewInfo& Info() const { return info_; }

    // Called by the service that owns the operation.
    void Complete(ReviewErrorCode error, ReviewInfo info = {}) {
        done_ = true;
        error_ = error;
        info_ = info;
    }

private:
    bool done_ = false;
    ReviewErrorCode error_ = ReviewErrorCode::NoError;
    ReviewInfo info_;
};

class IReviewService {
public:
    virtual ~IReviewService() = default;
    // Asks the store for a review flow; the result holds the info to launch with.
    virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
    // Shows the store's prompt (or the store decides not to).
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
    // Advances the service's asynchronous work; the frame loop calls it once
    // per frame. An operation never finishes inside the call that started it.
    virtual void Tick() = 0;
};

// The five services, owned together.
struct DeviceServices {
    std::unique_ptr<IAnalytics> analytics;
    std::unique_ptr<IAttribution> attribution;
    std::unique_ptr<ISocial> social;
    std::unique_ptr<IHaptics> haptics;
    std::unique_ptr<IReviewService> review;

    // Once per frame.
    void Tick() {
        if (review) review->Tick();
    }
};

// Services that append each call (but a vibration's) to `store`'s event
// table. The store must outlive them. `rumble`, when given, plays haptics on
// controllers (see LocalHaptics::SetRumbleHandler to install it later).
// Recorders for tests: MakeRecordingServices in RecordingServices.h.
DeviceServices MakeLocalServices(SettingsStore& store, ReviewOutcome reviewOutcome,
                                 RumbleHandler rumble = {});

}  // namespace engine
