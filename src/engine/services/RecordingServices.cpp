/*
 * Keeps the calls made to each service as typed values and adds matching ServiceEvent rows to one
 * journal shared by all five recorders. Review steps differ: the call is counted or kept at once,
 * but its row appears when Tick finishes the step. MakeRecordingServices builds the set and keeps
 * typed pointers beside the owning ones.
 */
#include "services/RecordingServices.h"

#include <algorithm>
#include <utility>

namespace engine {

void RecordingAnalytics::Initialize() {
    ++initializeCalls;
    journal_->push_back(ServiceEvent::AnalyticsInit());
}

void RecordingAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
    // The name is copied into a string because the caller's view may not outlive the call.
    progressions.push_back({status, std::string(name)});
    journal_->push_back(ServiceEvent::Progression(status, name));
}

void RecordingAnalytics::DesignEvent(std::string_view name, float value) {
    designs.push_back({std::string(name), value});
    journal_->push_back(ServiceEvent::Design(name, value));
}

void RecordingAttribution::SendEvent(std::string_view name, const AttributionParams& params) {
    events.push_back({std::string(name), params});
    journal_->push_back(ServiceEvent::Attribution(name, params));
}

void RecordingSocial::Initialize(std::function<void()> onComplete) {
    ++initializeCalls;
    journal_->push_back(ServiceEvent::SocialInit());
    // Empty callbacks are kept too, so check an entry before running it later.
    callbacks.push_back(onComplete);
    // Runs the parameter and not the stored copy: a callback that calls Initialize again can make
    // the vector reallocate, which would move the stored one while it runs.
    if (completeAtOnce && onComplete) onComplete();
}

void RecordingHaptics::InitializeIOS() {
    ++initializeIOSCalls;
    journal_->push_back(ServiceEvent::HapticsInitIOS());
}

void RecordingHaptics::Play(HapticKind kind, bool fallbackVibrate, bool controllerRumble, int controllerId) {
    plays.push_back({kind, fallbackVibrate, controllerRumble, controllerId});
    journal_->push_back(ServiceEvent::Haptic(kind, fallbackVibrate, controllerRumble, controllerId));
}

size_t RecordingHaptics::Count(HapticKind kind) const {
    return static_cast<size_t>(std::count_if(plays.begin(), plays.end(),
                                             [kind](const HapticPlay& play) { return play.kind == kind; }));
}

// The callback writes to `finished` and `journal_` through `this`. Both are declared before
// `simulation_`, so they are constructed before it and destroyed after it.
RecordingReviewService::RecordingReviewService(std::shared_ptr<ServiceJournal> journal)
    : journal_(std::move(journal)), simulation_(ReviewOutcome::Ok, [this](const ServiceEvent& event) {
          finished.push_back(event);
          journal_->push_back(event);
      }) {}

std::shared_ptr<ReviewOperation> RecordingReviewService::RequestReviewFlow() {
    ++requestCalls;
    return simulation_.Request();
}

std::shared_ptr<ReviewOperation> RecordingReviewService::LaunchReviewFlow(const ReviewInfo& info) {
    launches.push_back(info);
    return simulation_.Launch(info);
}

RecordingServices MakeRecordingServices() {
    RecordingServices recording;
    recording.journal = std::make_shared<ServiceJournal>();
    auto analytics = std::make_unique<RecordingAnalytics>(recording.journal);
    auto attribution = std::make_unique<RecordingAttribution>(recording.journal);
    auto social = std::make_unique<RecordingSocial>(recording.journal);
    auto haptics = std::make_unique<RecordingHaptics>(recording.journal);
    auto review = std::make_unique<RecordingReviewService>(recording.journal);
    // The raw pointers are taken before the moves below empty the local ones. Moving a unique_ptr
    // leaves its object in place, so they stay valid when the bundle is moved too, but dangle once
    // the owner in `services` is reset or destroyed.
    recording.analytics = analytics.get();
    recording.attribution = attribution.get();
    recording.social = social.get();
    recording.haptics = haptics.get();
    recording.review = review.get();
    recording.services.analytics = std::move(analytics);
    recording.services.attribution = std::move(attribution);
    recording.services.social = std::move(social);
    recording.services.haptics = std::move(haptics);
    recording.services.review = std::move(review);
    return recording;
}

}  // namespace engine
