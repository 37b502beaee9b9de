#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameSession.h"
#include "app/RunReport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/input/InputScript.h"
#include "app/SmallPark.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RunFiles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Audio::Install(&audio);
        dir = fs::path(::testing::TempDir()) /
              ("park_runfiles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        engine::Audio::Install(nullptr);
        fs::remove_all(dir);
    }
    static CommandLine Options() {
        CommandLine o;
        o.headless = true;
        o.memoryStore = true;
        o.quiet = true;
        o.seed = 11;
        return o;
    }
    // One run of the small park; returns the state hash at its end.
    std::string Run(const CommandLine& o, int64_t frames) {
        smallpark::SmallPark park;
        GameSession session(o);
        session.SetSceneBuilder([&](engine::World& w) { park.Build(w); });
        EXPECT_EQ(session.Setup(), 0);
        if (session.RecordedFrames()) frames = *session.RecordedFrames();
        EXPECT_EQ(session.RunHeadless(frames), 0);
        EXPECT_EQ(session.WriteRunFiles(), 0);
        return session.StateHashText();
    }

    engine::RecordingAudioBackend audio;
    fs::path dir;
};

TEST_F(RunFiles, TheReportHoldsTheRunsFiguresAndAChartBesideIt) {
    CommandLine o = Options();
    o.autoplay = true;
    o.report = (dir / "run.json").string();
    const std::string hash = Run(o, 60 * 40);

    const nlohmann::json j = nlohmann::json::parse(ReadAll(dir / "run.json"));
    for (const char* key : {"seed", "simulatedSeconds", "frames", "balance", "level", "ridesBuilt", "managers",
                            "area2Unlocked", "visitors", "events", "milestones", "cpuMsPerFrame", "stateHash"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["seed"], 11);
    EXPECT_EQ(j["frames"], 60 * 40);
    EXPECT_NEAR(j["simulatedSeconds"].get<double>(), 40.0, 0.01);
    EXPECT_EQ(j["level"], 2);
    EXPECT_EQ(j["ridesBuilt"], 1);
    EXPECT_EQ(j["area2Unlocked"], false);
    EXPECT_EQ(j["visitors"], 2);
    EXPECT_EQ(j["stateHash"], hash);
    EXPECT_GT(j["events"]["haptic"].get<int>(), 0);
    ASSERT_GE(j["milestones"].size(), 1u);
    EXPECT_EQ(j["milestones"][0]["name"], "first_ride");
    // Bought after the walk and the one-second fill; the only ride, so all of them.
    EXPECT_GT(j["milestones"][0]["seconds"].get<double>(), 1.0);
    EXPECT_LT(j["milestones"][0]["seconds"].get<double>(), 5.0);
    EXPECT_EQ(j["milestones"][1]["name"], "all_rides");
    EXPECT_GE(j["cpuMsPerFrame"]["p99"].get<double>(), j["cpuMsPerFrame"]["mean"].get<double>() * 0.5);

    const std::string svg = ReadAll(dir / "run.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    for (const char* part : {"balance", "level", "first_ride", "simulated time", "<polyline", "</svg>"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
}

TEST_F(RunFiles, ARecordedAutoplayReplaysToTheSameHash) {
    CommandLine o = Options();
    o.autoplay = true;
    o.timeScale = 1.5;
    o.record = (dir / "run.rec").string();
    const std::string recorded = Run(o, 60 * 45);

    const engine::InputScriptResult rec = engine::LoadInputScript(o.record);
    ASSERT_TRUE(rec.Ok()) << rec.errors.front();
    EXPECT_EQ(rec.script.seed, 11u);
    EXPECT_EQ(rec.script.frames, 60 * 45);
    EXPECT_EQ(rec.script.timeScale, 1.5);
    EXPECT_GT(rec.script.commands.size(), 10u);  // walks and pulses on the ride

    CommandLine r = Options();
    r.seed.reset();
    r.replay = o.record;
    EXPECT_EQ(Run(r, 0), recorded);
}

TEST_F(RunFiles, TwoRunsWithOneSeedReportTheSame) {
    auto report = [&](const char* name) {
        CommandLine o = Options();
        o.autoplay = true;
        o.report = (dir / name).string();
        Run(o, 60 * 30);
        nlohmann::json j = nlohmann::json::parse(ReadAll(dir / name));
        j.erase("cpuMsPerFrame");
        return j;
    };
    EXPECT_EQ(report("a.json"), report("b.json"));
}

TEST(RunRecording, HeaderLinesSayHowTheRunBegan) {
    const engine::InputScriptResult r = engine::ParseInputScript(
        "seed 42\nframes 600\ntimescale 2\nstore float 15000.5 CurrentMoney\nstore int 1 Built Big Wheel\n"
        "at 0 stick 0.5 -1\n",
        "rec");
    ASSERT_TRUE(r.Ok()) << r.errors.front();
    EXPECT_EQ(r.script.seed, 42u);
    EXPECT_EQ(r.script.frames, 600);
    EXPECT_EQ(r.script.timeScale, 2.0);
    ASSERT_EQ(r.script.store.size(), 2u);
    EXPECT_TRUE(r.script.store[0].isFloat);
    EXPECT_EQ(r.script.store[0].floatValue, 15000.5f);
    EXPECT_EQ(r.script.store[1].key, "Built Big Wheel");
    EXPECT_EQ(r.script.store[1].intValue, 1);
    EXPECT_EQ(engine::FormatStoreLine(r.script.store[0]), "store float 15000.5 CurrentMoney");

    const engine::InputScriptResult bad =
        engine::ParseInputScript("seed -1\nframes x\ntimescale 0\nstore bool 1 K\nseed 1 2\n", "rec");
    EXPECT_EQ(bad.errors.size(), 5u);
}

}  // namespace
