#pragma once
// The store's review flow played out locally: each request or launch
// finishes at the next Tick() with the result the configured outcome gives.
// Shared by the local review service and its recorder.
#include <functional>
#include <memory>
#include <vector>

#include "engine/services/DeviceServices.h"
#include "services/ServiceEvent.h"

namespace engine {

class ReviewSimulation {
public:
    // `onFinished` hears of every step as it finishes, as an event row.
    ReviewSimulation(ReviewOutcome outcome, std::function<void(const ServiceEvent&)> onFinished);

    // Applies to steps that finish from now on.
    void SetOutcome(ReviewOutcome outcome) { outcome_ = outcome; }

    std::shared_ptr<ReviewOperation> Request();
    // A launch with an info this simulation did not hand out fails with
    // ErrorLaunchingFlow, whatever the outcome.
    std::shared_ptr<ReviewOperation> Launch(const ReviewInfo& info);
    // Finishes every step started before this call.
    void Tick();
    size_t PendingCount() const { return pending_.size(); }

private:
    struct Step {
        std::shared_ptr<ReviewOperation> operation;
        bool isLaunch = false;
        ReviewInfo info;
    };

    ReviewOutcome outcome_;
    std::function<void(const ServiceEvent&)> onFinished_;
    std::vector<Step> pending_;
    std::vector<Step> finishing_;
    uint64_t nextInfoId_ = 1;
};

}  // namespace engine
