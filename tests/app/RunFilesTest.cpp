/*
 * Plays games headless and checks what they leave behind: the JSON report, the SVG chart beside
 * it, the recording and the state hash. The fixture gives a test its own directory, Options() the
 * flags that the runs share, and Run() builds the small park, plays it, writes the files and
 * returns the hash. The tests then read those files back and hold them against figures worked out
 * from the options and prices. The chart and recording tests at the end of their groups need no
 * game and call SvgChart and ParseInputScript directly. A session has to go through Setup,
 * RunHeadless and WriteRunFiles in that order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/RunReport.h"
#include "app/SmallPark.h"
#include "app/SvgChart.h"
#include "audio/RecordingAudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "input/InputScript.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so the text is compared byte for byte. A file that cannot be opened gives an
// empty string, which then fails in the JSON parse or in the search for a part of the chart.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Installs the audio backend and an empty directory before a test body runs, so sessions must be
// created inside the test and not in the fixture's constructor.
class RunFiles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Audio::Install(&audio);
        dir =
            fs::path(::testing::TempDir()) /
            ("park_runfiles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run of the same test may have left, since the directory is named
        // after the test and a stale report could otherwise be read as a new one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The backend is a member of the fixture and dies with it, so the global audio must let go
        // of it here.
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
    std::string Run(const CommandLine& o, int64_t frames, bool extras = false, bool levels = false) {
        // The scene builder below holds the park by reference, so the park is declared before the
        // session and outlives it.
        smallpark::SmallPark park;
        park.extras = extras;
        park.levels = levels;
        // With extras, 40000 covers the area (5000), the ride (15000) and its manager (15000) and
        // leaves 5000, so the three purchases need no earnings first.
        park.startingBalance = extras ? 40000.0f : 0.0f;
        GameSession session(o);
        session.SetSceneBuilder([&](engine::World& w) { park.Build(w); });
        EXPECT_EQ(session.Setup(), 0);
        // A replay brings its own length, which replaces the caller's frame count. Callers that
        // replay can therefore pass 0.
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
    // 60 frames make one simulated second, so this is 2400 frames or 40 s, the figures expected of
    // the report below.
    const std::string hash = Run(o, 60 * 40, true);

    const nlohmann::json j = nlohmann::json::parse(ReadAll(dir / "run.json"));
    for (const char* key :
         {"seed", "simulatedSeconds", "frames", "balance", "level", "ridesBuilt", "managers", "area2Unlocked",
          "visitors", "events", "milestones", "cpuMsPerFrame", "stateHash"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["seed"], 11);
    EXPECT_EQ(j["frames"], 60 * 40);
    EXPECT_NEAR(j["simulatedSeconds"].get<double>(), 40.0, 0.01);
    EXPECT_EQ(j["level"], 2);
    EXPECT_EQ(j["ridesBuilt"], 1);
    EXPECT_EQ(j["managers"], 1);
    EXPECT_EQ(j["area2Unlocked"], true);
    EXPECT_EQ(j["visitors"], 2);
    EXPECT_EQ(j["stateHash"], hash);
    EXPECT_GT(j["events"]["haptic"].get<int>(), 0);
    // The area first ($5K), then the ride, the only one, then its manager.
    std::vector<std::string> names;
    double last = 0;
    for (const auto& m : j["milestones"]) {
        names.push_back(m["name"]);
        EXPECT_GE(m["seconds"].get<double>(), last);
        last = m["seconds"];
    }
    EXPECT_EQ(names, (std::vector<std::string>{"area2", "first_ride", "all_rides", "first_manager"}));
    // Bounds the last milestone by half the run, so a slow start in the autoplay shows up here.
    EXPECT_LT(last, 20.0);
    // The same purchases, each at the frame its key moved, with its price.
    ASSERT_EQ(j["purchases"].size(), 3u);
    const struct {
        const char *kind, *name, *milestone;
        int price;
    } bought[] = {{"area", "Part2", "area2", 5000},
                  {"ride", "Ferris", "first_ride", 15000},
                  {"manager", "Ferris", "first_manager", 15000}};
    for (size_t i = 0; i < 3; ++i) {
        const nlohmann::json& p = j["purchases"][i];
        EXPECT_EQ(p["kind"], bought[i].kind);
        EXPECT_EQ(p["name"], bought[i].name);
        EXPECT_EQ(p["price"], bought[i].price);
        // Pairs a purchase with its milestone by name. A missing milestone would pass this loop
        // unnoticed, but the comparison of names above has already caught that.
        for (const auto& m : j["milestones"])
            if (m["name"] == bought[i].milestone) {
                EXPECT_NEAR(p["seconds"].get<double>(), m["seconds"], 1.0);
            }
    }
    // A few very slow frames can lift the mean above the 99th percentile, so p99 is held to half
    // the mean only. With 2399 frames of 1 ms and one of 1201 ms, the mean is 1.5 ms while p99
    // stays at 1 ms.
    EXPECT_GE(j["cpuMsPerFrame"]["p99"].get<double>(), j["cpuMsPerFrame"]["mean"].get<double>() * 0.5);
    // The median frame is one of the frames: never above the 99th percentile.
    EXPECT_GT(j["cpuMsPerFrame"]["median"].get<double>(), 0.0);
    EXPECT_LE(j["cpuMsPerFrame"]["median"].get<double>(), j["cpuMsPerFrame"]["p99"].get<double>());

    const std::string svg = ReadAll(dir / "run.svg");
    // Searching backwards from position 0 can match at the very start only, so this says the file
    // begins with the svg tag.
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    for (const char* part : {"balance", "level", "first_ride", "simulated time", "<polyline",
                             "rides bought (1)", "managers hired (1)", "areas unlocked (1)", "</svg>"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
}

// From minute five on the report keeps the longest stretch without a
// purchase (the one still open at the end included) and the most money
// that lay idle beside the cheapest purchase on offer.
TEST_F(RunFiles, TheReportTimesTheStretchesBetweenPurchasesAndTheIdleMoney) {
    CommandLine o = Options();
    o.autoplay = true;
    o.report = (dir / "levels.json").string();
    Run(o, 60 * 900, true, true);
    const nlohmann::json j = nlohmann::json::parse(ReadAll(dir / "levels.json"));
    // Levels from $1K, each half as dear again as the last.
    std::vector<double> times;
    int levels = 0;
    for (const auto& p : j["purchases"]) {
        times.push_back(p["seconds"]);
        if (p["kind"] != "level") continue;
        EXPECT_EQ(p["name"], "Ferris");
        // Rounds halves up to whole dollars: 1000, 1500, 2250, 3375, then 5062.5 becomes 5063. The
        // exponent counts level purchases alone, so other kinds in between do not shift the price.
        EXPECT_EQ(p["price"], static_cast<int64_t>(std::floor(1000.0 * std::pow(1.5, levels) + 0.5)));
        ++levels;
    }
    ASSERT_GE(levels, 2);
    ASSERT_FALSE(times.empty());
    // Works out the longest stretch again from the purchase times, independently of the report. If
    // the settle mark were 300 s and purchases came at 100, 400 and 700 s, the one at 100 would be
    // passed over, 300 to 400 would give 100 s, 400 to 700 would give 300 s, and the open end from
    // 700 to 900 only 200 s: the answer is 300 s from 400, not open.
    double longest = 0, from = 0;
    bool open = false;
    double last = RunReport::kSettleSeconds;
    // The end of the run stands in as a last entry, so the stretch still running then is measured
    // like the others. It is also how the loop knows an open stretch: the winner ends at the final
    // index.
    times.push_back(900.0);
    for (size_t i = 0; i < times.size(); ++i) {
        const double start = std::max(last, RunReport::kSettleSeconds);
        // The strict comparison keeps the earlier of two equally long stretches.
        if (times[i] - start > longest) {
            longest = times[i] - start;
            from = start;
            open = i + 1 == times.size();
        }
        last = std::max(last, times[i]);
    }
    const nlohmann::json& gap = j["longestGapBetweenPurchases"];
    EXPECT_NEAR(gap["seconds"].get<double>(), longest, 0.05);
    EXPECT_NEAR(gap["fromSeconds"].get<double>(), from, 0.05);
    EXPECT_EQ(gap["open"], open);
    const nlohmann::json& idle = j["balanceToCheapestPrice"];
    EXPECT_GE(idle["atSeconds"].get<double>(), RunReport::kSettleSeconds);
    EXPECT_GT(idle["ratio"].get<double>(), 0.0);
    // The ratio must be the quotient of the balance and price stored beside it, so all three have
    // to be taken at the same moment.
    EXPECT_NEAR(idle["ratio"].get<double>(), idle["balance"].get<double>() / idle["price"].get<double>(),
                1e-6);
    EXPECT_TRUE(idle["kind"] == "level" || idle["kind"] == "manager") << idle;
    const std::string svg = ReadAll(dir / "levels.svg");
    EXPECT_NE(svg.find("levels raised ("), std::string::npos);
}

// An absence shows in the report and, shaded, on the chart, whose time
// runs on through it.
TEST_F(RunFiles, AnAbsenceIsInTheReportAndShadedOnTheChart) {
    CommandLine o = Options();
    o.autoplay = true;
    o.now = 1750000000;
    o.awayAt = 10.0;
    o.awayFor = 900.0;
    o.report = (dir / "away.json").string();
    Run(o, 60 * 20);
    const nlohmann::json j = nlohmann::json::parse(ReadAll(dir / "away.json"));
    ASSERT_EQ(j["away"].size(), 1u);
    // The tolerance of 0.02 s is a little more than one frame (1/60 s, about 0.017), as an absence
    // can only begin on a frame.
    EXPECT_NEAR(j["away"][0]["atSeconds"].get<double>(), 10.0, 0.02);
    EXPECT_EQ(j["away"][0]["forSeconds"], 900.0);
    EXPECT_NEAR(j["simulatedSeconds"].get<double>(), 20.0, 0.01);  // play time only
    const std::string svg = ReadAll(dir / "away.svg");
    for (const char* part : {"away 900 s", "play and away", "fill=\"#d9d9d9\""})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
}

// --away-every: the game leaves again after every stretch of play, and the
// recording keeps every absence.
TEST_F(RunFiles, RepeatedAbsencesComeAfterEveryStretchOfPlay) {
    CommandLine o = Options();
    o.autoplay = true;
    o.now = 1750000000;
    o.awayAt = 10.0;
    o.awayEvery = 30.0;
    o.awayFor = 900.0;
    o.report = (dir / "every.json").string();
    o.record = (dir / "every.rec").string();
    // 100 s of play hold absences at 10, 40 and 70 s; the next would fall at 100 s, where the run
    // ends. The 900 s away do not count towards the 30 s between them.
    Run(o, 60 * 100);
    const nlohmann::json j = nlohmann::json::parse(ReadAll(dir / "every.json"));
    ASSERT_EQ(j["away"].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(j["away"][i]["atSeconds"].get<double>(), 10.0 + 30.0 * static_cast<double>(i), 0.02);
        EXPECT_EQ(j["away"][i]["forSeconds"], 900.0);
    }
    const engine::InputScriptResult rec = engine::LoadInputScript(o.record, RecordingRules());
    ASSERT_TRUE(rec) << rec.Error();
    EXPECT_EQ(rec->away.size(), 3u);
}

TEST_F(RunFiles, ARecordedAutoplayReplaysToTheSameHash) {
    CommandLine o = Options();
    o.autoplay = true;
    o.timeScale = 1.5;
    o.record = (dir / "run.rec").string();
    const std::string recorded = Run(o, 60 * 45);

    const engine::InputScriptResult rec = engine::LoadInputScript(o.record, RecordingRules());
    ASSERT_TRUE(rec) << rec.Error();
    EXPECT_EQ(rec->seed, 11u);
    // The time scale does not change the frame count: 45 s at 60 frames is 2700, even at 1.5 times
    // the speed.
    EXPECT_EQ(rec->frames, 60 * 45);
    EXPECT_EQ(rec->timeScale, 1.5);
    EXPECT_GT(rec->commands.size(), 10u);  // walks and pulses on the ride

    // Seed, time scale and autoplay are all left unset here, so the replay can reach the same hash
    // only by taking the seed, the speed and the keeper's input from the recording.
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
        // Frame times are measured on the real machine and differ from run to run; everything else
        // in the report, the state hash included, must come out equal.
        j.erase("cpuMsPerFrame");
        return j;
    };
    EXPECT_EQ(report("a.json"), report("b.json"));
}

// Ticks run on to the first round value at or past the top of the range, so 0..15750 ends at 20000
// and 0..240 at 250. A least step of 1 keeps levels whole, and the flat range 3..3 still gets two
// ticks, so the axis has a length.
TEST(RunChart, TicksAreRoundAndCoverTheRange) {
    const struct {
        double lo, hi, minStep;
        std::vector<double> ticks;
    } cases[] = {
        {0, 15750, 0, {0, 5000, 10000, 15000, 20000}},
        {0, 2.1, 1, {0, 1, 2, 3}},
        {0, 240, 0, {0, 50, 100, 150, 200, 250}},
        {3, 3, 0, {3, 4}},
    };
    for (const auto& c : cases) {
        // Asks for 6 ticks where a least step is set or the range tops 1000, else for 8: the cases
        // get 6, 6, 8 and 8 in turn.
        const int count = c.minStep > 0 ? 6 : (c.hi > 1000 ? 6 : 8);
        EXPECT_EQ(SvgChart::Ticks(c.lo, c.hi, count, c.minStep), c.ticks) << c.lo << ".." << c.hi;
    }
    EXPECT_EQ(SvgChart::TickText(15000), "15K");
    EXPECT_EQ(SvgChart::TickText(2500000), "2.5M");
    EXPECT_EQ(SvgChart::Escape("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
}

// A tampered or overflowing balance (infinite, undefined, the largest
// float) is drawn at the edge of finite axes: the chart comes out, quickly,
// with no "nan" or "inf" in its numbers.
TEST(RunChart, AnySeriesIsDrawnOnFiniteAxes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const std::vector<std::vector<engine::Vector2>> series = {
        {{0, 15000}, {10, inf}, {20, 20000}},
        {{0, inf}, {10, inf}},
        {{0, -inf}, {5, nan}, {10, 3}},
        {{0, big}, {10, big}},
        {{0, -big}, {10, big}},
        {{nan, 1}, {inf, 2}},
        {{0, 1e20f}, {10, 1e20f}},
    };
    for (const auto& points : series) {
        SvgChart chart;
        chart.series.push_back({"balance", "#1f77b4", SvgChart::Axis::Left, false, points});
        chart.series.push_back({"level", "#ff7f0e", SvgChart::Axis::Right, true, points});
        chart.markers.push_back({std::numeric_limits<double>::infinity(), "far"});
        const std::string svg = chart.Render();
        EXPECT_NE(svg.find("</svg>"), std::string::npos);
        // The search covers the whole file, labels too, so the names of the series and markers
        // given above must not contain these letters.
        EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
        EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
    }
    // 1e308 is finite, but only just: twice that overflows a double. The bound on the count also
    // shows that the ticks come to an end for such ranges.
    for (double hi :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e308})
        EXPECT_LE(SvgChart::Ticks(0, hi, 6).size(), 9u) << hi;
}

// However long a run, its report keeps about a thousand chart points and a
// bounded sample of frame times, taken as it goes (no length is planned).
TEST_F(RunFiles, ALongRunKeepsABoundedChart) {
    // Drives the session directly, since an empty scene is enough here and keeps 200000 frames
    // (about 55 minutes of play) quick.
    CommandLine o = Options();
    o.report = (dir / "long.json").string();
    GameSession session(o);
    session.SetSceneBuilder([](engine::World&) {});
    ASSERT_EQ(session.Setup(), 0);
    ASSERT_EQ(session.RunHeadless(200000), 0);
    ASSERT_EQ(session.WriteRunFiles(), 0);
    const std::string svg = ReadAll(dir / "long.svg");
    // The 8 skips the opening text up to and including its quote, so the second search finds the
    // quote that closes the first list of points.
    const size_t from = svg.find("points=\""), to = svg.find('"', from + 8);
    ASSERT_NE(from, std::string::npos);
    // A point is written as x,y, so the commas in the list count the points.
    const auto points = std::count(svg.begin() + static_cast<std::ptrdiff_t>(from),
                                   svg.begin() + static_cast<std::ptrdiff_t>(to), ',');
    EXPECT_GE(points, 500);
    EXPECT_LE(points, static_cast<std::ptrdiff_t>(RunReport::kMaxChartPoints) + 1);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(dir / "long.json"))["frames"], 200000);
}

TEST(RunRecording, HeaderLinesSayHowTheRunBegan) {
    const engine::InputScriptResult r = engine::ParseInputScript(
        "seed 42\nframes 600\ntimescale 2\nstore float 15000.5 CurrentMoney\nstore int 1 Built Big Wheel\n"
        "now 1750000000\naway 12.5 3600\naway 30 60\nscene 00000000000000ff scenes/my park.json\n"
        "at 0 stick 0.5 -1\nend 600 0123456789abcdef\n",
        "rec", RecordingRules());
    ASSERT_TRUE(r) << r.Error();
    EXPECT_EQ(r->seed, 42u);
    EXPECT_EQ(r->frames, 600);
    EXPECT_EQ(r->timeScale, 2.0);
    // A store key and a scene path take the rest of their line, so spaces inside them are kept.
    ASSERT_EQ(r->store.size(), 2u);
    EXPECT_TRUE(r->store[0].isFloat);
    EXPECT_EQ(r->store[0].floatValue, 15000.5f);
    EXPECT_EQ(r->store[1].key, "Built Big Wheel");
    EXPECT_EQ(r->store[1].intValue, 1);
    EXPECT_EQ(engine::FormatStoreLine(r->store[0]), "store float 15000.5 CurrentMoney");
    EXPECT_EQ(r->now, 1750000000);
    ASSERT_EQ(r->away.size(), 2u);
    EXPECT_EQ(r->away[0].at, 12.5);
    EXPECT_EQ(r->away[0].seconds, 3600.0);
    EXPECT_EQ(r->sceneHash, 0xffu);
    EXPECT_EQ(r->scenePath, "scenes/my park.json");
    EXPECT_EQ(r->endFrames, 600);
    EXPECT_EQ(r->endHash, 0x0123456789abcdefu);
    EXPECT_EQ(engine::FormatEndLine(600, 0x0123456789abcdefu), "end 600 0123456789abcdef");

    const engine::InputScriptResult bad = engine::ParseInputScript(
        "seed -1\nframes x\ntimescale 0\nstore bool 1 K\nseed 1 2\nnow soon\naway 5\naway 9 0\n"
        "away 20 5\naway 10 5\n",
        "rec", RecordingRules());
    ASSERT_FALSE(bad);
    // Messages are joined by newlines with none after the last, so eight newlines mean nine
    // messages: the parser goes on past a bad line and reports the later ones too.
    EXPECT_EQ(std::count(bad.Error().begin(), bad.Error().end(), '\n'), 8);  // nine lines
}

// What a recording may not hold: no closing line (a file cut short), a
// line twice, values the command line would refuse (a clock at the 64-bit
// limits or before 2020, a length past 1e9 s), lines after the end.
TEST(RunRecording, ACutOrTamperedRecordingIsRefused) {
    // Head and end agree on 60 frames, so a case built from both is refused for the line it adds
    // and not for a mismatch in length.
    const std::string head = "seed 1\nframes 60\n";
    const std::string end = "end 60 0123456789abcdef\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {head + "at 0 hold\n", "no closing 'end FRAMES HASH' line"},
        {"frames 60\n" + end, "needs its 'seed N' line"},
        {head + "seed 2\n" + end, "'seed' appears twice (first on line 1)"},
        {head + "now 1750000000\nnow 1750000001\n" + end, "'now' appears twice"},
        {head + "store int 1 Built\nstore int 2 Built\n" + end, "'store Built' appears twice"},
        {head + end + "end 60 0123456789abcdef\n", "nothing may follow the closing 'end' line"},
        {head + end + "at 1 hold\n", "nothing may follow"},
        {head + "now 0\n" + end, "bad clock '0'"},
        {head + "now 9223372036854775807\n" + end, "bad clock '9223372036854775807'"},
        {head + "now -9223372036854775808\n" + end, "bad clock"},
        {"seed 1\nframes 9223372036854775807\nend 9223372036854775807 0123456789abcdef\n", "bad frame count"},
        {head + "away 2e9 60\n" + end, "expected 'away SECONDS_OF_PLAY SECONDS_AWAY'"},
        {head + "end 61 0123456789abcdef\n", "'frames 60' and the closing 'end 61' disagree"},
        {head + "end 60 123\n", "expected 'end FRAMES HASH'"},
        {head + "scene 12 park.json\n" + end, "expected 'scene HASH PATH'"},
    };
    for (const auto& c : cases) {
        const engine::InputScriptResult r = engine::ParseInputScript(c.text, "rec", RecordingRules());
        ASSERT_FALSE(r) << c.text;
        EXPECT_NE(r.Error().find(c.error), std::string::npos) << c.text << "\n" << r.Error();
    }
    // A recording's own lines in an input script are refused, each naming
    // what gives it there.
    const engine::InputScriptResult script =
        engine::ParseInputScript("seed 5\nframes 600\nstore int 3 CurrentLevel\nat 1 hold\n", "s.txt");
    // Without RecordingRules the parser takes the text as a plain input script, where lines that
    // are valid in a recording become errors. Each message names the script and line, and the
    // option to use instead.
    ASSERT_FALSE(script);
    for (const char* part : {"s.txt:1: 'seed' is a line of a recording", "--seed", "s.txt:2:", "--frames",
                             "s.txt:3:", "--data-dir"})
        EXPECT_NE(script.Error().find(part), std::string::npos) << part << "\n" << script.Error();
}

}  // namespace
