/*
 * Carries out the service calls by turning them into ServiceEvent rows, which Record appends to
 * the settings store and writes to the debug log. Haptic plays skip the store and may go on to the
 * rumble handler, while review steps are recorded from the simulation's callback when they finish.
 * The services hold the store by reference, so it must outlive them.
 */
#include "services/LocalServices.h"

#include "engine/runtime/Log.h"
#include "services/ServiceEvent.h"
#include "store/SettingsStore.h"

namespace engine {

namespace {

void Record(SettingsStore& store, const ServiceEvent& event) {
    store.AppendEvent(event.kind, event.name, event.payload);
    Log::Debug("services: " + event.ToString());
}

}  // namespace

void LocalAnalytics::Initialize() {
    Record(store_, ServiceEvent::AnalyticsInit());
}

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
    Record(store_, ServiceEvent::Progression(status, name));
}

void LocalAnalytics::DesignEvent(std::string_view name, float value) {
    Record(store_, ServiceEvent::Design(name, value));
}

void LocalAttribution::SendEvent(std::string_view name, const AttributionParams& params) {
    Record(store_, ServiceEvent::Attribution(name, params));
}

void LocalSocial::Initialize(std::function<void()> onComplete) {
    // Recorded before the callback runs, so events the callback causes come after this row.
    Record(store_, ServiceEvent::SocialInit());
    // Calling an empty std::function throws, hence the test.
    if (onComplete) onComplete();
}

void LocalHaptics::InitializeIOS() {
    Record(store_, ServiceEvent::HapticsInitIOS());
}

// The count goes up for None too. `fallbackVibrate` affects nothing but the log line.
void LocalHaptics::Play(HapticKind kind, bool fallbackVibrate, bool controllerRumble, int controllerId) {
    // A vibration is routine: several come a minute, which would make most of
    // the event table (and of every copy of the saved game the browser
    // keeps). It is counted and logged, never stored.
    ++played_;
    Log::Debug("services: " +
               ServiceEvent::Haptic(kind, fallbackVibrate, controllerRumble, controllerId).ToString());
    if (controllerRumble && rumble_ && kind != HapticKind::None) rumble_(kind, RumbleFor(kind), controllerId);
}

// The callback captures the store and not this object, so recording does not depend on where the
// service lives.
LocalReviewService::LocalReviewService(SettingsStore& store, ReviewOutcome outcome)
    : simulation_(outcome, [&store](const ServiceEvent& event) { Record(store, event); }) {}

DeviceServices MakeLocalServices(SettingsStore& store, ReviewOutcome reviewOutcome, RumbleHandler rumble) {
    DeviceServices services;
    services.analytics = std::make_unique<LocalAnalytics>(store);
    services.attribution = std::make_unique<LocalAttribution>(store);
    services.social = std::make_unique<LocalSocial>(store);
    auto haptics = std::make_unique<LocalHaptics>(store);
    // Installed while the pointer still has the concrete type, before it moves into the bundle.
    haptics->SetRumbleHandler(std::move(rumble));
    services.haptics = std::move(haptics);
    services.review = std::make_unique<LocalReviewService>(store, reviewOutcome);
    return services;
}

}  // namespace engine
