// The autoplay player on the real park, headless with a fixed seed: it
// reaches the tuning targets (first purchase within 30 s, first manager
// within 5 minutes, the second area within 30, every ride within 90, never
// ten minutes without a purchase nor money idle beyond five times the
// cheapest purchase on offer), it
// collects what its managers earned while it was away, and a seeded run is
// reproducible.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Program.h"
#include "input/InputScript.h"

namespace {
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Seconds of a milestone in a report, or -1 when it was not reached.
double MilestoneSeconds(const std::string& report, const std::string& name) {
    size_t at = report.find("\"name\": \"" + name + "\"");
    if (at == std::string::npos) return -1.0;
    size_t s = report.find("\"seconds\":", at);
    return std::stod(report.substr(s + 10));
}

// The report without its CPU-time figures (they differ between runs).
std::string WithoutCpu(std::string report) {
    size_t at = report.find("\"cpuMsPerFrame\"");
    if (at == std::string::npos) return report;
    size_t end = report.find('}', at);
    return report.erase(at, end - at + 1);
}
}  // namespace

TEST(AutoplayPark, NinetyMinutesReachTheTuningTargets) {
    const std::string report = ::testing::TempDir() + "autoplay_park.json";
    const std::string recording = ::testing::TempDir() + "autoplay_park.rec";
    ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--seconds", "5400", "--memory-store", "--seed", "3",
                          "--quiet", "--report", report, "--record", recording}),
              0);
    // The recording keeps the input's changes, not every frame's drift: a
    // day of such play stays within what a replay reads (this hour and a
    // half, within a sixteenth of it).
    EXPECT_LE(ReadFile(recording).size(), engine::kMaxRecordingBytes / 16);
    const std::string text = ReadFile(report);
    struct Target {
        const char* milestone;
        double seconds;
    } targets[] = {{"first_ride", 30}, {"first_manager", 300}, {"area2", 1800}, {"all_rides", 5400}};
    for (const Target& t : targets) {
        const double at = MilestoneSeconds(text, t.milestone);
        EXPECT_GE(at, 0.0) << t.milestone << " not reached\n" << text;
        EXPECT_LE(at, t.seconds) << t.milestone;
    }
    // Seat upgrades come after the opening, once the first rides are managed.
    const double upgrade = MilestoneSeconds(text, "first_upgrade");
    EXPECT_GE(upgrade, MilestoneSeconds(text, "first_manager")) << text;
    EXPECT_LE(upgrade, 3600.0);
    // From minute five on something is bought every ten minutes at least, and
    // the money never lies idle beyond five times the cheapest purchase on
    // offer (tools/pacing holds ten hours of five seeds to the same).
    const nlohmann::json j = nlohmann::json::parse(text);
    EXPECT_LE(j["longestGapBetweenPurchases"]["seconds"].get<double>(), 600.0)
        << j["longestGapBetweenPurchases"];
    EXPECT_LE(j["balanceToCheapestPrice"]["ratio"].get<double>(), 5.0) << j["balanceToCheapestPrice"];
}

// Away for an hour after ten minutes: on its return the player collects what
// the managers earned, and the report and its chart show both.
TEST(AutoplayPark, ItCollectsWhatItsManagersEarnedWhileAway) {
    const std::string report = ::testing::TempDir() + "autoplay_away.json";
    ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--seconds", "700", "--memory-store", "--seed", "3",
                          "--quiet", "--now", "1750000000", "--away-at", "600", "--away-for", "3600",
                          "--report", report}),
              0);
    const std::string text = ReadFile(report);
    const double collected = MilestoneSeconds(text, "first_idle_collect");
    EXPECT_GE(collected, 600.0) << text;
    EXPECT_LE(collected, 660.0);
    EXPECT_NE(text.find("\"forSeconds\": 3600"), std::string::npos) << text;
    const std::string chart = ReadFile(::testing::TempDir() + "autoplay_away.svg");
    EXPECT_NE(chart.find("away 3.6K s"), std::string::npos);
    EXPECT_NE(chart.find("collected $"), std::string::npos);
}

TEST(AutoplayPark, SameSeedSameReportAndHash) {
    const std::string a = ::testing::TempDir() + "autoplay_a.json";
    const std::string b = ::testing::TempDir() + "autoplay_b.json";
    for (const std::string& path : {a, b})
        ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--seconds", "120", "--memory-store", "--seed",
                              "11", "--quiet", "--report", path}),
                  0);
    const std::string ra = ReadFile(a), rb = ReadFile(b);
    ASSERT_NE(ra.find("\"stateHash\""), std::string::npos);
    EXPECT_EQ(WithoutCpu(ra), WithoutCpu(rb));
}

// A recording keeps the calendar clock and the absences of its run, so its
// replay earns the same while away and ends the same.
TEST(AutoplayPark, ARunThatWentAwayReplaysToTheSameHash) {
    const std::string dir = ::testing::TempDir();
    ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--seconds", "200", "--memory-store", "--seed", "4",
                          "--quiet", "--now", "1750000000", "--away-at", "170", "--away-for", "5000",
                          "--record", dir + "away.rec", "--report", dir + "away_run.json"}),
              0);
    const std::string recording = ReadFile(dir + "away.rec");
    EXPECT_NE(recording.find("\nnow 1750000000\n"), std::string::npos) << recording.substr(0, 400);
    EXPECT_NE(recording.find("\naway 170."), std::string::npos) << recording.substr(0, 400);
    ASSERT_EQ(RunProgram({"--replay", dir + "away.rec", "--quiet", "--report", dir + "away_replay.json"}), 0);
    const std::string run = ReadFile(dir + "away_run.json"), replay = ReadFile(dir + "away_replay.json");
    const auto hashOf = [](const std::string& report) {
        const size_t at = report.find("\"stateHash\"");
        return at == std::string::npos ? std::string() : report.substr(at, 40);
    };
    ASSERT_FALSE(hashOf(run).empty());
    EXPECT_EQ(hashOf(run), hashOf(replay));
    EXPECT_NE(replay.find("\"forSeconds\": 5000"), std::string::npos);
}

// The player's taps and patience keep to its own clock as well as the
// game's, so it gets past the tutorial's "tap to go on" and buys at any time
// scale the command line takes, slow or fast.
TEST(AutoplayPark, AtAnyTimeScaleThePlayerGetsPastTheTutorialAndBuys) {
    for (const char* scale : {"0.25", "8", "16", "1000"}) {
        const std::string state = ::testing::TempDir() + "autoplay_scale_" + scale + ".json";
        ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--seconds", "60", "--timescale", scale,
                              "--memory-store", "--seed", "1", "--quiet", "--dump-state", state}),
                  0);
        EXPECT_GE(nlohmann::json::parse(ReadFile(state))["level"].get<int>(), 2)
            << "at --timescale " << scale;
    }
}
