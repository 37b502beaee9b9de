#pragma once
// A scripted player for headless runs and demos. It plays only through the
// scripted input (stick, hold, release) and decides only from what a player
// can see: where the keeper and the zones stand (zones are the shown objects
// whose names begin with "Operation", each seen through the main camera once
// before it counts), what each zone is by its look, the "$…" price labels
// beside the zones, the balance text, the fill circles, the banknotes lying
// on a cash pile, the rides' stats panels (fare, seats, manager), the
// buttons on the screen, and the ride speed bar (needle, shown bonus zone).
//
// Decision rules, checked in this order whenever the player is free (after a
// zone is done, or every kThinkSeconds while waiting):
//   1. The speed bar is on screen: ride along. Hold the screen while the
//      needle is short of the middle of the shown bonus zone, let go once it
//      is past it (pulses); with no zone shown, hold.
//   2. A start zone is shown (a full ride waits): walk there and stand in it
//      (unless spare money waits to be spent, rule 4: that comes first).
//   3. A chest zone is shown: walk onto it.
//   4. The purchase (build, hire, seat upgrade, level, unlock) that pays
//      back soonest, when the balance text covers its price label: walk there
//      and stand until the zone goes away or, for a zone that stays (a
//      ride's level), until its circle has filled and emptied again; to buy
//      there once more the keeper steps off the zone and back on.
//      While the best one is not affordable yet, the player saves up for it
//      (see "Choosing by return"), but lets no money lie idle: the best of
//      the purchases whose price the balance covers kSpareMultiple times
//      over is made meanwhile, even before a full ride is started.
//      In its first kLookRoundSeconds the player buys nothing while a zone
//      is still unseen (it looks round first, rule 6).
//   5. A cash pile holds at least kMinBanknotes banknotes: walk onto its
//      zone (the fullest pile first).
//   6. A shown zone that has not been on screen yet: walk towards it until
//      it comes into view (looking round the park: a zone that came up at a
//      far ride, a seat upgrade after a hire, is found before it is missed).
//   7. Any cash pile with a banknote on it, the nearest first.
//   8. A purchase zone without a price label to read: try it.
//   9. Otherwise let go of the stick and wait.
//   A purchase zone that stays after its purchase (a seat upgrade with the
//   next price) is chosen again only after a walk to another zone: a zone
//   acts once a visit.
//   A zone whose fill circle does not start, that is still there after
//   kMaxStandSeconds, or that the keeper cannot get closer to, is not tried
//   again until the balance text changes (time the keeper stood held, not
//   moving at all under the stick, does not count against the walk). A
//   zone no walkable path leads to (the second area behind its closed
//   gate) is not tried until the walkable ground changes.
// Before all of these, a "COLLECT" button on the screen (the earnings that
// waited while the game was away) is tapped, as is a prompt that covers the
// screen: glanced for now and then, and every frame while the keeper is held.
//
// Choosing by return: each purchase on offer is given the time until it has
// paid for itself, counted from now: the wait until the balance covers its
// price (at the income of the last minute, read off the balance text), plus
// its price over what it adds per second. A player reads what a ride adds
// from its stats panel: fare times seats once per cycle (kManagedCycleSeconds
// for a ride with a manager, kKeeperCycleSeconds for one the keeper starts,
// whose earnings share the keeper with every other such ride). A manager makes
// the best ride still without one run by itself; a seat upgrade adds one
// fare a cycle; a level adds the share of the fare its zone's sign names
// ("+15% FARE") for every seat, each cycle; a ride not bought yet (and the park's second area) is
// expected to pay like the rides bought so far, per dollar of their price
// (before the first, to pay for itself in kFirstBuildPayback).
// Walking steers the stick along a navigation-mesh path when the world has a
// mesh, straight otherwise; as a thumb holds its line, the stick moves only
// when the way ahead turns by a few degrees or the pace changes (so a
// recording of the play holds its turns, not every frame's drift). Nothing
// here draws random numbers, so a run is decided by the game's seed alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/Time.h"
#include "engine/widgets/Button.h"
#include "input/InputSource.h"
#include "input/ScriptedInput.h"
#include "player/OperationType.h"

namespace engine {
class Button;
class GameObject;
class Image;
class TextGraphic;
class World;
}  // namespace engine
class Operation;
class UiManager;

class AutoPlayer final : public engine::InputSource {
public:
    // Seconds of game time between decisions while waiting.
    static constexpr double kThinkSeconds = 0.25;
    // Seconds of game time between looks for new zones.
    static constexpr double kRescanSeconds = 1.0;
    // A zone is reached within this distance (world units, in X/Z).
    static constexpr float kArriveDistance = 0.3f;
    // A path corner is passed within this distance (world units).
    static constexpr float kCornerDistance = 0.5f;
    // The stick eases off within this distance of the zone (world units), or
    // within two frames' walk when the keeper covers more than that.
    static constexpr float kEaseDistance = 1.0f;
    static constexpr float kMinStick = 0.05f;
    // While walking, the stick stays put until the way ahead turns by more
    // than about 2 degrees (the cosine) or the pace changes by kSteerHoldPace.
    static constexpr float kSteerHoldCos = 0.99939f;
    static constexpr float kSteerHoldPace = 0.05f;
    // Stick values go out in steps of 1/1000, the resolution a recording keeps.
    static constexpr int kStickSteps = 1000;
    // A purchase zone whose circle has not started after this long refused.
    static constexpr double kRefuseSeconds = 0.4;
    static constexpr double kMaxStandSeconds = 3.0;
    // Cash and chest zones act on entering; the player moves on after this.
    static constexpr double kCollectSeconds = 0.2;
    // A walk that gets no closer by kStuckProgress in kStuckSeconds gives up.
    static constexpr double kStuckSeconds = 3.0;
    static constexpr float kStuckProgress = 0.2f;
    static constexpr int kMinBanknotes = 3;
    // A ride's cycle as a player comes to know it (seconds of game time):
    // with a manager, and started by the keeper.
    static constexpr double kManagedCycleSeconds = 70.0;
    static constexpr double kKeeperCycleSeconds = 75.0;
    // Seconds a first ride is expected to take to pay for itself, before any
    // ride was bought to learn from.
    static constexpr double kFirstBuildPayback = 600.0;
    // For this many seconds after the start, while zones are still unseen,
    // the player looks round before spending anything.
    static constexpr double kLookRoundSeconds = 8.0;
    // The income is measured over this many seconds of game time.
    static constexpr double kIncomeSeconds = 60.0;
    // A zone that stays after its purchase (a ride's level) sells again only
    // to a keeper who has stepped this far off its centre (world units) and
    // come back.
    static constexpr float kStepOffDistance = 2.6f;
    // Money beyond this many times the price of a purchase on offer is
    // spare: it buys something while the player saves up for the best.
    static constexpr double kSpareMultiple = 3.0;

    enum class Activity { Waiting, Walking, Standing, Riding };

    AutoPlayer();
    ~AutoPlayer() override;

    void Poll(engine::World& world, engine::InputFrame& frame) override;

    Activity CurrentActivity() const { return activity_; }
    // The zone walked to or stood in; null while waiting or riding.
    const engine::GameObject* Target() const { return target_.Get(); }
    // Zones acted on (stood in until done) so far.
    int ZonesVisited() const { return zonesVisited_; }
    // Seconds the purchase behind `zone` (priced `price` dollars) would take
    // to pay for itself once bought, as the player estimates it from the
    // rides' stats panels as last read (ReadRides); infinite when it adds
    // nothing that can be seen.
    double PaybackSeconds(const engine::GameObject& zone, OperationType type, double price);
    // The share of the fare a level adds, as the level zone's sign says it
    // ("+15% FARE" is 0.15); 0 when it says none.
    double LevelShareOf(const engine::GameObject& zone);
    // Reads every ride's stats panel once, for the estimates of a decision.
    void ReadRides();
    // The income of the last minute, dollars per second of game time.
    double Income() const { return income_; }
    // Walks given up because the keeper got no closer to the zone.
    int WalksGivenUp() const { return walksGivenUp_; }

    // Reading what the screen shows: "$15K" is 15000, "$1.5K" 1500, "$0.25M"
    // 250000, "Fare $25" none (only texts that begin with "$" are amounts).
    static std::optional<double> ParseAmount(std::string_view text);

private:
    struct Zone {
        engine::Ref<engine::GameObject> object;
        engine::Ref<Operation> operation;
        bool seen = false;
        // The balance text when the zone last refused; tried again only once
        // it reads otherwise.
        std::string refusedAt;
        bool refused = false;
        // The walkable mesh (its scene bake) on which no path led to the
        // zone: behind a wall that has not opened yet. Tried again once the
        // mesh is baked anew.
        int unreachableOnBake = -1;
    };

    void Decide(engine::World& world);
    void Rescan(engine::World& world);
    void LookAtScreen(engine::World& world);
    void FindHud(engine::World& world);
    engine::GameObject* Keeper(engine::World& world);
    std::optional<double> Balance() const;
    std::optional<double> PriceOf(const engine::GameObject& zone);
    float FillOf(const engine::GameObject& zone);
    int BanknotesAt(const engine::GameObject& zone) const;
    bool SpeedBarShown() const;
    // What a ride's stats panel shows: fare, seats and whether it has a
    // manager; `shown` is false while the panel is hidden (not bought yet).
    struct StationView {
        bool shown = false;
        double fare = 0.0;
        int seats = 0;
        bool managed = false;
    };
    StationView ReadStation(const engine::GameObject& station);
    struct RideView {
        const engine::GameObject* station = nullptr;
        StationView view;
    };
    const StationView* ViewOf(const engine::GameObject* station) const;
    std::vector<RideView> rides_;     // as last read
    int keeperRides_ = 0;             // rides on show that earn and have no manager
    double bestUnmanagedLoad_ = 0.0;  // the largest fare times seats among those
    void TrackIncome(double now);
    // Looks for the scene's buttons again once kButtonScanSeconds have passed.
    void ScanButtons(engine::World& world);
    // A "COLLECT" button on the screen, or null (among buttons_).
    const engine::Button* CollectButton();

    // False, with the zone marked, when no walkable path leads to it.
    bool StartWalk(engine::World& world, Zone& zone);
    void Walk(engine::World& world);
    void Stand(engine::World& world);
    void Ride();
    void FinishZone(bool refused);
    Zone* TargetZone();
    void SetStick(engine::Vector2 value);
    void SetHold(bool hold);

    engine::ScriptedInput input_;
    // A live screen-space button covering most of the screen (a prompt that
    // asks for a tap anywhere), or null (among buttons_).
    const engine::Button* ScreenPrompt();
    // An instant on both clocks, the game's (scaled) and the player's
    // (unscaled). The player's taps and the patience of a walk last their
    // seconds on both, so they hold at any time scale: at 32 times the
    // game's 3 s pass in six frames, while a prompt takes the player real
    // time to answer and the keeper walks at most a third of a second a
    // frame; at a hundredth, the player's 3 s are a few steps of the keeper.
    struct Moment {
        double game = 0.0, real = 0.0;
        static Moment Now(const engine::Time& t) { return {t.time, t.unscaledTime}; }
        Moment After(double seconds) const { return {game + seconds, real + seconds}; }
        bool Passed(const engine::Time& t) const { return t.time >= game && t.unscaledTime >= real; }
    };
    // Standing in a zone is timed in game time, but lasts this many frames
    // at least.
    static constexpr int64_t kMinStandFrames = 3;
    Moment nextTap_;
    Moment tapSettleUntil_;
    Moment nextPromptLook_;
    static constexpr double kPromptLookSeconds = 0.5;
    static constexpr double kTapSettleSeconds = 0.1;
    static constexpr double kTapSeconds = 1.0;  // a second between taps on one prompt
    engine::Ref<engine::GameObject> keeper_;
    engine::Ref<UiManager> hud_;
    std::vector<Zone> zones_;
    std::vector<engine::TextGraphic*> textScratch_;
    std::vector<engine::Image*> imageScratch_;
    // Every button of the scene, shown or not, for the prompt glance (the
    // scene's prompts are there from the start, hidden): looked for again
    // every kButtonScanSeconds.
    static constexpr double kButtonScanSeconds = 10.0;
    std::vector<engine::Ref<engine::Button>> buttons_;
    engine::ButtonList sceneButtons_;  // looked through again only when buttons came or went
    double nextButtonScan_ = 0.0;

    Activity activity_ = Activity::Waiting;
    engine::Ref<engine::GameObject> target_;
    OperationType targetType_ = OperationType::build;
    size_t targetIndex_ = 0;
    std::vector<engine::Vector3> path_;
    size_t corner_ = 0;
    Moment phaseStart_;
    int64_t phaseFrame_ = 0;  // the frame the phase began in
    double nextThink_ = 0.0;
    double nextRescan_ = 0.0;
    // The world's object count at the last rescan: only objects made since
    // are looked at again.
    const engine::World* scannedWorld_ = nullptr;
    uint64_t scannedObjects_ = 0;
    Moment stuckCheck_;
    float stuckDistance_ = 0.0f;
    float fillAtArrival_ = 0.0f;
    bool fillStarted_ = false;
    bool exploring_ = false;
    // The zone of the last purchase the keeper stood in until it was made,
    // while he has not stepped off it; walking to it again steps off first.
    engine::Ref<engine::GameObject> steppedOn_;
    bool steppingOff_ = false;

    engine::Vector2 stick_{};
    bool hold_ = false;
    // Rides bought, with what they cost: what a ride not bought yet may earn
    // is judged by these.
    struct Bought {
        engine::Ref<engine::GameObject> station;
        double price = 0.0;
    };
    std::vector<Bought> bought_;
    double targetPrice_ = 0.0;
    engine::Ref<engine::GameObject> targetStation_;  // the target zone's parent (a build zone goes when done)
    double income_ = 0.0;                            // dollars per second of game time
    double incomeGained_ = 0.0, incomeFrom_ = 0.0, nextIncomeLook_ = 0.0;
    std::optional<double> lastBalance_;
    engine::Vector3 lastKeeperPos_{};
    bool haveLastPos_ = false;
    float fullStickStep_ = 0.0f;  // world units a full stick moved the keeper in one frame
    // The stick is pushed and the keeper did not move at all last frame:
    // something holds him (a tutorial, the overview), not the way to the
    // zone. Within kMaxHeldSeconds of a walk's start that does not count
    // against the walk.
    bool keeperHeld_ = false;
    static constexpr double kMaxHeldSeconds = 10.0;
    int zonesVisited_ = 0;
    int walksGivenUp_ = 0;
};
