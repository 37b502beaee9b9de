#pragma once
// What a run achieved, gathered frame by frame from what a player and a saved
// game show: the stored balance, level and manager count, the stored
// purchase keys of the park's rides and areas, the visitors in the park and
// the events the device services logged. Written as JSON, with an SVG chart
// of balance and level over time beside it (same name, ".svg"). The chart's
// time runs on while the game is away (shaded), so it shows when the managed
// rides earned and when that was collected (marked).
//
// Milestones, each with the simulated second of play at the end of the frame
// it was reached in:
//   first_ride          a ride's "Built" key reads true
//   first_manager       "CurrentManagerIndex" is 1 or more
//   area2               an area's "BuiltPart2" key reads true
//   all_rides           every ride that must be bought is bought
//   first_upgrade       a ride's "SeatUpgrades" key is 1 or more
//   first_idle_collect  the earnings waiting from an absence ("IdlePending")
//                       were collected
//
// Purchases, seen at the frame their stored key moves: a ride bought
// ("Built" + ride), a manager hired ("CurrentManagerIndex", named after the
// ride whose "hasManager" key it set), an area unlocked, a seat upgrade
// ("SeatUpgrades" + ride) and a level ("RideLevel" + ride), each with the
// price the game asks for it. From minute kSettleSeconds / 60 on the report
// keeps the longest stretch of play without a purchase (the stretch still
// open at the end of the run included) and the largest ratio of the balance
// to the cheapest purchase on offer (ParkOffers) at that moment: how much
// money lay idle while something could have been bought.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ParkOffers.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Result.h"
#include "store/SettingsStore.h"

namespace engine {
class World;
}
class RideManager;
class UnLockNewPart;

class RunReport {
public:
    struct Milestone {
        std::string name;
        double seconds = 0.0;
    };
    struct Summary {
        uint64_t seed = 0;
        double simulatedSeconds = 0.0;
        int64_t frames = 0;
        double balance = 0.0;
        int level = 1;
        int ridesBuilt = 0;
        int managers = 0;
        bool area2Unlocked = false;
        int visitors = 0;
        int64_t seatUpgrades = 0;
        std::map<std::string, int> events;
        std::vector<Milestone> milestones;
        struct Away {
            double atSeconds = 0.0;   // seconds of play when the game left
            double forSeconds = 0.0;  // seconds of calendar time away
        };
        std::vector<Away> away;
        struct Collection {
            double seconds = 0.0;         // seconds of play
            double amount = 0.0;          // dollars
            double cheapestPrice = -1.0;  // the cheapest purchase on offer then; -1: none
        };
        std::vector<Collection> idleCollections;
        struct Purchase {
            double seconds = 0.0;  // seconds of play
            PurchaseKind kind = PurchaseKind::Ride;
            std::string name;   // the ride or area; for a manager the ride it went to
            int64_t price = 0;  // dollars
        };
        std::vector<Purchase> purchases;
        // The longest stretch of play between two purchases from
        // kSettleSeconds on (`open`: the run ended before the next one).
        struct Gap {
            double seconds = 0.0, fromSeconds = 0.0, toSeconds = 0.0;
            bool open = false;
        } longestGap;
        // The largest balance over the cheapest purchase on offer, from
        // kSettleSeconds on, and when it was.
        struct IdleMoney {
            double ratio = 0.0, atSeconds = 0.0, balance = 0.0, price = 0.0;
            PurchaseKind kind = PurchaseKind::Ride;
            std::string name;
        } balanceToCheapest;
        double cpuMsMean = 0.0;
        double cpuMsP99 = 0.0;
        double cpuMsMedian = 0.0;
        std::string stateHash;
    };

    // A run of any length keeps at most this many chart points and CPU
    // times: once full, every other one goes and they are taken half as
    // often, so the buffers grow with the run up to these sizes and no
    // further.
    static constexpr size_t kMaxChartPoints = 1024;
    static constexpr size_t kMaxCpuSamples = 65536;
    // The first minutes of play are left out of the pacing figures: the
    // park opens with money to spend and nothing bought.
    static constexpr double kSettleSeconds = 300.0;
    // How often the cheapest purchase on offer is looked up again (frames;
    // it is also looked up after every purchase).
    static constexpr int64_t kOfferLookFrames = 60;

    // Learns the park's rides and areas (their stored keys).
    void Begin(const engine::World& world, uint64_t seed);
    // After each frame, with the CPU time it took (seconds).
    void AfterFrame(engine::World& world, double cpuSeconds);
    // The game went away at `atSeconds` of play for `forSeconds` of calendar
    // time.
    void Away(double atSeconds, double forSeconds);
    // Completes the figures at the end of the run: the events on record in
    // `store`, and `hapticsPlayed` vibrations of this run (not stored).
    void Finish(const engine::World& world, const engine::SettingsStore& store, size_t hapticsPlayed,
                const std::string& stateHash);

    const Summary& GetSummary() const { return summary_; }
    std::string Json() const;
    std::string Svg() const;
    // Writes `path` and the chart beside it.
    engine::Status Write(const std::string& path) const;
    // The chart's file name for a report file: "run.json" gives "run.svg".
    static std::string ChartPath(const std::string& reportPath);

private:
    // Reads the figures now; the chart's end point is what it read.
    void Sample(const engine::World& world);
    // Keeps the point Sample read on the chart.
    void AddChartPoint();
    // Records the purchases whose stored keys moved since the last frame.
    bool WatchPurchases(double seconds);
    void Bought(double seconds, PurchaseKind kind, std::string name, int64_t price);
    void LookAtOffers(engine::World& world);
    // Notes the milestones the saved game shows at `seconds` of play.
    void Milestones(double seconds);
    void Reach(const char* name, double seconds);
    // Where a second of play lies on the chart's time axis (play and away).
    double ChartTime(double playSeconds) const;

    Summary summary_;
    std::vector<std::string> rideKeys_;     // "Built" + ride name, rides that must be bought
    std::vector<std::string> areaKeys_;     // "BuiltPart2" + area name
    std::vector<std::string> upgradeKeys_;  // "SeatUpgrades" + ride name
    float lastPending_ = 0.0f;
    // A ride's purchase counts as last seen.
    struct RideWatch {
        engine::Ref<RideManager> ride;
        bool built = false, managed = false;
        int seats = 0, level = 1;
    };
    std::vector<RideWatch> rideWatch_;
    struct AreaWatch {
        engine::Ref<UnLockNewPart> area;
        bool unlocked = false;
    };
    std::vector<AreaWatch> areaWatch_;
    int managersSeen_ = 0;
    uint64_t purchaseSaves_ = 0;  // the store's save calls when purchases were last looked for
    double lastPurchase_ = -1.0;
    ParkOffers offers_;
    std::optional<ParkOffers::Offer> cheapest_;
    bool lookAgain_ = true;
    uint64_t milestoneSaves_ = 0;  // the store's save calls when milestones were last looked at
    // Every frame's CPU time counts in the mean; those of every cpuEvery_-th
    // frame are kept for the median and the 99th percentile.
    std::vector<float> cpuMs_;
    double cpuMsSum_ = 0.0;
    int64_t cpuEvery_ = 1;
    std::vector<engine::Vector2> balancePoints_, levelPoints_;
    int64_t sampleEvery_ = 1;
    // The chart's last point: the end of the run, as Finish saw it.
    engine::Vector2 endBalance_{}, endLevel_{};
    int64_t frame_ = 0;
};
