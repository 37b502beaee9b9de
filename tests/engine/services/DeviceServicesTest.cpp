/*
 * Checks the device services in two forms: local ones that write their calls as events into a
 * settings store, and recording ones that keep typed calls plus a shared journal. Review
 * operations are asynchronous, so the tests start one, call Tick, and only then read its result. A
 * launch needs the info from a finished request, which fixes the order request, Tick, launch,
 * Tick. Haptic calls are the exception in the local form: they are counted and may reach a rumble
 * callback, but leave no event.
 */
#include "engine/services/DeviceServices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/LocalServices.h"
#include "services/RecordingServices.h"
#include "store/SettingsStore.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Row {
    std::string kind, name, payload;
};

// Copies the compared strings out in the order the store yields them, so the rows don't depend on
// the store staying open.
std::vector<Row> Rows(const SettingsStore& store) {
    std::vector<Row> rows;
    for (const StoredEvent& event : store.Events()) rows.push_back({event.kind, event.name, event.payload});
    return rows;
}

// Saves the events and reads them through a second store on the same directory, so the comparison
// covers what reached the disk and not just what was in memory.
TEST(LocalServicesTest, EveryCallButAVibrationLandsInTheEventTableInOrder) {
    // The process id keeps test processes running side by side apart. Clearing the directory first
    // removes leftovers from an earlier run that had the same id.
    const fs::path dir = fs::path(::testing::TempDir()) / ("services_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        // The inner scope closes this store before the second one opens. Services are declared
        // after the store they were made from, so they are destroyed before it.
        auto store = SettingsStore::Open(dir.string());
        DeviceServices services = MakeLocalServices(*store, ReviewOutcome::Ok);
        bool socialDone = false;
        services.analytics->Initialize();
        services.social->Initialize([&] { socialDone = true; });
        services.haptics->InitializeIOS();
        // The quote inside the second key checks escaping: b"q has to appear as b\"q in the JSON
        // payload.
        services.attribution->SendEvent("Lvl_Start_12", {{"12", "val"}, {"b\"q", "x"}});
        services.analytics->ProgressionEvent(ProgressionStatus::Start, "Level_12");
        services.analytics->DesignEvent("Add_Manager_to_Ferris", 1.0f);
        // 0.1f widened to double is about 0.10000000149, so expecting 0.1 checks that the payload
        // uses the short float form. The 1.0f above checks that a whole number keeps its decimal
        // point.
        services.analytics->DesignEvent("Odd", 0.1f);
        services.haptics->Play(HapticKind::Success, false, true, -1);
        auto request = services.review->RequestReviewFlow();
        services.Tick();
        EXPECT_TRUE(socialDone);
        EXPECT_TRUE(request->IsDone());
        // The second store sees only saved data, so a failed save ends the test here.
        ASSERT_TRUE(store->Save());
    }
    auto store = SettingsStore::Open(dir.string());
    auto rows = Rows(*store);
    const std::vector<Row> expected = {
        {"analytics.init", "", "{}"},
        {"social.init", "", "{}"},
        {"haptic.init_ios", "", "{}"},
        {"attribution", "Lvl_Start_12", R"({"12":"val","b\"q":"x"})"},
        {"analytics.progression", "Level_12", R"({"status":"Start"})"},
        {"analytics.design", "Add_Manager_to_Ferris", R"({"value":1.0})"},
        {"analytics.design", "Odd", R"({"value":0.1})"},
        // The vibration is not stored (routine, and many).
        {"review", "RequestReviewFlow", R"({"error":"NoError"})"},
    };
    // The loop indexes both lists with one counter, so a length mismatch has to stop the test
    // first.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].payload, expected[i].payload);
    }
    // Releases the store before its directory is deleted.
    store.reset();
    fs::remove_all(dir);
}

// Takes each configured outcome through the request and, if that succeeds, the launch. Checking
// IsDone on both sides of a Tick catches an operation that finishes at once as well as one that
// needs a second Tick.
TEST(LocalServicesTest, ReviewFlowFinishesOnTheNextTickWithTheConfiguredOutcome) {
    struct Case {
        ReviewOutcome outcome;
        ReviewErrorCode requestError;
        std::optional<ReviewErrorCode> launchError;  // no launch after a failed request
    };
    const Case cases[] = {
        {ReviewOutcome::Ok, ReviewErrorCode::NoError, ReviewErrorCode::NoError},
        {ReviewOutcome::RequestError, ReviewErrorCode::ErrorRequestingFlow, std::nullopt},
        {ReviewOutcome::LaunchError, ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow},
        {ReviewOutcome::StoreNotFound, ReviewErrorCode::PlayStoreNotFound, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ReviewOutcomeName(c.outcome)));
        // A new store per case keeps the row count below to the one or two rows of that case.
        auto store = SettingsStore::Open("");
        DeviceServices services = MakeLocalServices(*store, c.outcome);

        auto request = services.review->RequestReviewFlow();
        EXPECT_FALSE(request->IsDone());
        services.Tick();
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Error(), c.requestError);
        // The info is valid exactly when the request succeeded. With LaunchError the request still
        // hands out a valid info, and the failure shows only at the launch.
        EXPECT_EQ(request->Info().IsValid(), c.requestError == ReviewErrorCode::NoError);
        // Builds the expected payloads in call order. LaunchError ends up with NoError followed by
        // ErrorLaunchingFlow, while StoreNotFound has the single entry PlayStoreNotFound.
        std::vector<std::string> payloads = {R"({"error":")" +
                                             std::string(ReviewErrorCodeName(c.requestError)) + R"("})"};

        if (c.launchError) {
            auto launch = services.review->LaunchReviewFlow(request->Info());
            EXPECT_FALSE(launch->IsDone());
            services.Tick();
            ASSERT_TRUE(launch->IsDone());
            EXPECT_EQ(launch->Error(), *c.launchError);
            payloads.push_back(R"({"error":")" + std::string(ReviewErrorCodeName(*c.launchError)) + R"("})");
        }
        auto rows = Rows(*store);
        ASSERT_EQ(rows.size(), payloads.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, "review");
            EXPECT_EQ(rows[i].name, i == 0 ? "RequestReviewFlow" : "LaunchReviewFlow");
            EXPECT_EQ(rows[i].payload, payloads[i]);
        }
    }
}

// Neither info comes from a request: one is default-built and the other is made from a number
// chosen in the test. Both launches fail although the configured outcome is Ok, and a single Tick
// finishes both.
TEST(LocalServicesTest, LaunchWithAnInfoNotHandedOutFails) {
    auto store = SettingsStore::Open("");
    DeviceServices services = MakeLocalServices(*store, ReviewOutcome::Ok);
    auto empty = services.review->LaunchReviewFlow(ReviewInfo{});
    auto forged = services.review->LaunchReviewFlow(ReviewInfo{99});
    services.Tick();
    EXPECT_EQ(empty->Error(), ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_EQ(forged->Error(), ReviewErrorCode::ErrorLaunchingFlow);
}

TEST(LocalServicesTest, HapticsRumbleControllersOnlyWhenAskedAndInstalled) {
    auto store = SettingsStore::Open("");
    struct Rumbled {
        HapticKind kind;
        float seconds;
        int controllerId;
    };
    // The callback captures this vector by reference, so it is declared before the services and
    // outlives them.
    std::vector<Rumbled> rumbled;
    DeviceServices services = MakeLocalServices(*store, ReviewOutcome::Ok,
                                                [&](HapticKind kind, const HapticRumble& rumble, int id) {
                                                    rumbled.push_back({kind, rumble.seconds, id});
                                                });
    // Of the four calls only the first and last reach the callback. The second passes false as its
    // third argument, and the third has kind None, which gives no rumble even with true there. The
    // true second argument of the last call does not hold its rumble back.
    services.haptics->Play(HapticKind::Failure, false, true, -1);
    services.haptics->Play(HapticKind::Selection, false, false, -1);
    services.haptics->Play(HapticKind::None, false, true, 2);
    services.haptics->Play(HapticKind::SoftImpact, true, true, 3);
    ASSERT_EQ(rumbled.size(), 2u);
    EXPECT_EQ(rumbled[0].kind, HapticKind::Failure);
    // The controller id is handed through unchanged, including -1.
    EXPECT_EQ(rumbled[0].controllerId, -1);
    EXPECT_GT(rumbled[0].seconds, 0.0f);
    EXPECT_EQ(rumbled[1].kind, HapticKind::SoftImpact);
    EXPECT_EQ(rumbled[1].controllerId, 3);
    // Every call is counted, rumble or not; none is stored.
    EXPECT_EQ(dynamic_cast<LocalHaptics&>(*services.haptics).Played(), 4u);
    EXPECT_EQ(store->EventCount(), 0u);
}

TEST(DeviceServicesTest, NamesAndFlagValues) {
    EXPECT_EQ(ReviewErrorCodeName(ReviewErrorCode::NoError), "NoError");
    EXPECT_EQ(ReviewErrorCodeName(ReviewErrorCode::ErrorRequestingFlow), "ErrorRequestingFlow");
    EXPECT_EQ(ReviewErrorCodeName(ReviewErrorCode::ErrorLaunchingFlow), "ErrorLaunchingFlow");
    EXPECT_EQ(ReviewErrorCodeName(ReviewErrorCode::PlayStoreNotFound), "PlayStoreNotFound");
    EXPECT_EQ(HapticKindName(HapticKind::SoftImpact), "SoftImpact");
    for (auto outcome : {ReviewOutcome::Ok, ReviewOutcome::RequestError, ReviewOutcome::LaunchError,
                         ReviewOutcome::StoreNotFound}) {
        // The parser returns an optional, and an empty one never equals a value, so a name it
        // doesn't recognise fails here too.
        EXPECT_EQ(ParseReviewOutcome(ReviewOutcomeName(outcome)), outcome);
    }
    EXPECT_EQ(ParseReviewOutcome("request-error"), ReviewOutcome::RequestError);
    // Matching is case-sensitive, and unknown text gives an empty optional rather than a default
    // outcome.
    EXPECT_FALSE(ParseReviewOutcome("OK").has_value());
    EXPECT_FALSE(ParseReviewOutcome("").has_value());
}

// Makes calls through the service interfaces and reads them back through the typed recorders. Both
// lead to the same objects, so an outcome set on the review recorder decides what the review
// service answers.
TEST(RecordingServicesTest, RecordersKeepTypedCallsAndOneJournalAcrossServices) {
    RecordingServices recording = MakeRecordingServices();
    DeviceServices& services = recording.services;
    services.attribution->SendEvent("Lvl_Start_3", {{"3", "val"}});
    services.analytics->ProgressionEvent(ProgressionStatus::Start, "Level_3");
    services.haptics->Play(HapticKind::Selection, false, true, -1);
    services.haptics->Play(HapticKind::Selection, false, true, -1);
    bool socialDone = false;
    services.social->Initialize([&] { socialDone = true; });

    // This outcome lets the request succeed, so the launch gets a usable info and is the step that
    // fails.
    recording.review->SetOutcome(ReviewOutcome::LaunchError);
    auto request = services.review->RequestReviewFlow();
    services.Tick();
    // The info is read only after the Tick above has finished the request.
    auto launch = services.review->LaunchReviewFlow(request->Info());
    services.Tick();

    ASSERT_EQ(recording.attribution->events.size(), 1u);
    EXPECT_EQ(recording.attribution->events[0].params, (AttributionParams{{"3", "val"}}));
    ASSERT_EQ(recording.analytics->progressions.size(), 1u);
    EXPECT_EQ(recording.analytics->progressions[0].name, "Level_3");
    EXPECT_EQ(recording.haptics->Count(HapticKind::Selection), 2u);
    EXPECT_EQ(recording.haptics->Count(HapticKind::Failure), 0u);
    EXPECT_TRUE(socialDone);
    EXPECT_EQ(recording.review->requestCalls, 1);
    ASSERT_EQ(recording.review->launches.size(), 1u);
    EXPECT_EQ(launch->Error(), ReviewErrorCode::ErrorLaunchingFlow);

    std::vector<std::string> kinds;
    for (const ServiceEvent& event : *recording.journal) kinds.push_back(event.kind + " " + event.name);
    // Each entry is the kind, a space and the name, so social.init with its empty name ends in a
    // space. The seven entries follow the order of the service calls; SetOutcome and the ticks add
    // none of their own.
    EXPECT_EQ(kinds, (std::vector<std::string>{"attribution Lvl_Start_3", "analytics.progression Level_3",
                                               "haptic Selection", "haptic Selection", "social.init ",
                                               "review RequestReviewFlow", "review LaunchReviewFlow"}));
}

}  // namespace
