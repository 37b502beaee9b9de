#pragma once
// One run of the game: data directory, log, store, services, world.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/RunProbes.h"
#include "app/RunReport.h"
#include "app/SaveNotice.h"
#include "app/StorePrefs.h"
#include "audio/AudioBackend.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/World.h"
#include "engine/services/DeviceServices.h"
#include "input/InputScript.h"
#include "render/FrameRenderer.h"
#include "runtime/StopSignals.h"
#include "store/DirectoryLock.h"
#include "store/SettingsStore.h"
#include "window/Window.h"

class GameSession {
public:
    // Fills the world in place of the park (tests and tools use small scenes).
    using SceneBuilder = std::function<void(engine::World&)>;

    explicit GameSession(const CommandLine& options);
    ~GameSession();
    // Before Setup.
    void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    // Returns 0, or the exit status to stop with (2: bad scene).
    int Setup();
    // Setup's work in steps of a fair share each (the saved game, the
    // scene, its walkable ground, the input), in order: a browser page runs each
    // in a task of its own so that none holds the page long. 0, or the exit
    // status to stop with.
    static constexpr int kSetupSteps = 4;
    int SetupStep(int step);
    // A display to open a window on is named in the environment.
    static bool CanOpenWindow();
    // Runs frames headless with a progress line on long runs; 0 or 1.
    int RunHeadless(int64_t frames);
    // Plays in a window on real time until it closes (or the frame limit);
    // 0, or 1 when the window cannot be opened.
    int RunWindowed(int64_t frameLimit);
    // In the browser, after Setup, in two steps (each in a task of the
    // page): opens the page's canvas (step 0), then draws on it and hands
    // the frame loop to the browser's animation frame (step 1); each
    // returns 0, or 1 when the page gives no WebGL 2 context. Built only
    // in the web build (app/web/BrowserLoop.cpp).
    static constexpr int kBrowserStartSteps = 2;
    int StartInBrowser(int step);
    // One frame of the browser's loop, on the page's animation frame.
    void BrowserFrame();
    // The page was hidden or shown: the game pauses silent, or goes on.
    void BrowserVisibility(bool hidden);
    // What the page says of its copies of the saved game (SaveNotice::PageState).
    void BrowserSaveState(SaveNotice::PageState state);
    // Draws simulated frames until the --screenshot frame is written; 0 or 1.
    int RunScreenshot();
    // Ends the run as a quit ends it: every behaviour hears of it, and what
    // that stores is saved. The summary, --dump-state and --report then
    // describe the saved game as it is left.
    void Quit();
    void PrintSummary(double cpuSeconds) const;
    // Writes --dump-state if asked; 0, or 1 when the file cannot be written.
    int WriteDumpState() const;
    engine::World& GetWorld() { return *world_; }
    // The state dump as JSON text.
    std::string StateJson() const;
    // The player's balance now, in dollars.
    float Balance() const;
    // The fingerprint of the state now, as hex text.
    std::string StateHashText() const;
    // The --record file as it would be written now; empty without --record.
    std::string RecordingNow() const { return options_.record.empty() ? std::string() : RecordingText(); }
    // The length of the run a --replay recording says it had.
    std::optional<int64_t> RecordedFrames() const { return replayScript_.frames; }
    // After a --replay: whether it ended as its recording did. 0, or 1 (with
    // one line) when it ran the recording's length to another state hash.
    int CheckReplayEnd() const;
    uint64_t Seed() const { return seed_; }
    // Writes --record and --report if asked; 0, or 1 when a file cannot be
    // written.
    int WriteRunFiles();
    const RunReport& Report() const { return report_; }
    // The --report summary of the run so far, as JSON text.
    std::string ReportJsonNow();
    // Durable saves the store has made, over all sessions of its file.
    uint64_t SaveCount() const { return store_ ? store_->SaveCount() : 0; }
    // The line about the saved game on show, or nullptr.
    const char* SaveNoticeShown() const { return saveNotice_.Shown(); }

private:
    // One frame of the world (dt in seconds of real time; 0: the configured
    // frame time); the saves it asks for are made together at its end.
    void StepFrame(float dt);
    // The calendar clock the game reads: simulated (--now, or the system
    // clock at the start, running on with the game's unscaled time and the
    // time away) or, in a window without --now, the system clock itself.
    void InstallClock(bool simulated);
    // The program goes to the background or comes back, between frames; the
    // saves this asks for are made together.
    void SetBackground(bool paused);
    // Headless: the game leaves for `seconds` of calendar time and returns.
    void GoAway(double seconds);
    // Makes and locks the data directory and opens the log in it; 0, or 2
    // when another copy of the game holds the directory.
    int SetupDataDirectory();
    // The output flags' paths; 0, or 2 when one names a device, a pipe or a
    // directory.
    int CheckOutputFiles() const;
    int SetupStore();
    int SetupScene();
    int SetupGround();
    int SetupInput();
    // Opens the window and its renderer, or says why it could not (in two
    // steps: the window, then the renderer on it).
    engine::Status OpenDisplay(bool hidden);
    engine::Status OpenWindow(bool hidden);
    engine::Status CreateRenderer();
    // Stores the window's size once the player has changed it.
    void RememberWindowSize();
    // The window's size as the player left it (points), in the saved settings.
    static constexpr const char* kWindowWidthKey = "WindowWidth";
    static constexpr const char* kWindowHeightKey = "WindowHeight";
    void BuildWorld();
    std::string RecordingText() const;
    // Vibrations played this run (they are not stored as events).
    size_t HapticsPlayed() const;
    // --record: says once, during the run, that the recording has grown past
    // what a replay reads.
    void WatchRecordingSize();
    // --free-camera and --fps: the developer aids, added to the loaded scene.
    void AddDeveloperAids();
    // Loads and checks a scene file (SetupGround builds its walkable
    // ground); 0 or 2.
    int LoadSceneFile(const std::string& file);
    // Says that a stop signal ended the run, once, after its last frame.
    void ReportStopSignal() const;
    // SIGTERM, SIGINT and SIGHUP end the run at a frame boundary, as a quit
    // does; first of the members, so it holds until the session is gone.
    engine::StopSignals stopSignals_;
    std::string sceneFile_;
    CommandLine options_;
    SceneBuilder sceneBuilder_;
    uint64_t seed_ = 0;
    engine::InputScript replayScript_;
    engine::InputScript inputScript_;               // --input, read in Setup
    std::vector<engine::StoreEntry> startEntries_;  // the saved settings the run began with
    RunReport report_;
    std::string dataDir_;
    // Held from the start to the end of the run; released after the store's
    // last save (members go in reverse order).
    engine::DirectoryLock dataDirLock_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<RunProbes> probes_;
    std::unique_ptr<StorePrefs> prefs_;
    engine::DeviceServices services_;
    std::unique_ptr<engine::AudioBackend> audio_;
    // Destroyed after the world (whose scene renderer draws into them), the
    // renderer before the window.
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::FrameRenderer> renderer_;
    std::unique_ptr<engine::World> world_;
    SaveNotice saveNotice_;
    int64_t framesRun_ = 0;
    bool windowed_ = false;  // played in a window, on real frame times
    bool recordingTooLarge_ = false;
    uint64_t sceneHash_ = 0;  // the content fingerprint of sceneFile_
    int64_t clockBase_ = 0;   // Unix seconds at the start of the simulated clock
    int64_t awayOffset_ = 0;  // calendar seconds spent away so far
    // Headless absences still to come (--away-at and --away-for, or those of
    // a recording), and those the run had, for its recording.
    std::vector<engine::ScriptAway> awayPlan_, awayDone_;
    size_t nextAway_ = 0;
};

// The assets folder: $PARK_ASSETS, ./assets, one above the program, or the
// source tree the program was built from.
std::string FindAssetsDir();
// --check-scene: prints the problems of a scene file; 0 clean, 2 faulty.
int CheckSceneCommand(const std::string& file);
