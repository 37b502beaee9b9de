/*
 * Queues review steps and completes them on a later Tick, so callers get an unfinished operation
 * back first. Tick takes the queue in call order, picks each result from the current outcome,
 * completes the operation and then tells the listener.
 */
#include "services/ReviewSimulation.h"

#include <utility>

namespace engine {

ReviewSimulation::ReviewSimulation(ReviewOutcome outcome, std::function<void(const ServiceEvent&)> onFinished)
    : outcome_(outcome), onFinished_(std::move(onFinished)) {}

std::shared_ptr<ReviewOperation> ReviewSimulation::Request() {
    auto operation = std::make_shared<ReviewOperation>();
    // The step shares ownership, so the operation still completes if the caller drops its pointer.
    pending_.push_back({operation, false, {}});
    return operation;
}

std::shared_ptr<ReviewOperation> ReviewSimulation::Launch(const ReviewInfo& info) {
    auto operation = std::make_shared<ReviewOperation>();
    pending_.push_back({operation, true, info});
    return operation;
}

void ReviewSimulation::Tick() {
    // Steps started by a listener while this tick runs wait for the next one.
    finishing_.swap(pending_);
    for (Step& step : finishing_) {
        if (!step.isLaunch) {
            ReviewErrorCode error = ReviewErrorCode::NoError;
            if (outcome_ == ReviewOutcome::RequestError) error = ReviewErrorCode::ErrorRequestingFlow;
            if (outcome_ == ReviewOutcome::StoreNotFound) error = ReviewErrorCode::PlayStoreNotFound;
            ReviewInfo info;
            // Ids are used up by successful requests alone. LaunchError does not fail a request,
            // so a test can get a valid info and then fail its launch.
            if (error == ReviewErrorCode::NoError) info.id = nextInfoId_++;
            step.operation->Complete(error, info);
            if (onFinished_) onFinished_(ServiceEvent::ReviewRequest(error));
        } else {
            // After two successful requests `nextInfoId_` is 3, so ids 1 and 2 pass and 3 is
            // refused.
            const bool issued = step.info.IsValid() && step.info.id < nextInfoId_;
            const ReviewErrorCode error = !issued || outcome_ == ReviewOutcome::LaunchError
                                              ? ReviewErrorCode::ErrorLaunchingFlow
                                              : ReviewErrorCode::NoError;
            step.operation->Complete(error);
            if (onFinished_) onFinished_(ServiceEvent::ReviewLaunch(error));
        }
    }
    finishing_.clear();
}

}  // namespace engine
