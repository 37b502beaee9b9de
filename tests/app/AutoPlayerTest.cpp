#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/GameSession.h"
#include "app/SmallPark.h"
#include "audio/RecordingAudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/World.h"
#include "input/InputSystem.h"
#include "player/PlayerMovements.h"

namespace {

using smallpark::SmallPark;

// Interrupts the program at its fifth frame, as Ctrl+C in the terminal does;
// the window reads that as a request to close.
class InterruptAtFifthFrame : public engine::Behaviour {
    PARK_COMPONENT(InterruptAtFifthFrame, engine::Behaviour)
public:
    int frames = 0;
    void Update() override {
        if (++frames == 5) std::raise(SIGINT);
    }
    static void RegisterFields(engine::TypeBuilder<InterruptAtFifthFrame>&) {}
};

float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class AutoPlayerPark : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Audio::Install(&audio);
        options.headless = true;
        options.memoryStore = true;
        options.autoplay = true;
        options.seed = 5;
        options.quiet = true;
    }
    void TearDown() override {
        session.reset();
        engine::Audio::Install(nullptr);
    }
    void Start() {
        session = std::make_unique<GameSession>(options);
        session->SetSceneBuilder([this](engine::World& w) { park.Build(w); });
        ASSERT_EQ(session->Setup(), 0);
        world = &session->GetWorld();
        player = dynamic_cast<AutoPlayer*>(engine::InputSystem::Of(*world).Source());
        ASSERT_NE(player, nullptr);
    }
    template <class F>
    bool StepUntil(F condition, double seconds) {
        return parkparts::StepUntil(*world, condition, seconds);
    }

    engine::RecordingAudioBackend audio;
    CommandLine options;
    SmallPark park;
    std::unique_ptr<GameSession> session;
    engine::World* world = nullptr;
    AutoPlayer* player = nullptr;
};

TEST(AutoPlayerAmounts, ReadsTheShortFormsOfTheDisplay) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"$15K", 15000}, {"$1.5K", 1500}, {"$0.25M", 250000}, {"$950", 950}, {"$1.23K", 1230}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(AutoPlayer::ParseAmount(c.text).value_or(-1), c.value) << c.text;
    for (const char* text : {"Fare $25", "", "$", "15K", "Strength 0/2"})
        EXPECT_FALSE(AutoPlayer::ParseAmount(text).has_value()) << text;
}

TEST_F(AutoPlayerPark, WalksToTheAffordableRideAndStandsInItsZoneUntilItIsBought) {
    Start();
    const engine::Vector3 zone = park.buildZone->GetTransform().Position();
    ASSERT_TRUE(StepUntil([&] { return player->CurrentActivity() == AutoPlayer::Activity::Standing; }, 10));
    EXPECT_EQ(player->Target(), park.buildZone);
    EXPECT_LE(FlatDistance(park.keeper->GetTransform().Position(), zone), AutoPlayer::kArriveDistance);
    // It holds still in the zone while the circle fills, and the ride is bought.
    ASSERT_TRUE(StepUntil(
        [&] {
            EXPECT_LE(FlatDistance(park.keeper->GetTransform().Position(), zone), 0.5f);
            return engine::Prefs::GetInt("BuiltFerris", 0) == 1;
        },
        2));
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevel", 1), 2);
}

// A keeper held from the first frame (a first run's tutorial on its way)
// does not move under the stick: the player waits, and walks on to the ride
// once he is let go, rather than give the ride up as out of reach.
TEST_F(AutoPlayerPark, AKeeperHeldAtTheStartDoesNotPutThePlayerOffTheRide) {
    Start();
    PlayerMovements::instance()->SetMove(false, MoveHold::Tutorial);
    ASSERT_TRUE(StepUntil([&] { return player->CurrentActivity() == AutoPlayer::Activity::Walking; }, 1));
    EXPECT_EQ(player->Target(), park.buildZone);
    const engine::Vector3 start = park.keeper->GetTransform().Position();
    StepUntil([] { return false; }, 4);  // longer than a walk that gets nowhere is given
    EXPECT_EQ(FlatDistance(park.keeper->GetTransform().Position(), start), 0.0f);
    EXPECT_EQ(player->Target(), park.buildZone);
    PlayerMovements::instance()->SetMove(true, MoveHold::Tutorial);
    ASSERT_TRUE(StepUntil([&] { return engine::Prefs::GetInt("BuiltFerris", 0) == 1; }, 10));
    EXPECT_EQ(player->WalksGivenUp(), 0);
}

TEST_F(AutoPlayerPark, StartsTheFullRideAndHoldsTheNeedleInTheBonusZone) {
    options.timeScale = 2.0;  // the player copes with a faster clock
    Start();
    ASSERT_TRUE(StepUntil([&] { return player->CurrentActivity() == AutoPlayer::Activity::Riding; }, 40));
    EXPECT_FALSE(park.startZone->ActiveSelf());
    const float before = engine::Prefs::GetFloat("CurrentMoney", -1);
    // A bonus is 35 to 74 dollars times the level (2).
    ASSERT_TRUE(StepUntil([&] { return engine::Prefs::GetFloat("CurrentMoney", -1) >= before + 70; }, 6));
    // The keeper is let go at the wind-down, and rides again with the next load.
    ASSERT_TRUE(StepUntil([&] { return player->CurrentActivity() != AutoPlayer::Activity::Riding; }, 20));
    ASSERT_TRUE(StepUntil([&] { return player->CurrentActivity() == AutoPlayer::Activity::Riding; }, 60));
    EXPECT_GE(player->ZonesVisited(), 4);  // build, cash, start, start
}

TEST_F(AutoPlayerPark, SpendsOnTheCheapestPurchaseItCanAffordFirst) {
    park.extras = true;
    park.startingBalance = 40000;
    Start();
    // The area ($5K) before the ride ($15K); the hire zone ($15K) shows once
    // the ride is bought.
    std::vector<std::string> order;
    auto note = [&](const char* key, const char* name) {
        if (engine::Prefs::GetInt(key, 0) != 0 && std::find(order.begin(), order.end(), name) == order.end())
            order.push_back(name);
    };
    ASSERT_TRUE(StepUntil(
        [&] {
            note("BuiltFerris", "ride");
            note("BuiltPart2Part2", "area");
            note("CurrentManagerIndex", "manager");
            return order.size() == 3;
        },
        40));
    EXPECT_EQ(order, (std::vector<std::string>{"area", "ride", "manager"}));
    EXPECT_FALSE(park.unlockZone->ActiveSelf());
    EXPECT_EQ(engine::Prefs::GetFloat("CurrentMoney", -1), 5000.0f);
}

// A level zone stays after its purchase: the player steps off it and back on
// for the next level, and it weighs each by what the level adds.
TEST_F(AutoPlayerPark, BuysALevelAVisitSteppingOffTheZoneForTheNext) {
    park.levels = true;
    park.startingBalance = 40000;
    Start();
    ASSERT_TRUE(StepUntil([&] { return engine::Prefs::GetInt("RideLevelFerris", 1) == 2; }, 40));
    const engine::Vector3 zone = park.levelZone->GetTransform().Position();
    float farthest = 0.0f;
    ASSERT_TRUE(StepUntil(
        [&] {
            farthest = std::max(farthest, FlatDistance(park.keeper->GetTransform().Position(), zone));
            return engine::Prefs::GetInt("RideLevelFerris", 1) == 3;
        },
        20));
    EXPECT_GE(farthest, 1.5f);  // off the 2 x 2 zone between the two
}

// Saving up for the hire, the player spends spare money (kSpareMultiple
// times a price) on a level that pays back far worse, rather than let it lie.
TEST_F(AutoPlayerPark, SpareMoneyBuysWhatItCoversSeveralTimesWhileSavingForTheBest) {
    park.extras = true;
    park.levels = true;
    park.levelCost = 100;
    park.levelFareGrowth = 0.001f;  // +0.1% FARE: the hire pays back long before
    park.startingBalance = 20000;   // the area and the ride, then nothing
    Start();
    ASSERT_TRUE(StepUntil([&] { return engine::Prefs::GetInt("BuiltFerris", 0) == 1; }, 40));
    ASSERT_TRUE(StepUntil([&] { return engine::Prefs::GetInt("RideLevelFerris", 1) == 2; }, 600));
    EXPECT_EQ(engine::Prefs::GetInt("CurrentManagerIndex", 0), 0);
    EXPECT_GE(engine::Prefs::GetFloat("CurrentMoney", -1), 100.0f * (AutoPlayer::kSpareMultiple - 1.0));
}

// Watching the autoplay player in a window: closing it ends the run, though
// the player, not the window, feeds the game its input.
TEST_F(AutoPlayerPark, AWindowedRunEndsWhenTheWindowIsClosed) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a window; node has no WebGL";
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    options.headless = false;
    Start();
    world->Settings().targetFrameRate = 0;  // as fast as it draws
    InterruptAtFifthFrame& interrupt =
        world->CreateGameObject("Interrupt").AddComponent<InterruptAtFifthFrame>();
    ASSERT_EQ(session->RunWindowed(600), 0);
    EXPECT_TRUE(world->QuitRequested());
    EXPECT_LT(interrupt.frames, 10);
}

}  // namespace
