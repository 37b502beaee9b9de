#pragma once
// Recorders of the device services for tests: each keeps its calls, in
// order, as typed values, and all five append to one shared journal of event
// rows (the rows the local services would store), so a test can check the
// order of calls across services too.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/DeviceServices.h"
#include "services/ReviewSimulation.h"
#include "services/ServiceEvent.h"

namespace engine {

// Every call of the recorders, in order.
using ServiceJournal = std::vector<ServiceEvent>;

class RecordingAnalytics final : public IAnalytics {
public:
    struct Progression {
        ProgressionStatus status;
        std::string name;
    };
    struct Design {
        std::string name;
        float value;
    };

    explicit RecordingAnalytics(std::shared_ptr<ServiceJournal> journal) : journal_(std::move(journal)) {}
    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override;
    void DesignEvent(std::string_view name, float value) override;

    int initializeCalls = 0;
    std::vector<Progression> progressions;
    std::vector<Design> designs;

private:
    std::shared_ptr<ServiceJournal> journal_;
};

class RecordingAttribution final : public IAttribution {
public:
    struct Event {
        std::string name;
        AttributionParams params;
    };

    explicit RecordingAttribution(std::shared_ptr<ServiceJournal> journal) : journal_(std::move(journal)) {}
    void SendEvent(std::string_view name, const AttributionParams& params) override;

    std::vector<Event> events;

private:
    std::shared_ptr<ServiceJournal> journal_;
};

// Keeps each completion callback; runs it at once when `completeAtOnce`.
class RecordingSocial final : public ISocial {
public:
    explicit RecordingSocial(std::shared_ptr<ServiceJournal> journal) : journal_(std::move(journal)) {}
    void Initialize(std::function<void()> onComplete) override;

    bool completeAtOnce = true;
    int initializeCalls = 0;
    std::vector<std::function<void()>> callbacks;

private:
    std::shared_ptr<ServiceJournal> journal_;
};

class RecordingHaptics final : public IHaptics {
public:
    struct HapticPlay {
        HapticKind kind;
        bool fallbackVibrate;
        bool controllerRumble;
        int controllerId;
    };

    explicit RecordingHaptics(std::shared_ptr<ServiceJournal> journal) : journal_(std::move(journal)) {}
    void InitializeIOS() override;
    void Play(HapticKind kind, bool fallbackVibrate, bool controllerRumble, int controllerId) override;
    // How many plays of `kind` were recorded.
    size_t Count(HapticKind kind) const;

    int initializeIOSCalls = 0;
    std::vector<HapticPlay> plays;

private:
    std::shared_ptr<ServiceJournal> journal_;
};

// The local review simulation, with the calls kept: a test sets the outcome
// and ticks it like the frame loop does.
class RecordingReviewService final : public IReviewService {
public:
    explicit RecordingReviewService(std::shared_ptr<ServiceJournal> journal);
    // The simulation reports back to this object, so it stays where it is.
    RecordingReviewService(const RecordingReviewService&) = delete;
    RecordingReviewService& operator=(const RecordingReviewService&) = delete;
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override;
    void Tick() override { simulation_.Tick(); }
    void SetOutcome(ReviewOutcome outcome) { simulation_.SetOutcome(outcome); }
    size_t PendingCount() const { return simulation_.PendingCount(); }

    int requestCalls = 0;
    std::vector<ReviewInfo> launches;
    // Finished steps as event rows ("RequestReviewFlow"/"LaunchReviewFlow"
    // with their error codes), in the order they finished.
    std::vector<ServiceEvent> finished;

private:
    std::shared_ptr<ServiceJournal> journal_;
    ReviewSimulation simulation_;
};

// A bundle of recorders: hand `services` to the code under test and read
// the recorders through the typed pointers (they point into `services`).
struct RecordingServices {
    DeviceServices services;
    RecordingAnalytics* analytics = nullptr;
    RecordingAttribution* attribution = nullptr;
    RecordingSocial* social = nullptr;
    RecordingHaptics* haptics = nullptr;
    RecordingReviewService* review = nullptr;
    std::shared_ptr<ServiceJournal> journal;
};

// Recorders with an empty journal; the review simulation starts with outcome Ok.
RecordingServices MakeRecordingServices();

}  // namespace engine
