/*
 * Drives ZentGameEvents beside a GameManager on one object and reads back what reached the
 * recording attribution, analytics, social, haptics and review services. The first test steps the
 * world so that the start-up work runs; the others call the two components directly. The level and
 * tutorial flag on the GameManager and the "IsHaptic" key in Prefs steer what gets sent. Recorded
 * lists keep growing within a test, so expectations go by position or compare with a size taken
 * earlier.
 */
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/runtime/Prefs.h"
#include "engine/services/Services.h"
#include "services/RecordingServices.h"
#include "support/GameTestWorld.h"
#include "ui/ZentGameEvents.h"

using namespace engine;
using LE = ZentGameEvents::LevelEvents;

namespace {
// The pointers stay null until SetUp has run, and the base SetUp must come first because it
// provides the world they are created in. The world owns both components.
struct EventsWorld : GameTestWorld {
    RecordingServices& rec = services;
    GameManager* gm = nullptr;
    ZentGameEvents* events = nullptr;
    void SetUp() override {
        GameTestWorld::SetUp();
        auto& go = world->CreateGameObject("Managers");
        gm = &go.AddComponent<GameManager>();
        events = &go.AddComponent<ZentGameEvents>();
    }
};
}  // namespace

TEST_F(EventsWorld, StartInitialisesAndReportsTheLevelOneSecondLater) {
    world->Step();
    EXPECT_EQ(rec.analytics->initializeCalls, 1);
    EXPECT_EQ(rec.social->initializeCalls, 1);
    EXPECT_EQ(rec.haptics->initializeIOSCalls, 1);
    EXPECT_EQ(world->Settings().targetFrameRate, 60);
    EXPECT_EQ(world->Settings().sleepTimeout, EngineSettings::kSleepNever);
    world->RunFrames(59);  // Start ran in frame 1; one second later is frame 61
    EXPECT_TRUE(rec.attribution->events.empty());
    world->RunFrames(1);
    ASSERT_EQ(rec.attribution->events.size(), 1u);
    EXPECT_EQ(rec.attribution->events[0].name, "Lvl_Start_1");
    EXPECT_EQ(rec.attribution->events[0].params, (AttributionParams{{"1", "val"}}));
    ASSERT_EQ(rec.analytics->progressions.size(), 1u);
    EXPECT_EQ(rec.analytics->progressions[0].name, "Level_1");
    EXPECT_EQ(rec.analytics->progressions[0].status, ProgressionStatus::Start);
}

TEST_F(EventsWorld, EventNamesByKind) {
    // A built ride is reported under its own name with the level as parameter key, while the
    // failed and completed kinds put the level into the name. Four calls therefore leave three
    // attribution events, one design event and two progressions.
    events->LevelEvent(LE::RideBuilt, 12, "Ferris");
    events->LevelEvent(LE::RidePlay, 12, "Ferris");  // sends nothing
    events->LevelEvent(LE::LevelFailed, 3, "");
    events->LevelEvent(LE::LevelCompleted, 3, "");
    ASSERT_EQ(rec.attribution->events.size(), 3u);
    EXPECT_EQ(rec.attribution->events[0].name, "Ferris");
    EXPECT_EQ(rec.attribution->events[0].params, (AttributionParams{{"12", "val"}}));
    EXPECT_EQ(rec.attribution->events[1].name, "Lvl_Failed_3");
    EXPECT_EQ(rec.attribution->events[2].name, "Lvl_Complete_3");
    ASSERT_EQ(rec.analytics->designs.size(), 1u);
    EXPECT_EQ(rec.analytics->designs[0].name, "Ferris");
    EXPECT_EQ(rec.analytics->designs[0].value, 1.0f);
    EXPECT_EQ(rec.analytics->progressions.size(), 2u);

    // The tutorial flag replaces the whole level name, number included, but leaves ride names
    // alone. Indices 3 and 4 continue after the three events sent above.
    gm->IsTutorial = true;
    events->LevelEvent(LE::LevelStarted, 5, "");
    events->LevelEvent(LE::RideBuilt, 5, "Boat");
    EXPECT_EQ(rec.attribution->events[3].name, "Tut_");
    EXPECT_EQ(rec.analytics->progressions.back().name, "Tut_");
    EXPECT_EQ(rec.attribution->events[4].name, "Boat");
}

TEST_F(EventsWorld, HapticsFollowTheVibrationSetting) {
    events->Haptic(HapticKind::Success);
    ASSERT_EQ(rec.haptics->plays.size(), 1u);
    EXPECT_FALSE(rec.haptics->plays[0].fallbackVibrate);
    EXPECT_TRUE(rec.haptics->plays[0].controllerRumble);
    EXPECT_EQ(rec.haptics->plays[0].controllerId, -1);
    Prefs::SetInt("IsHaptic", 0);
    events->Haptic(HapticKind::Failure);
    Prefs::SetInt("IsHaptic", 2);  // only 1 means on
    events->Haptic(HapticKind::Selection);
    EXPECT_EQ(rec.haptics->plays.size(), 1u);
}

TEST_F(EventsWorld, ReviewOutcomesReportOnce) {
    // launches is what a case adds to the running count: a failed request never gets as far as
    // launching, so the totals go 1, 1, 2.
    struct Case {
        ReviewOutcome outcome;
        const char* name;
        size_t launches;
    } cases[] = {{ReviewOutcome::Ok, "Review", 1},
                 {ReviewOutcome::RequestError, "ErrorRequestingFlow", 0},
                 {ReviewOutcome::LaunchError, "ErrorLaunchingFlow", 1}};
    gm->SetCurrentLevel(7);
    size_t launches = 0;
    for (const Case& c : cases) {
        rec.review->SetOutcome(c.outcome);
        size_t before = rec.attribution->events.size();
        events->GetReview();
        // The outcome arrives over frames, not within the call. Checking for exactly one more
        // event afterwards also catches a second report.
        world->RunFrames(5);
        ASSERT_EQ(rec.attribution->events.size(), before + 1) << c.name;
        EXPECT_EQ(rec.attribution->events.back().name, c.name);
        EXPECT_EQ(rec.attribution->events.back().params, (AttributionParams{{"7", "val"}}));
        EXPECT_EQ(rec.analytics->designs.back().name, c.name);
        launches += c.launches;
        EXPECT_EQ(rec.review->launches.size(), launches);
    }
}

TEST_F(EventsWorld, CurrentLevelIsStored) {
    EXPECT_EQ(gm->CurrentLevel(), 1);
    gm->SetCurrentLevel(4);
    // Read straight from the store with a default of 0, so a level kept in memory alone would fail
    // here.
    EXPECT_EQ(Prefs::GetInt("CurrentLevel", 0), 4);
}
