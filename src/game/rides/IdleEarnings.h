#pragma once
// Earnings while away: while the game is not running (closed, killed, or in
// the background), every ride with a manager goes on earning. Each managed
// ride pays its fare (at its level) for each of its seats once per managed
// cycle, timed as the game runs it (from one self-started run to the next:
// unloading, cool-down, the call, the walk in, boarding and the run itself),
// times the scene's efficiency. The time away is calendar time between the
// last moment the game was seen running and its next start or return to the
// foreground, capped by the scene. A gap of calendar time between two
// frames longer than frameGapSeconds (a laptop that slept, a page the
// browser froze without a word) is an absence too, paid the same way, once.
//
// Saved progress (read and written in the settings store):
//   "IdleLastSeen"          int    seconds since 2020-01-01 00:00 UTC when the
//                                  game was last seen running; never lowered
//   "IdlePending"           float  dollars earned while away, not yet collected
//   "IdleCycle" + rideName  float  seconds of that ride's managed cycle, as
//                                  last timed (an average of the recent ones)
//
// Nothing is earned twice for one interval: the amount for an absence is
// added to the pending sum in the same save that moves the last-seen time to
// now, so a kill before that save leaves both as they were and a kill after
// it leaves both done. A clock behind the last-seen time (set back) or a
// missing last-seen time earns nothing and says so in one log line; a stored
// time more than maxAwaySeconds ahead (a clock once set far ahead, or a
// tampered file) is taken as now, with one line, so that income resumes
// from this start. No last-seen time is stored later than the real time
// (WallClock::KeepableNow). Collecting empties the pending sum in the same
// save as the money account's credit.
//
// Stored amounts are read within what the rule could pay: a pending sum
// above what every managed ride earns in maxAwaySeconds at its shortest
// possible cycle is cut to that with one warning, and a stored cycle
// shorter than that cycle counts as untimed.
//
// The panel shows after an absence of at least minAwaySeconds with an
// amount of a fare or more waiting: how long the game was away, whether
// that passed the longest absence that pays, and the amount.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"

namespace engine {
class Text;
}  // namespace engine
class RideManager;

class IdleEarnings : public engine::Behaviour {
    PARK_COMPONENT(IdleEarnings, engine::Behaviour)

public:
    // Share of a managed ride's earnings it makes while the game is away (0 to 1).
    float efficiency = 0.5f;
    // The longest absence that pays, in seconds of calendar time.
    float maxAwaySeconds = 7200.0f;
    // How often the last-seen time is stored while the game runs (seconds of
    // calendar time); it is also stored at every trip to the background and
    // at quit.
    float stampSeconds = 60.0f;
    // The cycle assumed for a managed ride whose cycle has not been timed yet
    // (seconds of game time).
    float unmeasuredCycleSeconds = 60.0f;
    // The panel shows after an absence at least this long (seconds of
    // calendar time): a glance at another window is no absence to greet.
    float minAwaySeconds = 60.0f;
    // A gap of calendar time between two frames longer than this (seconds)
    // counts as an absence.
    float frameGapSeconds = 60.0f;
    // Shown on return while an amount waits to be collected; its text reads
    // "Away 25 min" and "Your managers earned $X" below, or, past the
    // longest absence that pays, "Away 3 h", "Managers work up to 2 h" and
    // "They earned $X".
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> txtEarned;

    static void RegisterFields(engine::TypeBuilder<IdleEarnings>& t);

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // The collect button: pays the waiting amount once into the balance
    // (with the balance's counter and the coin sound) and hides the panel.
    void BtnCollectIdle();

    // Dollars waiting to be collected.
    float Pending() const;
    // What all managed rides earn while away, dollars per second of absence
    // (the efficiency included).
    double AwayRate() const;
    // The managed cycle of a ride as last timed, or the unmeasured default.
    float CycleSeconds(const RideManager& ride) const;
    // The most that may wait: what every managed ride earns in
    // maxAwaySeconds at its shortest possible cycle, at the fare of its
    // level (dollars).
    double MostWaiting() const;
    // Calendar seconds of the last absence paid (0 before any).
    int64_t LastAwaySeconds() const { return lastAway_; }
    // "3 h", "2 h 15 min", "25 min", "3 days": a length of calendar time as
    // the panel says it (whole minutes, at least one).
    static std::string AwayText(double seconds);

    // The last-seen time counts seconds from 2020-01-01 00:00 UTC, so that a
    // 32-bit stored value lasts until 2088.
    static constexpr int64_t kEpochUnixSeconds = 1577836800;
    // A new timing counts for this share of a ride's stored cycle.
    static constexpr float kCycleBlend = 0.5f;

private:
    struct Station {
        engine::Ref<RideManager> ride;
        std::string cycleKey;
        bool wasRunning = false;
        bool lastStartManaged = false;
        double lastStart = -1.0;  // game time of the last self-started run
        float cycle = 0.0f;       // timed cycle not yet stored; 0: none
    };

    // The game is seen again (start, back from the background, or a frame
    // after a long gap): credits the absence since it was last seen.
    void Return();
    // Stores the last-seen time (never lowering it) and the new timings.
    void StoreLastSeen();
    void ShowPanel(double awaySeconds);
    // A stored cycle the rule takes for a timing, or 0.
    static float TimedCycle(float stored);
    void FindStations();
    bool AnyManaged() const;
    // The smallest fare of a managed ride: less than this is not announced.
    float SmallestFare() const;
    // Calendar seconds since kEpochUnixSeconds, within the stored range.
    static int NowStamp();

    std::vector<Station> stations_;
    int64_t nextStamp_ = 0;  // calendar seconds (Unix) of the next periodic store
    int64_t seen_ = 0;       // calendar seconds (Unix) the game was last seen running; 0: not this run
    int64_t lastAway_ = 0;
    mutable bool warnedPending_ = false;
};
