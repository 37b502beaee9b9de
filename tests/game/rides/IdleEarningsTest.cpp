// Earnings while away: what the managed rides make while the game is not
// running, counted on the calendar clock (set by the test), capped, paid
// once, and nothing for a clock that went backwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "RideScene.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/WallClock.h"
#include "rides/IdleEarnings.h"

using namespace ridetest;

namespace {

class IdleScene : public RideScene {
protected:
    void SetUp() override {
        RideScene::SetUp();
        engine::WallClock::Install([this] { return clock; });
        Log::ClearRecent();
    }
    void TearDown() override { engine::WallClock::Install({}); }

    // The park's earnings-while-away with its panel; starts on the next frame.
    IdleEarnings& MakeIdle() {
        world.BeginConstruction();
        GameObject& go = world.CreateGameObject("Idle");
        idle = &go.AddComponent<IdleEarnings>();
        panel = &world.CreateGameObject("IdlePanel");
        panel->SetActive(false);
        text = &world.CreateGameObject("Text", &panel->GetTransform()).AddComponent<Text>();
        idle->panel = panel;
        idle->txtEarned = text;
        world.EndConstruction();
        return *idle;
    }
    // The stored last-seen time for `unixSeconds`.
    static int Stamp(int64_t unixSeconds) {
        return static_cast<int>(unixSeconds - IdleEarnings::kEpochUnixSeconds);
    }
    int StoredStamp() const { return Prefs::GetInt("IdleLastSeen", -1); }
    float Pending() const { return Prefs::GetFloat("IdlePending", 0.0f); }
    // The game goes to the background, the clock moves on by `seconds`, and
    // the game comes back.
    void Away(int64_t seconds) {
        world.ApplicationPause(true);
        clock += seconds;
        world.ApplicationPause(false);
    }
    size_t LogLinesWith(const std::string& part) const {
        size_t n = 0;
        for (const LogLine& l : Log::Recent()) n += l.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    int64_t clock = 1'700'000'000;
    IdleEarnings* idle = nullptr;
    GameObject* panel = nullptr;
    Text* text = nullptr;
};

}  // namespace

// A managed ride earns fare x seats per timed cycle, times the efficiency;
// a ride the keeper starts earns nothing while away.
TEST_F(IdleScene, AnAbsencePaysTheManagedRidesCappedAndShowsIt) {
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    Prefs::SetInt("hasManagerFerris", 1);
    Prefs::SetFloat("IdleCycleFerris", 40.0f);  // 25 x 4 / 40 = 2.5 dollars a second
    Prefs::SetInt("BuiltCups", 1);              // no manager
    Prefs::SetInt("IdleLastSeen", Stamp(clock - 1000));
    MakeStation({.name = "Ferris", .seats = 4, .fare = 25});
    MakeStation({.name = "Cups", .seats = 4, .fare = 100, .at = {20, 0, 0}});
    MakeIdle();
    const uint64_t saves = Prefs::SaveCalls();
    world.Step();
    // 2.5 x 0.5 x 1000 s, stored in one save with the new last-seen time.
    EXPECT_FLOAT_EQ(Pending(), 1250.0f);
    EXPECT_EQ(StoredStamp(), Stamp(clock));
    EXPECT_EQ(Prefs::SaveCalls() - saves, 1u);
    EXPECT_DOUBLE_EQ(idle->AwayRate(), 1.25);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(text->GetText(), "Away 16 min\nYour managers earned $1.25K");
    EXPECT_FLOAT_EQ(Balance(), 15000.0f);  // nothing paid before the collect

    // Ten hours in the background pay two hours, the scene's cap.
    Away(10 * 3600);
    EXPECT_FLOAT_EQ(Pending(), 1250.0f + 1.25f * 7200.0f);
    EXPECT_EQ(text->GetText(), "Away 10 h\nManagers work up to 2 h\nThey earned $10.25K");
    // Going and coming back at the same moment pays nothing more.
    Away(0);
    world.Step();
    EXPECT_FLOAT_EQ(Pending(), 10250.0f);
}

// A ride raised a few levels earns its raised fare while away, and from the
// level bought in play on.
TEST_F(IdleScene, AwayEarningsFollowTheRidesLevel) {
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    Prefs::SetInt("hasManagerFerris", 1);
    Prefs::SetInt("RideLevelFerris", 3);        // fare 25 x 1.2 x 1.2 = 36
    Prefs::SetFloat("IdleCycleFerris", 40.0f);  // 36 x 4 / 40 = 3.6 dollars a second
    Prefs::SetInt("IdleLastSeen", Stamp(clock - 1000));
    SetBalance(100000);
    Station s = MakeStation({.name = "Ferris",
                             .seats = 4,
                             .fare = 25,
                             .levelCost = 1000,
                             .levelCostGrowth = 2,
                             .levelFareGrowth = 0.2f});
    MakeIdle();
    world.Step();
    EXPECT_FLOAT_EQ(Pending(), 1800.0f);  // 3.6 x 0.5 x 1000 s
    // The most that may wait grows with the fare: 36 x 4 seats over the
    // shortest cycle, for the longest absence.
    EXPECT_DOUBLE_EQ(idle->MostWaiting(),
                     std::floor(36.0 * 4 / RideManager::kShortestManagedCycle * 0.5 * idle->maxAwaySeconds));
    RunFor(2.0);
    ASSERT_TRUE(s.rm->StartLevelUp());
    ASSERT_TRUE(StepUntil([&] { return s.rm->Level() == 4; }, 1.1));
    EXPECT_NEAR(idle->AwayRate(), 43.0 * 4 / 40 * 0.5, 1e-9);  // 36 x 1.2 = 43.2, in whole dollars
}

TEST_F(IdleScene, ClockTricksEarnNothingSaySoOnceAndPayNoIntervalTwice) {
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    Prefs::SetInt("hasManagerFerris", 1);
    Prefs::SetFloat("IdleCycleFerris", 40.0f);
    MakeStation({.name = "Ferris", .seats = 4, .fare = 25});
    MakeIdle();
    // No last-seen time yet: nothing, one line, and the time is stored.
    world.Step();
    EXPECT_FLOAT_EQ(Pending(), 0.0f);
    EXPECT_EQ(StoredStamp(), Stamp(clock));
    EXPECT_EQ(LogLinesWith("while away: nothing earned"), 1u);
    const int seen = StoredStamp();

    // The clock set back 300 s while away: nothing, one line, and the
    // last-seen time is not lowered.
    Away(-300);
    EXPECT_FLOAT_EQ(Pending(), 0.0f);
    EXPECT_EQ(StoredStamp(), seen);
    EXPECT_EQ(LogLinesWith("the clock reads 300 s before"), 1u);
    EXPECT_FALSE(panel->ActiveSelf());
    // Put right again and 200 s on: only what lies past the last-seen time
    // pays, once.
    Away(500);
    EXPECT_FLOAT_EQ(Pending(), 1.25f * 200.0f);
    EXPECT_EQ(StoredStamp(), seen + 200);
    EXPECT_EQ(LogLinesWith("while away: nothing earned"), 2u);
}

TEST_F(IdleScene, LessThanAFareOrAMinuteWaitsUnshownAndCollectingPaysOnceInOneSave) {
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    Prefs::SetInt("hasManagerFerris", 1);
    Prefs::SetFloat("IdleCycleFerris", 40.0f);
    Prefs::SetInt("IdleLastSeen", Stamp(clock - 10));
    MakeStation({.name = "Ferris", .seats = 4, .fare = 25});
    MakeIdle();
    world.Step();
    EXPECT_FLOAT_EQ(Pending(), 12.0f);  // floor(12.5): less than one fare
    EXPECT_FALSE(panel->ActiveSelf());
    Away(20);  // 25 more: one fare and more in all, but no absence to greet
    EXPECT_FLOAT_EQ(Pending(), 37.0f);
    EXPECT_FALSE(panel->ActiveSelf());
    Away(60);  // 75 more, after a minute away
    EXPECT_FLOAT_EQ(Pending(), 112.0f);
    ASSERT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(text->GetText(), "Away 1 min\nYour managers earned $112");

    const uint64_t saves = Prefs::SaveCalls();
    idle->BtnCollectIdle();
    EXPECT_FLOAT_EQ(Balance(), 15112.0f);
    EXPECT_FLOAT_EQ(Pending(), 0.0f);
    EXPECT_EQ(Prefs::SaveCalls() - saves, 1u);  // the credit and the emptying together
    EXPECT_FALSE(panel->ActiveSelf());
    idle->BtnCollectIdle();
    EXPECT_FLOAT_EQ(Balance(), 15112.0f);
}

// While the game runs, the last-seen time is stored once a minute, and at
// each trip to the background and at quit.
TEST_F(IdleScene, TheLastSeenTimeIsStoredEveryMinuteAndAtBackgroundAndQuit) {
    MakeCrowd({});
    MakeIdle();
    world.Step();
    const int start = StoredStamp();
    for (int minute = 1; minute <= 2; ++minute) {
        clock += 59;
        world.Step();
        EXPECT_EQ(StoredStamp(), start + (minute - 1) * 60);
        clock += 1;
        world.Step();
        EXPECT_EQ(StoredStamp(), start + minute * 60);
    }
    clock += 7;
    world.ApplicationPause(true);
    EXPECT_EQ(StoredStamp(), start + 127);
    world.ApplicationPause(false);
    clock += 5;
    world.Quit();
    EXPECT_EQ(StoredStamp(), start + 132);
}

namespace {
struct StampAhead {
    const char* name;
    int64_t ahead;        // seconds the stored last-seen time lies ahead of the clock
    int64_t stampAfter;   // where the start leaves it, from the clock
    float pendingAfter;   // waiting after a further 1000 s away
    const char* logLine;  // what the start says
};
class IdleStampAhead : public IdleScene, public ::testing::WithParamInterface<StampAhead> {};
}  // namespace

// A last-seen time ahead of the clock: a little ahead (the clock set back)
// pays nothing until the calendar passes it; more than the longest paid
// absence ahead (a clock once set far ahead, a tampered file) is taken as
// now, with one line, and the next absence pays in full.
TEST_P(IdleStampAhead, PaysFromTheStampOrFromNow) {
    const StampAhead& c = GetParam();
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    Prefs::SetInt("hasManagerFerris", 1);
    Prefs::SetFloat("IdleCycleFerris", 40.0f);
    Prefs::SetInt("IdleLastSeen", Stamp(clock + c.ahead));
    MakeStation({.name = "Ferris", .seats = 4, .fare = 25});
    MakeIdle();
    world.Step();
    EXPECT_EQ(StoredStamp(), Stamp(clock + c.stampAfter));
    EXPECT_EQ(LogLinesWith(c.logLine), 1u);
    EXPECT_FLOAT_EQ(Pending(), 0.0f);
    Away(1000);
    EXPECT_FLOAT_EQ(Pending(), c.pendingAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Idle, IdleStampAhead,
    ::testing::Values(StampAhead{"ALittle", 600, 600, 1.25f * 400.0f, "the clock reads 600 s before"},
                      StampAhead{"FarAhead", 3 * 3600, 0, 1.25f * 1000.0f,
                                 "lies 10800 s ahead of the clock; it is taken as now"}),
    [](const ::testing::TestParamInfo<StampAhead>& i) { return std::string(i.param.name); });

// The game stays in the foreground while calendar time jumps between two
// frames (a laptop that slept, a page the browser froze): a gap of more than
// a minute is an absence, paid once by the same rule, and greeted.
TEST_F(IdleScene, ALongGapBetweenTwoFramesIsPaidAsAnAbsenceOnce) {
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    Prefs::SetInt("hasManagerFerris", 1);
    Prefs::SetFloat("IdleCycleFerris", 40.0f);  // 1.25 dollars a second away
    MakeIdle();
    MakeStation({.name = "Ferris", .seats = 4, .fare = 25});
    world.Step();
    const struct {
        int64_t gap;
        float paid;
    } gaps[] = {{30, 0.0f}, {60, 0.0f}, {120, 150.0f}, {10 * 3600, 9000.0f}};
    for (const auto& g : gaps) {
        SCOPED_TRACE(g.gap);
        const float before = Pending();
        clock += g.gap;
        world.Step();
        EXPECT_FLOAT_EQ(Pending() - before, g.paid);
        EXPECT_EQ(panel->ActiveSelf(), g.paid > 0.0f);
        for (int i = 0; i < 3; ++i) world.Step();
        EXPECT_FLOAT_EQ(Pending() - before, g.paid);  // once
        if (panel->ActiveSelf()) idle->BtnCollectIdle();
    }
}

// A stored cycle shorter than any managed cycle can be (13.5 s: unloading,
// cool-down and the start) is no timing: the ride counts the scene's
// unmeasured cycle, as for one not timed or holding no number.
TEST_F(IdleScene, ACycleShorterThanAnyManagedCycleCountsAsUntimed) {
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    Prefs::SetInt("hasManagerFerris", 1);
    MakeStation({.name = "Ferris", .seats = 4, .fare = 25});
    MakeIdle();
    world.Step();
    const double untimed = 25.0 * 4 / 60.0 * 0.5;
    const struct {
        float stored;
        double rate;
    } cycles[] = {{40.0f, 25.0 * 4 / 40.0 * 0.5},
                  {13.5f, 25.0 * 4 / 13.5 * 0.5},
                  {13.0f, untimed},
                  {2.0f, untimed},
                  {-40.0f, untimed},
                  {std::numeric_limits<float>::infinity(), untimed},
                  {std::numeric_limits<float>::quiet_NaN(), untimed}};
    for (const auto& c : cycles) {
        SCOPED_TRACE(c.stored);
        Prefs::SetFloat("IdleCycleFerris", c.stored);
        EXPECT_NEAR(idle->AwayRate(), c.rate, 1e-6);
    }
}
