/*
 * Turns the service enums into fixed texts and haptic kinds into rumble settings. ServiceEvent
 * builds its names and payloads from these texts, and LocalHaptics::Play passes RumbleFor's result
 * to the rumble handler. The functions keep no state, and ParseReviewOutcome is the inverse of
 * ReviewOutcomeName.
 */
#include "engine/services/DeviceServices.h"

namespace engine {

// The view points at a string literal, so it stays valid for the whole run. ServiceEvent::Haptic
// uses it as the event name, so a changed text also changes log lines and journal rows.
std::string_view HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return "Selection";
        case HapticKind::Success:
            return "Success";
        case HapticKind::Warning:
            return "Warning";
        case HapticKind::Failure:
            return "Failure";
        case HapticKind::LightImpact:
            return "LightImpact";
        case HapticKind::MediumImpact:
            return "MediumImpact";
        case HapticKind::HeavyImpact:
            return "HeavyImpact";
        case HapticKind::RigidImpact:
            return "RigidImpact";
        case HapticKind::SoftImpact:
            return "SoftImpact";
        case HapticKind::None:
            return "None";
    }
    // Reached just for a value outside the enumerators, such as one cast from an integer. With no
    // default label, a compiler can warn when a new enumerator lacks a case.
    return "None";
}

// The last number of each entry is the length: Failure lasts 0.2 seconds, Selection 0.03.
HapticRumble RumbleFor(HapticKind kind) {
    // Short, light taps for feedback on touches; longer, stronger ones for
    // outcomes. Lengths in seconds.
    switch (kind) {
        case HapticKind::Selection:
            return {0.0f, 0.35f, 0.03f};
        case HapticKind::Success:
            return {0.3f, 0.6f, 0.12f};
        case HapticKind::Warning:
            return {0.5f, 0.5f, 0.15f};
        case HapticKind::Failure:
            return {0.8f, 0.4f, 0.2f};
        case HapticKind::LightImpact:
            return {0.2f, 0.3f, 0.04f};
        case HapticKind::MediumImpact:
            return {0.45f, 0.45f, 0.05f};
        case HapticKind::HeavyImpact:
            return {0.8f, 0.6f, 0.06f};
        case HapticKind::RigidImpact:
            return {0.3f, 0.9f, 0.03f};
        case HapticKind::SoftImpact:
            return {0.4f, 0.1f, 0.07f};
        case HapticKind::None:
            // LocalHaptics::Play does not call its handler for None, so this default value does
            // not reach a controller from there.
            return {};
    }
    return {};
}

std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Start";
}

// The text becomes the "error" value in the payload of review events.
std::string_view ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::ErrorRequestingFlow:
            return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow:
            return "ErrorLaunchingFlow";
        case ReviewErrorCode::PlayStoreNotFound:
            return "PlayStoreNotFound";
    }
    return "NoError";
}

namespace {
// ParseReviewOutcome searches just this list, so a new outcome needs an entry here as well as a
// case in ReviewOutcomeName.
constexpr ReviewOutcome kOutcomes[] = {ReviewOutcome::Ok, ReviewOutcome::RequestError,
                                       ReviewOutcome::LaunchError, ReviewOutcome::StoreNotFound};
}

std::string_view ReviewOutcomeName(ReviewOutcome outcome) {
    switch (outcome) {
        case ReviewOutcome::Ok:
            return "ok";
        case ReviewOutcome::RequestError:
            return "request-error";
        case ReviewOutcome::LaunchError:
            return "launch-error";
        case ReviewOutcome::StoreNotFound:
            return "store-not-found";
    }
    return "ok";
}

// The match is exact and case-sensitive: "launch-error" gives LaunchError, while "Launch-Error" or
// an empty text gives nullopt.
std::optional<ReviewOutcome> ParseReviewOutcome(std::string_view text) {
    for (ReviewOutcome outcome : kOutcomes) {
        if (ReviewOutcomeName(outcome) == text) return outcome;
    }
    return std::nullopt;
}

}  // namespace engine
