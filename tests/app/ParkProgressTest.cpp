// Progress on the real park across restarts, kills and clocks, at the real
// frame length: a finished park has its crowd again and earns as before, the
// cash lying on a pile lies there again and pays once, money stops at the
// largest float, the upgrade zone sells one seat a visit, and the welcome-back
// panel greets real absences only and keeps the presses meant for what lies
// under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Program.h"
#include "app/RunReport.h"
#include "economy/MoneyCollection.h"
#include "economy/MoneyManager.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/WallClock.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "input/EventInputSource.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "player/PlayerMovements.h"
#include "rides/IdleEarnings.h"
#include "rides/RideManager.h"
#include "store/SettingsStore.h"
#include "support/RealParkWorld.h"
#include "visitors/UserManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFerris = "/Park/Area1/Rides/FerrisWheel";
const std::string kFerrisPile = std::string(kFerris) + "/Pile";

class ParkProgress : public RealParkWorld {
protected:
    void SetUp() override {
        RealParkWorld::SetUp();
        UseTestClock();
        Log::ClearRecent();
    }
    size_t Visitors() const { return world->FindObjectOfType<UserManager>()->AllUsers().size(); }
    MoneyCollection& Pile() { return *Object(kFerrisPile).GetComponent<MoneyCollection>(); }
    // The game goes to the background for `seconds` of calendar time.
    void Away(int64_t seconds) {
        world->ApplicationPause(true);
        clock += seconds;
        world->ApplicationPause(false);
        world->RunFrames(2);
    }
    // The middle of an on-screen widget, in pixels.
    Vector2 Middle(const std::string& path) {
        return Object(path).GetComponent<RectTransform>()->ScreenRect().Center();
    }
    size_t LogLinesWith(const std::string& part) const {
        size_t n = 0;
        for (const LogLine& l : Log::Recent()) n += l.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

}  // namespace

// A finished park with every seat upgrade, started again: the crowd it had
// stands in it from the first seconds (the starting visitors, those of the
// rides' seat reports, and the two each bought seat brought), more than its
// seats, and no ride is left waiting for good.
TEST_F(ParkProgress, ARestartedFinishedParkHasItsCrowdAtOnceAndEveryRideRuns) {
    SaveFinishedPark(true, true);
    Prefs::SetInt("IsPointsIdle_2", 1);
    LoadPark();
    int upgrades = 0, seats = 0;
    for (const char* path : kRides) {
        upgrades += Station(path).SeatUpgrades();
        seats += Station(path).currentSeats;
    }
    ASSERT_GT(upgrades, 20);
    RunSeconds(15);
    EXPECT_GE(Visitors(), static_cast<size_t>(UserManager::kStartingVisitors + 2 * upgrades));
    EXPECT_GT(Visitors(), static_cast<size_t>(seats));

    const std::vector<int> runs = CountRuns(300);
    for (size_t i = 0; i < std::size(kRides); ++i) EXPECT_GE(runs[i], 2) << kRides[i];
}

// The fares lying on a pile are stored with every one paid in: killed, the
// park shows them again, a banknote a fare, and the keeper's walk onto the
// pile pays them once, however often it starts again.
TEST_F(ParkProgress, TheCashOnAPileLiesThereAfterAKillAndPaysOnce) {
    SaveManagedWheel();
    LoadPark();
    const int fare = Station(kFerris).rideFare;
    ASSERT_TRUE(RunUntil([&] { return Pile().money >= 3.0f * static_cast<float>(fare); }, 120));
    const float lying = Pile().money;
    const size_t notes = Pile().stackMoneyObj.size();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("PileMoneyFerrisWheel", 0.0f), lying);

    Restart();  // killed: no quit
    world->RunFrames(2);
    EXPECT_FLOAT_EQ(Pile().money, lying);
    EXPECT_EQ(Pile().stackMoneyObj.size(), notes);
    EXPECT_TRUE(Object(kFerrisPile + "/Label").ActiveSelf());
    const float before = Balance();
    ASSERT_TRUE(WalkTo(kFerrisPile + "/OperationCollect"));
    world->RunFrames(2);
    const float after = Balance();
    EXPECT_GE(after, before + lying);  // and the fares paid in on the way
    EXPECT_LT(after, before + lying + 20.0f * static_cast<float>(fare));
    EXPECT_FLOAT_EQ(Prefs::GetFloat("PileMoneyFerrisWheel", -1.0f), Pile().money);

    Restart();
    world->RunFrames(2);
    EXPECT_FLOAT_EQ(Balance(), after);
    EXPECT_LT(Pile().money, lying);
}

// A balance and a pile at the largest float: collecting stops the balance
// there, and the next start reads it back (not as the starting $15,000). An
// amount waiting from an absence that no absence could pay reads as the most
// one could, with one warning.
TEST_F(ParkProgress, MoneyAtTheLargestFloatStaysThereAcrossARestart) {
    SaveManagedWheel();
    Prefs::SetFloat("CurrentMoney", 3.4e38f);
    Prefs::SetFloat("PileMoneyFerrisWheel", 3.4e38f);
    Prefs::SetFloat("IdlePending", 3.4e38f);
    LoadPark();
    world->RunFrames(2);
    // The wheel's 6 seats at $400 every 13.5 s (no managed cycle is
    // shorter), at half efficiency, for the longest absence of 2 h.
    EXPECT_FLOAT_EQ(world->FindObjectOfType<IdleEarnings>()->Pending(), 640000.0f);
    EXPECT_EQ(LogLinesWith("'IdlePending' holds"), 1u);

    ASSERT_TRUE(WalkTo(kFerrisPile + "/OperationCollect"));
    world->RunFrames(2);
    EXPECT_EQ(Balance(), FLT_MAX);
    world->Quit();
    Restart();
    world->RunFrames(2);
    EXPECT_EQ(world->FindObjectOfType<MoneyManager>()->currentMoney(), FLT_MAX);
}

// Standing on the upgrade zone buys one seat; the next needs a new visit.
TEST_F(ParkProgress, TheUpgradeZoneSellsOneSeatAVisit) {
    SaveManagedWheel();
    Prefs::SetFloat("CurrentMoney", 100000.0f);
    LoadPark();
    const std::string zone = std::string(kFerris) + "/OperationUpgrade";
    ASSERT_TRUE(RunUntil([&] { return Object(zone).ActiveInHierarchy(); }, 3));
    ASSERT_TRUE(WalkTo(zone));
    RunSeconds(28);
    EXPECT_EQ(Prefs::GetInt("SeatUpgradesFerrisWheel", 0), 1);
    EXPECT_TRUE(Object(zone).ActiveInHierarchy());
    EXPECT_EQ(Object(zone + "/Cost").GetComponent<Text>()->GetText(), "$9K");

    ASSERT_TRUE(WalkTo("/Park/Area1/IdlePoints/Idle1"));
    ASSERT_TRUE(WalkTo(zone));
    EXPECT_TRUE(RunUntil([&] { return Prefs::GetInt("SeatUpgradesFerrisWheel", 0) == 2; }, 3));
}

// The welcome-back panel greets an absence of a minute or more, says how
// long it was and whether the managers stopped at their longest, and never
// an alt-tab, whatever waits.
TEST_F(ParkProgress, TheWelcomeBackPanelGreetsAMinuteOrMoreAway) {
    SaveManagedWheel();
    Prefs::SetFloat("IdleCycleFerrisWheel", 60.0f);
    LoadPark();
    world->RunFrames(2);
    GameObject& panel = Object("/Hud/IdlePanel");
    const Text& text = *Object("/Hud/IdlePanel/Card/Text").GetComponent<Text>();
    IdleEarnings& idle = *world->FindObjectOfType<IdleEarnings>();
    const struct {
        int64_t away;
        const char* text;  // up to the amount; null: no panel
    } cases[] = {
        {5, nullptr},
        {59, nullptr},
        {60, "Away 1 min\nYour managers earned $"},
        {25 * 60 + 30, "Away 25 min\nYour managers earned $"},
        {2 * 3600, "Away 2 h\nYour managers earned $"},
        {2 * 3600 + 15 * 60, "Away 2 h 15 min\nManagers work up to 2 h\nThey earned $"},
        {3 * 24 * 3600, "Away 3 days\nManagers work up to 2 h\nThey earned $"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away);
        // Enough waits from before for the panel, whatever the absence adds.
        Prefs::SetFloat("IdlePending", 1000.0f);
        Away(c.away);
        ASSERT_EQ(panel.ActiveSelf(), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(text.GetText().substr(0, std::string(c.text).size()), c.text);
            idle.BtnCollectIdle();
        }
    }
}

// The panel shown over the settings takes the presses meant for the buttons
// it covers, and a drag on it walks no keeper; collected, both work again.
TEST_F(ParkProgress, TheWelcomeBackPanelTakesThePressesMeantForWhatLiesUnderIt) {
    SaveManagedWheel();
    Prefs::SetFloat("IdleCycleFerrisWheel", 60.0f);
    LoadPark();
    auto& pointer = InputSystem::Of(*world).UseSource<EventInputSource>();
    auto tap = [&](Vector2 at) {
        pointer.TouchDown(0, at);
        pointer.TouchUp(0, at);
        world->RunFrames(3);
    };
    PlayerMovements& keeper = *world->FindObjectOfType<PlayerMovements>();
    auto drag = [&](Vector2 from) {
        const Vector3 start = keeper.GetTransform().Position();
        pointer.TouchDown(0, from);
        world->RunFrames(2);
        pointer.TouchMove(0, from + Vector2{0.0f, 150.0f});
        world->RunFrames(60);
        pointer.TouchUp(0, from + Vector2{0.0f, 150.0f});
        world->RunFrames(2);
        return Vector3::Distance(start, keeper.GetTransform().Position());
    };
    RunSeconds(1);
    tap(Middle("/Hud/SettingsButton"));
    ASSERT_TRUE(Object("/Hud/Settings").ActiveSelf());
    const Vector2 soundButton = Middle("/Hud/Settings/Panel/SoundOn");
    Away(3600);
    ASSERT_TRUE(Object("/Hud/IdlePanel").ActiveSelf());
    ASSERT_TRUE(Object("/Hud/Settings").ActiveSelf());

    tap(soundButton);
    EXPECT_EQ(Prefs::GetInt("IsSound", 1), 1);
    tap(Middle("/Hud/Settings/Panel/Close"));
    EXPECT_TRUE(Object("/Hud/Settings").ActiveSelf());
    const Vector2 low{static_cast<float>(Screen::Width()) * 0.5f,
                      static_cast<float>(Screen::Height()) * 0.1f};
    EXPECT_LT(drag(low), 0.01f);

    const float before = Balance();
    tap(Middle("/Hud/IdlePanel/Card/Collect"));
    EXPECT_FALSE(Object("/Hud/IdlePanel").ActiveSelf());
    EXPECT_GT(Balance(), before);
    tap(soundButton);
    EXPECT_EQ(Prefs::GetInt("IsSound", 1), 0);
    tap(Middle("/Hud/Settings/Panel/Close"));
    EXPECT_FALSE(Object("/Hud/Settings").ActiveSelf());
    EXPECT_GT(drag(low), 0.5f);
}

// A milestone is recorded at the frame it is reached in, not at the chart's
// next sample (twelve seconds apart in a four-hour run).
TEST_F(ParkProgress, AMilestoneIsRecordedAtTheFrameItIsReached) {
    Prefs::SetInt("IsTutorial_1", 1);
    LoadPark();
    RunReport report;
    report.Begin(*world, 1);
    // A report some hours into its run samples the chart every few hundred
    // frames (its points are bounded): the milestone must not wait for one.
    for (int frame = 0; frame < (1 << 20); ++frame) report.AfterFrame(*world, 0.0);
    input->At(Now(), ScriptedInput::WalkTo(std::string(kFerris) + "/OperationBuild"));
    double boughtAt = -1.0;
    for (int frame = 0; frame < 60 * 30 && boughtAt < 0.0; ++frame) {
        world->Step();
        report.AfterFrame(*world, 0.0);
        if (Prefs::GetInt("BuiltFerrisWheel", 0) == 1) boughtAt = world->GetTime().time;
    }
    ASSERT_GT(boughtAt, 0.0);
    world->RunFrames(60 * 15);
    const std::vector<RunReport::Milestone>& reached = report.GetSummary().milestones;
    ASSERT_FALSE(reached.empty());
    EXPECT_EQ(reached[0].name, "first_ride");
    EXPECT_DOUBLE_EQ(reached[0].seconds, boughtAt);
}

namespace {
// The program on a data directory of its own.
class ParkProgram : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir =
            fs::path(::testing::TempDir()) /
            ("park_progress_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A settings file in `data` with what `save` stores in it.
    template <class Save>
    static void Forge(const fs::path& data, Save save) {
        std::unique_ptr<SettingsStore> store = SettingsStore::Open(data.string());
        ASSERT_TRUE(store);
        save(*store);
        EXPECT_TRUE(store->Save());
    }
    // The wheel bought and managed, the tutorial done.
    static void SaveManagedWheel(SettingsStore& s) {
        s.SetInt("IsTutorial_1", 1);
        s.SetInt("BuiltFerrisWheel", 1);
        s.SetInt("hasManagerFerrisWheel", 1);
        s.SetInt("CurrentLevel", 2);
    }
    // Every ride bought and managed with every seat upgrade, both areas open.
    static void SaveFinished(SettingsStore& s) {
        s.SetInt("IsTutorial_1", 1);
        s.SetInt("BuiltPart2Gate2", 1);
        s.SetInt("IsPointsIdle_2", 1);
        // The rides to buy, the fountain with them: nothing is left to buy
        // but the rides' levels.
        s.SetInt("BuiltFountain", 1);
        s.SetInt("CurrentLevel", static_cast<int>(std::size(RealParkWorld::kRides)) + 1);
        for (const char* path : RealParkWorld::kRides) {
            const std::string name = RealParkWorld::RideName(path);
            if (name != "Carousel") s.SetInt("Built" + name, 1);
            s.SetInt("hasManager" + name, 1);
            s.SetInt("SeatUpgrades" + name, 99);
        }
    }
    static std::unique_ptr<SettingsStore> Reopen(const fs::path& data) {
        return SettingsStore::Open(data.string());
    }
    static nlohmann::json ReadJson(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return nlohmann::json::parse(s.str());
    }
    // What the player holds in a state dump: the balance and the cash on
    // the piles.
    static double Holdings(const nlohmann::json& dump) {
        double sum = dump["balance"].get<double>();
        for (const auto& s : dump["stations"]) sum += s.value("cash", 0.0);
        return sum;
    }
    // What a run's report says the player spent (the rides' levels).
    static double Spent(const nlohmann::json& report) {
        double sum = 0.0;
        for (const auto& p : report["purchases"]) sum += p["price"].get<double>();
        return sum;
    }
};
constexpr int64_t kNow = 1'767'225'600;
}  // namespace

// The minutes after a restart of a finished park earn what as many unbroken
// minutes of the same park earn: the player's collections and the fares paid
// onto the piles, from the same saved game and seed (tools/restart-income
// measures ten minutes of parks the player built).
TEST_F(ParkProgram, FiveMinutesAfterARestartEarnAsFiveUnbrokenMinutes) {
    Forge(dir / "a", [](SettingsStore& s) { SaveFinished(s); });
    fs::copy(dir / "a", dir / "b", fs::copy_options::recursive);
    // What the player holds at the end of a run, and what it spent in it.
    auto run = [&](const std::string& data, int seconds, int64_t now) {
        const std::string tag = data + std::to_string(seconds) + "_" + std::to_string(now);
        const fs::path dump = dir / (tag + ".json"), report = dir / (tag + "_report.json");
        EXPECT_EQ(
            RunProgram({"--headless", "--autoplay", "--quiet", "--seed", "5", "--seconds",
                        std::to_string(seconds), "--now", std::to_string(now), "--data-dir",
                        (dir / data).string(), "--dump-state", dump.string(), "--report", report.string()}),
            0);
        return std::pair{Holdings(ReadJson(dump)), Spent(ReadJson(report))};
    };
    // Earned: what is held more, and what was spent on the way.
    const auto [heldAtFive, spentToFive] = run("b", 300, kNow);
    const auto [heldAtTen, spentToTen] = run("a", 600, kNow);
    const double unbroken = heldAtTen + spentToTen - (heldAtFive + spentToFive);
    const auto [heldAfter, spentAfter] = run("b", 300, kNow + 300);
    const double restarted = heldAfter + spentAfter - heldAtFive;
    ASSERT_GT(unbroken, 100000.0);
    EXPECT_GE(restarted, 0.9 * unbroken) << restarted << " against " << unbroken;
    EXPECT_LE(restarted, 1.15 * unbroken) << restarted << " against " << unbroken;
}

// --dump-state is written after the quit's save: its saved values are the
// file's, and each station lists the cash lying on its pile.
TEST_F(ParkProgram, TheStateDumpDescribesTheFileTheQuitLeft) {
    Forge(dir / "data", [](SettingsStore& s) {
        SaveManagedWheel(s);
        s.SetFloat("PileMoneyFerrisWheel", 1234.0f);
    });
    // 90 s: the last-seen time of the quit is not that of the minute's stamp.
    ASSERT_EQ(
        RunProgram({"--headless", "--quiet", "--seconds", "90", "--now", std::to_string(kNow), "--data-dir",
                    (dir / "data").string(), "--dump-state", (dir / "state.json").string()}),
        0);
    const nlohmann::json dump = ReadJson(dir / "state.json");
    std::unique_ptr<SettingsStore> file = Reopen(dir / "data");
    ASSERT_TRUE(file);
    for (const StoreEntry& e : file->Entries()) {
        SCOPED_TRACE(e.key);
        if (e.type == StoreValueType::Int)
            EXPECT_EQ(dump["saved"]["ints"].value(e.key, -1), e.intValue);
        else
            EXPECT_FLOAT_EQ(dump["saved"]["floats"].value(e.key, -1.0f), e.floatValue);
    }
    EXPECT_EQ(dump["saved"]["ints"].value("IdleLastSeen", int64_t{-1}),
              kNow + 90 - IdleEarnings::kEpochUnixSeconds);
    for (const auto& s : dump["stations"]) {
        if (s["name"] != "FerrisWheel") continue;
        EXPECT_FLOAT_EQ(s.value("cash", -1.0f), file->GetFloat("PileMoneyFerrisWheel", 0.0f));
        EXPECT_GE(s.value("cash", -1.0f), 1234.0f);
    }
}

// A headless run without a calendar runs its clock ahead of the real one
// (its simulated seconds, its absences): what it keeps for the player's next
// start is never later than the real time, and the absence it played still
// paid.
TEST_F(ParkProgram, AHeadlessRunWithoutACalendarKeepsNoTimeInTheFuture) {
    Forge(dir / "data", [](SettingsStore& s) {
        SaveManagedWheel(s);
        s.SetFloat("IdleCycleFerrisWheel", 60.0f);
    });
    ASSERT_EQ(RunProgram({"--headless", "--quiet", "--seconds", "600", "--away-at", "60", "--away-for",
                          "3600", "--data-dir", (dir / "data").string()}),
              0);
    const int64_t realNow = WallClock::SystemNow();
    std::unique_ptr<SettingsStore> file = Reopen(dir / "data");
    ASSERT_TRUE(file);
    EXPECT_LE(file->GetInt("IdleLastSeen", INT32_MAX), realNow - IdleEarnings::kEpochUnixSeconds);
    // An hour at 400 x 6 a minute, half of it: 72,000 waiting.
    EXPECT_NEAR(file->GetFloat("IdlePending", 0.0f), 72000.0f, 1.0f);
}
