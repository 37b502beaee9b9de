/*
 * Builds the event rows for the service calls, with the payload as compact JSON text. Rows compare
 * by that text, so the order of keys matters, and ordered_json keeps them as inserted.
 */
#include "services/ServiceEvent.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace engine {

namespace {

// dump() throws if a string in the payload is not valid UTF-8; the name is not part of the payload
// and is not checked here.
ServiceEvent Make(std::string_view kind, std::string_view name, const nlohmann::ordered_json& payload) {
    return ServiceEvent{std::string(kind), std::string(name), payload.dump()};
}

}  // namespace

ServiceEvent ServiceEvent::AnalyticsInit() {
    return {"analytics.init", "", "{}"};
}
ServiceEvent ServiceEvent::SocialInit() {
    return {"social.init", "", "{}"};
}
ServiceEvent ServiceEvent::HapticsInitIOS() {
    return {"haptic.init_ios", "", "{}"};
}

ServiceEvent ServiceEvent::Progression(ProgressionStatus status, std::string_view name) {
    return Make("analytics.progression", name, {{"status", ProgressionStatusName(status)}});
}

ServiceEvent ServiceEvent::Design(std::string_view name, float value) {
    // Through the float's shortest text, so 0.1f reads 0.1 rather than the
    // digits of its widened double.
    char text[32];
    // to_chars writes no terminating zero, so the end pointer marks where the text stops. NaN and
    // infinity also pass through here, and dump() then writes them as null.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double widened = 0.0;
    std::from_chars(text, end, widened);
    return Make("analytics.design", name, {{"value", widened}});
}

ServiceEvent ServiceEvent::Attribution(std::string_view name, const AttributionParams& params) {
    // Starts as an explicit object so that empty parameters give {} and not null. Should a key
    // repeat, it keeps its first place and takes the last value.
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) payload[key] = value;
    return Make("attribution", name, payload);
}

ServiceEvent ServiceEvent::Haptic(HapticKind kind, bool fallbackVibrate, bool controllerRumble,
                                  int controllerId) {
    return Make("haptic", HapticKindName(kind),
                {{"fallbackVibrate", fallbackVibrate},
                 {"controllerRumble", controllerRumble},
                 {"controllerId", controllerId}});
}

ServiceEvent ServiceEvent::ReviewRequest(ReviewErrorCode error) {
    return Make("review", "RequestReviewFlow", {{"error", ReviewErrorCodeName(error)}});
}

ServiceEvent ServiceEvent::ReviewLaunch(ReviewErrorCode error) {
    return Make("review", "LaunchReviewFlow", {{"error", ReviewErrorCodeName(error)}});
}

std::string ServiceEvent::ToString() const {
    // An empty name leaves two spaces: "social.init  {}".
    return kind + " " + name + " " + payload;
}

}  // namespace engine
