#pragma once
// The device services as they run on a desktop and in the browser: every
// call becomes a debug line in the log and, except the routine vibrations,
// a row of the settings store's event table (written with the store's next
// save). Haptics can also rumble game controllers through
// a handler the window layer installs.
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "engine/services/DeviceServices.h"
#include "services/ReviewSimulation.h"

namespace engine {

class SettingsStore;
struct ServiceEvent;

class LocalAnalytics final : public IAnalytics {
public:
    explicit LocalAnalytics(SettingsStore& store) : store_(store) {}
    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override;
    void DesignEvent(std::string_view name, float value) override;

private:
    SettingsStore& store_;
};

class LocalAttribution final : public IAttribution {
public:
    explicit LocalAttribution(SettingsStore& store) : store_(store) {}
    void SendEvent(std::string_view name, const AttributionParams& params) override;

private:
    SettingsStore& store_;
};

// Initialisation finishes at once: `onComplete` runs inside Initialize().
class LocalSocial final : public ISocial {
public:
    explicit LocalSocial(SettingsStore& store) : store_(store) {}
    void Initialize(std::function<void()> onComplete) override;

private:
    SettingsStore& store_;
};

// The initialisation is stored as an event; the vibrations themselves are
// counted and logged, not stored (they are routine, and many).
class LocalHaptics final : public IHaptics {
public:
    explicit LocalHaptics(SettingsStore& store) : store_(store) {}
    void InitializeIOS() override;
    // Counts and logs the call; when `controllerRumble` is set and a handler
    // is installed, also rumbles through it. None plays nothing.
    void Play(HapticKind kind, bool fallbackVibrate, bool controllerRumble, int controllerId) override;
    // The window layer installs controller rumble here; empty removes it.
    void SetRumbleHandler(RumbleHandler handler) { rumble_ = std::move(handler); }
    // Calls of Play so far.
    size_t Played() const { return played_; }

private:
    SettingsStore& store_;
    RumbleHandler rumble_;
    size_t played_ = 0;
};

// Each step finishes at the next Tick() with the configured outcome and is
// recorded then, with its error code.
class LocalReviewService final : public IReviewService {
public:
    LocalReviewService(SettingsStore& store, ReviewOutcome outcome);
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override { return simulation_.Request(); }
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override {
        return simulation_.Launch(info);
    }
    void Tick() override { simulation_.Tick(); }

private:
    ReviewSimulation simulation_;
};

}  // namespace engine
