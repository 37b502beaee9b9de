#pragma once
// One service call as a row of the event table: a kind ("analytics.design",
// "attribution", "haptic", "review", ...), a name and a JSON payload. The
// local services store these; the recorders keep the same rows in a journal,
// so a test reads calls exactly as a state dump shows them.
#include <string>
#include <string_view>

#include "engine/services/DeviceServices.h"

namespace engine {

struct ServiceEvent {
    std::string kind;
    std::string name;
    std::string payload;

    bool operator==(const ServiceEvent&) const = default;

    // kind "analytics.init" / "social.init" / "haptic.init_ios", empty name, "{}".
    static ServiceEvent AnalyticsInit();
    static ServiceEvent SocialInit();
    static ServiceEvent HapticsInitIOS();
    // kind "analytics.progression", payload {"status":"Start"}.
    static ServiceEvent Progression(ProgressionStatus status, std::string_view name);
    // kind "analytics.design", payload {"value":1.0}.
    static ServiceEvent Design(std::string_view name, float value);
    // kind "attribution", payload the parameters as a JSON object in their order.
    static ServiceEvent Attribution(std::string_view name, const AttributionParams& params);
    // kind "haptic", name the kind's name, payload the play options.
    static ServiceEvent Haptic(HapticKind kind, bool fallbackVibrate, bool controllerRumble,
                               int controllerId);
    // kind "review", name "RequestReviewFlow" or "LaunchReviewFlow", payload
    // {"error":"<code name>"}; written when the step finishes.
    static ServiceEvent ReviewRequest(ReviewErrorCode error);
    static ServiceEvent ReviewLaunch(ReviewErrorCode error);

    // "kind name payload", for logs.
    std::string ToString() const;
};

}  // namespace engine
