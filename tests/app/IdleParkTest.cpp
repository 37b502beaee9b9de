// The idle on the real park: a managed ride times its cycle as it runs, earns
// while the game is closed, and the keeper's tap on the panel's button pays
// it once; a seat upgrade bought at the station stands after a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "audio/RecordingAudioBackend.h"
#include "core/MoneyText.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/WallClock.h"
#include "engine/runtime/World.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "nav/NavigationSystem.h"
#include "rides/IdleEarnings.h"
#include "rides/RideManager.h"
#include "scenefile/SceneLoader.h"
#include "support/RealParkWorld.h"

using namespace engine;

namespace {

constexpr const char* kFerris = "/Park/Area1/Rides/FerrisWheel";

class IdlePark : public RealParkWorld {
protected:
    void SetUp() override {
        RealParkWorld::SetUp();
        UseTestClock();
    }
    // The next start on the same saved data, `awaySeconds` later on the
    // calendar: the game quit first, or was killed.
    void Restart(bool quit, int64_t awaySeconds = 0) {
        if (quit) world->Quit();
        clock += awaySeconds;
        RealParkWorld::Restart();
    }
    // A tap in the middle of an on-screen widget.
    void Tap(const std::string& path) {
        Rect r = Object(path).GetComponent<RectTransform>()->ScreenRect();
        input->At(Now(),
                  ScriptedInput::Click((r.x + r.width * 0.5f) / static_cast<float>(Screen::Width()),
                                       (r.y + r.height * 0.5f) / static_cast<float>(Screen::Height())));
        world->RunFrames(3);
    }
    float Pending() const { return Prefs::GetFloat("IdlePending", 0.0f); }
};

}  // namespace

TEST_F(IdlePark, ManagersEarnWhileTheGameIsClosedAndOneTapPaysItOnce) {
    SaveManagedWheel();
    LoadPark();
    // Four minutes of play: the wheel runs itself and times its cycle; the
    // last-seen time moves on every minute.
    const int firstSeen = [&] {
        world->RunFrames(2);
        return Prefs::GetInt("IdleLastSeen", 0);
    }();
    for (int minute = 0; minute < 4; ++minute) {
        clock += 60;
        world->RunSeconds(60);
    }
    EXPECT_EQ(Prefs::GetInt("IdleLastSeen", 0), firstSeen + 240);
    EXPECT_GT(Prefs::GetFloat("IdleCycleFerrisWheel", 0.0f), 0.0f);
    EXPECT_FALSE(Object("/Hud/IdlePanel").ActiveSelf());

    // An hour closed: fare 400 x 6 seats a cycle (as timed up to the quit),
    // at half efficiency.
    Restart(true, 3600);
    const float cycle = Prefs::GetFloat("IdleCycleFerrisWheel", 0.0f);
    EXPECT_GT(cycle, 30.0f);  // load, ride, unload and rest, as the park runs them
    EXPECT_LT(cycle, 150.0f);
    world->RunFrames(2);
    const float expected = std::floor(400.0f * 6.0f / cycle * 0.5f * 3600.0f);
    EXPECT_NEAR(Pending(), expected, 1.0f);
    ASSERT_TRUE(Object("/Hud/IdlePanel").ActiveSelf());
    const SmallCurrency shown = MoneyText::GetSmallCurrency(Pending(), MidpointRounding::ToEven, false, 2);
    EXPECT_EQ(Object("/Hud/IdlePanel/Card/Text").GetComponent<Text>()->GetText(),
              "Away 1 h\nYour managers earned $" + shown.number + shown.unit);

    const float before = Balance(), pending = Pending();
    const size_t coins = audio.CountOf(AudioCallKind::PlayOneShot, audio.ClipNamed("Coin"));
    Tap("/Hud/IdlePanel/Card/Collect");
    EXPECT_FLOAT_EQ(Balance(), before + pending);
    EXPECT_FLOAT_EQ(Pending(), 0.0f);
    EXPECT_FALSE(Object("/Hud/IdlePanel").ActiveSelf());
    EXPECT_EQ(audio.CountOf(AudioCallKind::PlayOneShot, audio.ClipNamed("Coin")), coins + 1);

    // Killed and started again at the same moment: nothing more.
    Restart(false);
    world->RunFrames(2);
    EXPECT_FLOAT_EQ(Pending(), 0.0f);
    EXPECT_FALSE(Object("/Hud/IdlePanel").ActiveSelf());
    EXPECT_FLOAT_EQ(Balance(), before + pending);
}

TEST_F(IdlePark, AnUpgradeBoughtAtTheStationShowsItsCabinAndStandsAfterARestart) {
    SaveManagedWheel();
    Prefs::SetFloat("CurrentMoney", 7000.0f);  // one upgrade's worth
    LoadPark();
    const std::string zone = std::string(kFerris) + "/OperationUpgrade";
    ASSERT_TRUE(RunUntil([&] { return Object(zone).ActiveInHierarchy(); }, 3));
    EXPECT_EQ(Object(zone + "/Cost").GetComponent<Text>()->GetText(), "$6K");
    // The zone lies on open ground: the keeper walks onto it and stands.
    input->At(Now(), ScriptedInput::WalkTo(zone));
    world->RunFrames(2);
    ASSERT_TRUE(RunUntil([&] { return Prefs::GetInt("SeatUpgradesFerrisWheel", 0) == 1; }, 30));
    EXPECT_FLOAT_EQ(Balance(), 1000.0f);
    RideManager& wheel = *Object(kFerris).GetComponent<RideManager>();
    ASSERT_TRUE(RunUntil([&] { return wheel.currentSeats == 7; }, 120));  // after the run under way
    EXPECT_TRUE(Object(std::string(kFerris) + "/Model/Wheel/Cabin6").ActiveSelf());
    EXPECT_FALSE(Object(std::string(kFerris) + "/Model/Wheel/Cabin7").ActiveSelf());

    Restart(false);
    RideManager& again = *Object(kFerris).GetComponent<RideManager>();
    EXPECT_EQ(again.currentSeats, 7);
    EXPECT_TRUE(Object(std::string(kFerris) + "/Model/Wheel/Cabin6").ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return Object(zone).ActiveInHierarchy(); }, 3));
    EXPECT_EQ(Object(zone + "/Cost").GetComponent<Text>()->GetText(), "$9K");
}
