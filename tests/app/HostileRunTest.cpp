// The program under hostile input: a second copy on one data directory,
// inputs and outputs that are no regular files, a quit request during a
// screenshot, and saved values the game could never have written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/Program.h"
#include "app/SmallPark.h"
#include "audio/RecordingAudioBackend.h"
#include "core/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Log.h"
#include "rides/HireManager.h"
#include "store/DirectoryLock.h"
#include "store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

class HostileRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Audio::Install(&audio);
        dir =
            fs::path(::testing::TempDir()) /
            ("park_hostile_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Log::ClearRecent();
    }
    void TearDown() override {
        engine::Audio::Install(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The store's warnings since the test began.
    static std::vector<std::string> StoreWarnings() {
        std::vector<std::string> out;
        for (const engine::LogLine& line : engine::Log::Recent())
            if (line.level == engine::LogLevel::Warning && line.text.rfind("store:", 0) == 0)
                out.push_back(line.text);
        return out;
    }
    // A saved game in DIR/data with these values.
    void Save(const std::vector<std::pair<std::string, double>>& ints, float money) {
        auto store = engine::SettingsStore::Open((dir / "data").string());
        for (const auto& [key, value] : ints) store->SetInt(key, static_cast<int>(value));
        store->SetFloat("CurrentMoney", money);
        ASSERT_TRUE(store->Save());
    }
    // The small park, with its hire zone and second area, played from the
    // options' data.
    std::string PlaySmallPark(CommandLine o, int64_t frames, int* level = nullptr) {
        smallpark::SmallPark park;
        park.extras = true;
        GameSession session(o);
        session.SetSceneBuilder([&](engine::World& w) { park.Build(w); });
        EXPECT_EQ(session.Setup(), 0);
        if (session.RecordedFrames()) frames = *session.RecordedFrames();
        EXPECT_EQ(session.RunHeadless(frames), 0);
        EXPECT_EQ(session.WriteRunFiles(), 0);
        if (level) *level = session.GetWorld().FindObjectOfType<GameManager>()->CurrentLevel();
        return session.StateHashText();
    }
    CommandLine Options() const {
        CommandLine o;
        o.headless = true;
        o.quiet = true;
        o.seed = 3;
        o.dataDir = (dir / "data").string();
        return o;
    }

    engine::RecordingAudioBackend audio;
    fs::path dir;
};

// One copy holds the data directory; a second one stops at start, touching
// nothing, instead of saving over the first one's progress and losing its own.
TEST_F(HostileRun, ASecondCopyOnOneDataDirectoryStopsAtStart) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP()
        << "emscripten's flock and fcntl locks always succeed: node gives the program no real file locks";
#endif
    fs::create_directories(dir / "data");
    engine::Result<engine::DirectoryLock> first = engine::DirectoryLock::Acquire((dir / "data").string());
    ASSERT_TRUE(first) << first.Error();
    EXPECT_EQ(RunProgram({"--headless", "--frames", "5", "--quiet", "--data-dir", (dir / "data").string()}),
              2);
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.db"));
    EXPECT_FALSE(fs::exists(dir / "data" / "park.log"));
    first->Release();
    EXPECT_EQ(RunProgram({"--headless", "--frames", "5", "--quiet", "--data-dir", (dir / "data").string()}),
              0);
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.db"));
}

// Scripts and recordings are read only from regular files of at most 8 MiB:
// a device, a pipe or a folder is refused at once (status 2), never read
// without end or waited on.
TEST_F(HostileRun, InputsThatAreNoRegularFileAreRefusedAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system makes no named pipe (emscripten's mkfifo writes a regular file)";
#endif
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::ofstream(dir / "huge.txt") << std::string(8u * 1024u * 1024u + 1u, '#');
    for (const char* flag : {"--input-script", "--replay"}) {
        for (const fs::path& input : {fs::path("/dev/zero"), dir / "pipe", dir, dir / "huge.txt"}) {
            EXPECT_EQ(RunProgram(
                          {"--headless", "--frames", "5", "--quiet", "--memory-store", flag, input.string()}),
                      2)
                << flag << " " << input;
        }
    }
    EXPECT_EQ(
        RunProgram({"--headless", "--frames", "5", "--quiet", "--memory-store", "--scene", dir.string()}), 2);
}

// Output flags write through a link to its target and never replace a
// device or a pipe (refused before the run with status 2).
TEST_F(HostileRun, OutputsGoThroughLinksAndNeverReplaceDevices) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system makes no named pipe (emscripten's mkfifo writes a regular file)";
#endif
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    for (const char* flag : {"--dump-state", "--report", "--record"}) {
        for (const fs::path& out : {fs::path("/dev/full"), dir / "pipe", dir}) {
            EXPECT_EQ(
                RunProgram({"--headless", "--frames", "5", "--quiet", "--memory-store", flag, out.string()}),
                2)
                << flag << " " << out;
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));

    fs::create_directories(dir / "real");
    fs::create_symlink("real/state.json", dir / "state.json");
    ASSERT_EQ(RunProgram({"--headless", "--frames", "5", "--quiet", "--memory-store", "--dump-state",
                          (dir / "state.json").string()}),
              0);
    EXPECT_TRUE(fs::is_symlink(dir / "state.json"));
    EXPECT_NE(Read(dir / "real" / "state.json").find("\"simulatedSeconds\""), std::string::npos);
}

// Sends the program a signal (SIGTERM unless told) from inside its fifth
// frame.
class Terminator : public engine::Behaviour {
    PARK_COMPONENT(Terminator, engine::Behaviour)

public:
    static void RegisterFields(engine::TypeBuilder<Terminator>&) {}
    void Update() override {
        if (++frames == 5) ::raise(signal);
    }
    int frames = 0;
    int signal = SIGTERM;
};

// A screenshot an hour in is a long wait: Ctrl+C and SIGTERM end it, saying
// that the frame was not drawn.
TEST_F(HostileRun, AScreenshotRunStopsOnAQuitRequest) {
    CommandLine o = Options();
    o.memoryStore = true;
    o.screenshot = (dir / "shot.png").string();
    o.screenshotAt = 3600.0;
    GameSession session(o);
    session.SetSceneBuilder([](engine::World& w) {
        w.BeginConstruction();
        w.CreateGameObject("Camera").AddComponent<engine::Camera>();
        w.CreateGameObject("Stopper").AddComponent<Terminator>();
        w.EndConstruction();
    });
    ASSERT_EQ(session.Setup(), 0);
    EXPECT_EQ(session.RunScreenshot(), 1);
    EXPECT_LT(session.GetWorld().GetTime().frameCount, 60);
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

// A saved balance of infinity (the store keeps any float) is no balance the
// game can show: it reads as the starting balance, with one warning. A
// recording of such a run replays, starting from the same saved values.
TEST_F(HostileRun, AnInfiniteBalanceReadsAsTheStartAndItsRecordingReplays) {
    Save({}, std::numeric_limits<float>::infinity());
    CommandLine o = Options();
    o.autoplay = true;
    o.record = (dir / "run.rec").string();
    const std::string recorded = PlaySmallPark(o, 60 * 20);
    std::vector<std::string> warnings = StoreWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'CurrentMoney' holds infinity"), std::string::npos) << warnings[0];
    EXPECT_NE(Read(dir / "run.rec").find("store float inf CurrentMoney"), std::string::npos);

    CommandLine r = Options();
    r.seed.reset();
    r.dataDir.clear();
    r.replay = o.record;
    EXPECT_EQ(PlaySmallPark(r, 0), recorded);
}

// Whole numbers the game could never have saved are read within its ranges,
// one warning each, so no sum on them overflows (the sanitizer build stops
// on any that does): here a level at the 32-bit limit raised by a purchase.
TEST_F(HostileRun, TamperedWholeNumbersReadWithinTheGamesRanges) {
    const double kMax = std::numeric_limits<int>::max();
    Save({{"CurrentLevel", kMax}, {"CurrentManagerIndex", -1000000}, {"CurrentSeatsFerris", kMax}}, 40000.0f);
    CommandLine o = Options();
    o.autoplay = true;
    int level = 0;
    PlaySmallPark(o, 60 * 40, &level);
    EXPECT_EQ(level, StoreRanges::kMaxLevel);
    const std::vector<std::string> warnings = StoreWarnings();
    for (const char* key : {"'CurrentLevel'", "'CurrentManagerIndex'", "'CurrentSeatsFerris'"}) {
        int count = 0;
        for (const std::string& w : warnings) count += w.find(key) != std::string::npos ? 1 : 0;
        EXPECT_EQ(count, 1) << key;
    }
    // The ride was bought: the level read at the cap, raised by one, stored.
    auto store = engine::SettingsStore::Open((dir / "data").string());
    EXPECT_EQ(store->GetInt("BuiltFerris", 0), 1);
    EXPECT_EQ(store->GetInt("CurrentLevel", 0), StoreRanges::kMaxLevel + 1);
}

// SIGTERM, SIGINT and SIGHUP end a run at the next frame boundary, the way
// a quit does: the run's report, state dump and recording are all written,
// and the recording replays to the state the run stopped at.
TEST_F(HostileRun, AStopSignalEndsTheRunAtAFrameWithItsFiles) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // As a terminal starts the game (a signal ignored from the start,
        // as under nohup, stays ignored).
        std::signal(signal, SIG_DFL);
        const std::string name = std::to_string(signal);
        CommandLine o = Options();
        o.autoplay = true;
        o.report = (dir / (name + ".json")).string();
        o.dumpState = (dir / (name + "-state.json")).string();
        o.record = (dir / (name + ".rec")).string();
        smallpark::SmallPark park;
        GameSession session(o);
        session.SetSceneBuilder([&](engine::World& w) {
            park.Build(w);
            w.CreateGameObject("Stopper").AddComponent<Terminator>().signal = signal;
        });
        ASSERT_EQ(session.Setup(), 0);
        ASSERT_EQ(session.RunHeadless(60 * 3600), 0) << signal;
        EXPECT_EQ(session.GetWorld().GetTime().frameCount, 5) << signal;
        EXPECT_EQ(session.WriteDumpState(), 0);
        EXPECT_EQ(session.WriteRunFiles(), 0);
        const std::string hash = session.StateHashText();
        EXPECT_NE(Read(dir / (name + ".json")).find("\"frames\": 5,"), std::string::npos) << signal;
        EXPECT_NE(Read(dir / (name + "-state.json")).find("\"frames\": 5,"), std::string::npos) << signal;
        EXPECT_NE(Read(dir / (name + ".rec")).find("\nend 5 " + hash + "\n"), std::string::npos) << signal;

        CommandLine r = Options();
        r.seed.reset();
        r.dataDir.clear();
        r.replay = o.record;
        EXPECT_EQ(PlaySmallPark(r, 0), hash) << signal;
    }
    // Nothing half-written is left beside the files.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// Every output is checked before the first frame: one that cannot be made
// where it is asked for (its folder is missing) stops the program at once
// with status 2, before the data directory is touched, not after the run.
TEST_F(HostileRun, AnOutputInAMissingFolderIsRefusedBeforeTheRun) {
    const std::string missing = (dir / "no-such-folder" / "out").string();
    const std::string data = (dir / "data").string();
    const std::vector<std::vector<std::string>> runs = {
        {"--headless", "--frames", "36000", "--report", missing + ".json"},
        {"--headless", "--frames", "36000", "--dump-state", missing + ".json"},
        {"--headless", "--frames", "36000", "--autoplay", "--record", missing + ".rec"},
        {"--screenshot", missing + ".png", "--at", "600"},
    };
    for (std::vector<std::string> args : runs) {
        for (const char* more : {"--quiet", "--data-dir"}) args.push_back(more);
        args.push_back(data);
        EXPECT_EQ(RunProgram(args), 2) << args[3];
        EXPECT_FALSE(fs::exists(dir / "data")) << args[3];
    }
    // Two outputs on one file are refused the same way.
    EXPECT_EQ(RunProgram({"--headless", "--frames", "5", "--quiet", "--data-dir", data, "--report",
                          (dir / "run.json").string(), "--dump-state", (dir / "." / "run.json").string()}),
              2);
    EXPECT_EQ(RunProgram({"--headless", "--frames", "5", "--quiet", "--data-dir", data, "--report",
                          (dir / "run.svg").string()}),
              2);
    EXPECT_FALSE(fs::exists(dir / "data"));
}

// A lock file that is a hard link to the saved game is refused at start
// (status 2): the save is neither cut short nor rewritten, and so never
// moved aside as damaged.
TEST_F(HostileRun, ALockFileLinkedToTheSaveLeavesTheSaveAlone) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's file system makes no hard links (link fails with EMLINK)";
#endif
    Save({{"CurrentLevel", 3}}, 4321.5f);
    const fs::path save = dir / "data" / "settings.db";
    const std::string before = Read(save);
    fs::create_hard_link(save, dir / "data" / "park.lock");
    EXPECT_EQ(RunProgram({"--headless", "--frames", "30", "--quiet", "--data-dir", (dir / "data").string()}),
              2);
    EXPECT_EQ(Read(save), before);
    for (const auto& entry : fs::directory_iterator(dir / "data"))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
}

// A stored balance of infinity (or one that became infinite) is charted on
// finite axes: the report, its chart and the summary come out in full.
TEST_F(HostileRun, AnInfiniteBalanceIsChartedOnFiniteAxes) {
    Save({}, std::numeric_limits<float>::infinity());
    CommandLine o = Options();
    o.report = (dir / "run.json").string();
    PlaySmallPark(o, 60 * 5);
    const std::string svg = Read(dir / "run.svg");
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_NE(Read(dir / "run.json").find("\"balance\": null"), std::string::npos);
}

// Seat upgrade counts at the 32-bit limit on two rides are counted within
// what a ride can hold, in a wide sum (the sanitizer build stops on an
// overflow).
TEST_F(HostileRun, TamperedUpgradeCountsSumWithinTheirRange) {
    const double kMax = std::numeric_limits<int>::max();
    Save({{"SeatUpgradesFerrisWheel", kMax}, {"SeatUpgradesCarousel", kMax}}, 15000.0f);
    const std::string report = (dir / "run.json").string();
    ASSERT_EQ(RunProgram({"--headless", "--frames", "30", "--quiet", "--data-dir", (dir / "data").string(),
                          "--report", report}),
              0);
    EXPECT_NE(Read(report).find("\"seatUpgrades\": " + std::to_string(2 * StoreRanges::kMaxSeats) + ","),
              std::string::npos)
        << Read(report);
}

// A recording ends with its length and the state hash it reached: a file
// cut short is refused (status 2), and a replay that ends elsewhere than
// its recording says so with status 1.
TEST_F(HostileRun, ACutOrAlteredRecordingIsRefusedOrFails) {
    const std::string recording = (dir / "run.rec").string();
    ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--frames", "240", "--memory-store", "--seed", "2",
                          "--quiet", "--record", recording}),
              0);
    const std::string text = Read(recording);
    const size_t end = text.rfind("\nend ");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(RunProgram({"--replay", recording, "--quiet"}), 0);
    auto replay = [&](const std::string& changed) {
        std::ofstream(dir / "changed.rec", std::ios::binary) << changed;
        return RunProgram({"--replay", (dir / "changed.rec").string(), "--quiet"});
    };
    EXPECT_EQ(replay(text.substr(0, end + 1)), 2);  // the closing line cut off
    std::string otherHash = text;
    otherHash[otherHash.size() - 2] = otherHash[otherHash.size() - 2] == '0' ? '1' : '0';
    EXPECT_EQ(replay(otherHash), 1);
    // Another seed: the visitors walk otherwise, and the replay ends in
    // another state.
    ASSERT_EQ(text.rfind("seed 2\n", 0), 0u);
    EXPECT_EQ(replay("seed 7\n" + text.substr(7)), 1);
    // Values the command line would refuse are refused in a recording too.
    for (const char* line : {"now 0", "now 9223372036854775807", "frames 9223372036854775807", "seed 3"}) {
        EXPECT_EQ(replay(std::string(line) + "\n" + text), 2) << line;
    }
}

// A recording names its scene and the fingerprint of its content; a replay
// plays that scene, and refuses one whose content differs.
TEST_F(HostileRun, ARecordingReplaysOnItsOwnSceneOnly) {
    const fs::path park = fs::path(PARK_SOURCE_DIR) / "assets" / "scenes" / "park.json";
    fs::create_directories(dir / "assets" / "scenes");
    fs::copy(park.parent_path().parent_path() / "templates", dir / "assets" / "templates",
             fs::copy_options::recursive);
    fs::copy_file(park, dir / "assets" / "scenes" / "park.json");
    const std::string scene = (dir / "assets" / "scenes" / "park.json").string();
    const std::string recording = (dir / "run.rec").string();
    ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--frames", "120", "--memory-store", "--seed", "2",
                          "--quiet", "--scene", scene, "--record", recording}),
              0);
    EXPECT_NE(Read(recording).find("\nscene "), std::string::npos);
    EXPECT_EQ(RunProgram({"--replay", recording, "--quiet"}), 0);  // the scene it names
    std::ofstream(scene, std::ios::app) << "\n";                   // the same park, another file
    EXPECT_EQ(RunProgram({"--replay", recording, "--quiet"}), 2);
    EXPECT_EQ(RunProgram({"--replay", recording, "--quiet", "--scene", park.string()}), 0);
}

}  // namespace
