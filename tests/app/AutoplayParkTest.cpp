// The autoplay player on the real park, headless with a fixed seed: it
// reaches the tuned milestones in 20 simulated minutes, and a seeded run is
// reproducible.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Program.h"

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

TEST(AutoplayPark, TwentyMinutesReachTheTunedMilestones) {
    const std::string report = ::testing::TempDir() + "autoplay_park.json";
    ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--seconds", "1200", "--memory-store", "--seed", "3",
                          "--quiet", "--report", report}),
              0);
    const std::string text = ReadFile(report);
    const double firstRide = MilestoneSeconds(text, "first_ride");
    EXPECT_GE(firstRide, 0.0) << text;
    EXPECT_LE(firstRide, 30.0);
    const double area2 = MilestoneSeconds(text, "area2");
    EXPECT_GE(area2, 0.0) << "the second area is not open after 20 minutes";
    EXPECT_GE(MilestoneSeconds(text, "first_manager"), 0.0);
    EXPECT_NE(text.find("\"area2Unlocked\": true"), std::string::npos);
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
