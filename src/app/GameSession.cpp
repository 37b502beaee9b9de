/*
 * Runs one play session, from parsed options to its output files. Setup goes through ordered
 * steps: the store, seed and world first, then the scene, the ground and the input, each giving 0
 * or an exit status. A run method for a window, a screenshot or a headless run then moves the
 * world on, always through StepFrame, which holds saves during a step and flushes them after it.
 * The seed, clock base, starting settings and frame count gathered on the way are what the
 * recording, report, summary and state dump are made from. Those outputs read the world and the
 * store, so they must be made before the destructor drops the world.
 */
#include "app/GameSession.h"

#include "app/StorePrefs.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/AutoPlayer.h"
#include "app/FreeCameraFlight.h"
#include "app/StateHash.h"
#include "audio/AudioDevice.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/StoredProperty.h"
#include "economy/MoneyCollection.h"
#include "economy/MoneyManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Joystick.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/WallClock.h"
#include "engine/services/Services.h"
#include "engine/widgets/Text.h"
#include "input/InputRecorder.h"
#include "input/InputScript.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "nav/NavigationSystem.h"
#include "player/PlayerMovements.h"
#include "render/FrameRenderer.h"
#include "render/SceneRenderer.h"
#include "rides/RideManager.h"
#include "runtime/FileIo.h"
#include "runtime/JsonWriter.h"
#include "runtime/TerminalText.h"
#include "scene/FPSCamera.h"
#include "scene/FPSDisplay.h"
#include "scenefile/SceneLoader.h"
#include "services/LocalServices.h"
#include "store/DirectoryLock.h"
#include "ui/ZentGameEvents.h"
#include "visitors/ParkUser.h"
#include "visitors/UserManager.h"
#include "window/ControllerHaptics.h"
#include "window/Window.h"
#include "window/WindowInputSource.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

GameSession::GameSession(const CommandLine& options) : options_(options) {}

GameSession::~GameSession() {
    // The quit runs while the world, store and services all still exist, so the behaviours' last
    // writes have somewhere to go.
    Quit();
    world_.reset();
    // The simulated clock's function captures this session, so it has to be replaced before the
    // session's members are destroyed.
    engine::WallClock::Install({});
    // The last events (and anything the teardown wrote) go out now rather
    // than in the store's destructor, so the save can be reported.
    if (store_ && probes_) probes_->AfterSave(store_->Save());
    // The services and preferences installed here are this session's own members. They are
    // uninstalled after the world has gone, so that its teardown can still reach them, and before
    // the members themselves are destroyed.
    engine::Services::Install(nullptr);
    engine::Prefs::Install(nullptr);
    engine::Log::SetFile("");
}

// May be called more than once: the world is told to quit only if nothing has done so yet, and a
// second call merely saves again. Before SetupStore has made the world it does nothing.
void GameSession::Quit() {
    if (!world_) return;
    // A window closed, or a quit asked for by the game, has quit it already.
    if (!world_->QuitRequested()) world_->Quit();
    // The quit's own save (the last-seen time, the rides' cycles) is made
    // as the behaviours ask for it; this adds what was held or logged.
    if (store_ && probes_) probes_->AfterSave(store_->Save());
}

// Looks only at the environment and opens nothing, so true is a hint, not a promise. A variable
// that is set but empty counts as unset.
bool GameSession::CanOpenWindow() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return false;
}

namespace {
// CPU time of this thread, seconds: what one frame cost, whatever else runs.
double ThreadCpuSeconds() {
    timespec ts{};
    // The browser's engine keeps no CPU clock: its one thread's time is the
    // monotonic clock's.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    // Only the difference between two readings has a meaning: the run loops take one before
    // StepFrame and one after it. 2 s and 500,000,000 ns give 2.5.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
}  // namespace

// The window comes first. If the renderer then fails, CreateRenderer drops the window again, so a
// failed call leaves the session with neither.
engine::Status GameSession::OpenDisplay(bool hidden) {
    if (engine::Status opened = OpenWindow(hidden); !opened) return opened;
    return CreateRenderer();
}

engine::Status GameSession::OpenWindow(bool hidden) {
    engine::WindowConfig config;
    config.hidden = hidden;
    // A shown window opens at the size the player left it at, or fits the
    // display; a hidden one (screenshots) keeps the phone size, so pictures
    // compare between machines.
    if (!hidden) {
        const int w = engine::Prefs::GetInt(kWindowWidthKey, 0),
                  h = engine::Prefs::GetInt(kWindowHeightKey, 0);
        // A size never stored reads as 0 by 0, fails this test and takes the fit-to-display
        // branch. 1280 by 720 is used as it is; 1280 by 100 is not, because both sides must lie
        // within 160 to 16384.
        if (w >= 160 && h >= 160 && w <= 16384 && h <= 16384) {
            config.width = w, config.height = h;
        } else {
            config.fitToDisplay = true;
        }
    }
    engine::Result<std::unique_ptr<engine::Window>> window = engine::Window::Open(config);
    if (!window) return window.ToStatus();
    window_ = std::move(window).Value();
    return {};
}

engine::Status GameSession::CreateRenderer() {
    engine::Result<std::unique_ptr<engine::FrameRenderer>> renderer = engine::FrameRenderer::Create({});
    if (!renderer) {
        // Undoes OpenWindow, so that a failure here does not leave a window open with nothing to
        // draw in it.
        window_.reset();
        return renderer.ToStatus();
    }
    renderer_ = std::move(renderer).Value();
    return {};
}

// Writes only when the size differs from the stored one, so repeated resize events cost nothing.
// It runs between frames, outside the hold StepFrame puts on saves, and therefore asks for its own
// save.
void GameSession::RememberWindowSize() {
    const int w = window_->WindowWidth(), h = window_->WindowHeight();
    if (w == engine::Prefs::GetInt(kWindowWidthKey, 0) && h == engine::Prefs::GetInt(kWindowHeightKey, 0))
        return;
    engine::Prefs::SetInt(kWindowWidthKey, w);
    engine::Prefs::SetInt(kWindowHeightKey, h);
    (void)engine::Prefs::Save();
}

// Chooses the calendar the game sees. The base is --now, else the time in the recording, else the
// system's. With simulated set, the clock follows the world's time; otherwise it follows real time
// from --now, or is the system clock itself. RecordingText writes the base out, so that a replay
// can start from the same moment.
void GameSession::InstallClock(bool simulated) {
    // A replay keeps the clock of its recording.
    clockBase_ = options_.now.value_or(replayScript_.now.value_or(engine::WallClock::SystemNow()));
    if (simulated) {
        // Without a calendar set on the command line the simulated clock
        // starts at the real time and runs ahead of it with the simulated
        // seconds: the game keeps no reading of it later than the real time
        // for the player's next start.
        engine::WallClock::Install(
            [this] {
                // Unscaled time, so the time scale does not speed up the calendar. The world is
                // null once the destructor has reset it, and the clock must still answer then.
                const double played = world_ ? world_->GetTime().unscaledTime : 0.0;
                // Whole seconds only: a base of 1600000000 with 90.7 s played and 3600 s away
                // reads 1600003690.
                return clockBase_ + static_cast<int64_t>(std::floor(played)) + awayOffset_;
            },
            !options_.now.has_value());
    } else if (options_.now) {
        // In a window the clock runs on real time, in the background too.
        const auto start = std::chrono::steady_clock::now();
        // The start is captured by value and measured on the steady clock, so a change to the
        // system's time during play does not move the game's calendar.
        engine::WallClock::Install([this, start] {
            return clockBase_ +
                   std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
                       .count();
        });
    } else {
        engine::WallClock::Install({});
    }
}

// Tells the world that it goes to the background or comes back. Whatever the behaviours save in
// answer is held and flushed together afterwards, just as in StepFrame.
void GameSession::SetBackground(bool paused) {
    prefs_->HoldSaves();
    world_->ApplicationPause(paused);
    prefs_->FlushHeld();
}

// Plays an absence without any game time passing. The order matters: the calendar moves between
// the pause and the resume, so the game sees the gap when it comes back. With 120 s played and
// 3600 s away, the pause reads the base plus 120 and the resume the base plus 3720.
void GameSession::GoAway(double seconds) {
    const double at = world_->GetTime().time;
    SetBackground(true);
    awayOffset_ += static_cast<int64_t>(std::llround(seconds));
    report_.Away(at, seconds);
    // Kept for RecordingText, which writes each absence with its play time so that a replay can
    // repeat it. The length is kept unrounded here, while the clock moves by whole seconds: 59.6
    // moves it by 60.
    awayDone_.push_back({at, seconds});
    SetBackground(false);
}

// Plays in a visible window on real time. A negative frameLimit means no limit: the loop then ends
// only when the world is asked to quit. The result is 1 if the display cannot be opened, otherwise
// 0, also after a stop signal.
int GameSession::RunWindowed(int64_t frameLimit) {
    if (engine::Status opened = OpenDisplay(false); !opened) {
        std::fprintf(stderr, "park: cannot open the window: %s\n", opened.Error().c_str());
        return 1;
    }
    InstallClock(false);
    // Makes RecordingText add its window line. CheckReplayEnd reads that from a recording and then
    // accepts a different final state, since real frame times cannot be repeated.
    windowed_ = true;
    engine::World& w = *world_;
    audio_ = engine::OpenAudioDeviceOrSilence(std::cerr);
    // Only a plain pointer is handed over; audio_ keeps the device alive until it is uninstalled
    // at the end of this method.
    engine::Audio::Install(audio_.get());
    // While this is null, the loop neither pauses when the window loses focus nor remembers a new
    // window size, because both are read from this source's snapshot.
    engine::WindowInputSource* windowInput = nullptr;
    // The window feeds the game unless a script or the autoplay player does.
    if (options_.inputScript.empty() && !options_.autoplay)
        windowInput = &engine::InputSystem::Of(w).UseSource<engine::WindowInputSource>(*window_);
    // Adding the system is enough: stepping the world draws the frame, and the loop has no drawing
    // call of its own.
    auto& scene = w.GetOrAddSystem<engine::SceneRenderer>(*window_, *renderer_);
    (void)scene;
    // Haptics rumble the game controllers plugged into the window.
    auto* haptics = dynamic_cast<engine::LocalHaptics*>(services_.haptics.get());
    // The handler is built on the window, so it is taken off again before this method returns.
    // Services without local haptics give null here and simply do not rumble.
    if (haptics) haptics->SetRumbleHandler(engine::ControllerRumbleHandler(*window_));
    const bool reporting = !options_.report.empty();
    if (reporting) report_.Begin(w, seed_);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool paused = false;
    // When a script or the autoplay player plays, the window's events are
    // read here so that its close button (and Ctrl+C) still end the run.
    engine::InputSnapshot windowEvents;
    // Each pass deals with events and the pause first, then waits for the frame's due time, then
    // measures and steps. A quit requested by anything, including the game itself during a step,
    // ends the loop at the next test.
    for (int64_t i = 0; (frameLimit < 0 || i < frameLimit) && !w.QuitRequested(); ++i) {
        if (windowInput && windowInput->Snapshot().focusLost) paused = true;
        if (!windowInput) {
            window_->Poll(windowEvents, nullptr);
            if (windowEvents.quit) w.Quit();
        }
        if (engine::StopSignals::Requested()) w.Quit();
        // Called once when the pause begins. The loop below then waits without stepping the world,
        // until focus returns or a quit is asked for.
        if (paused) SetBackground(true);
        while (paused && !w.QuitRequested()) {
            // In the background the game stands still and is silent, as on a phone.
            engine::Audio::Backend().SetMasterMute(true);
            // The world is not stepped while paused, so the window's events have to be polled
            // here; otherwise neither the returning focus nor the close button would be noticed.
            engine::InputSnapshot snap;
            window_->Poll(snap, nullptr);
            if (snap.quit || engine::StopSignals::Requested()) w.Quit();
            if (snap.focusGained) paused = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Restarts the frame timer after each nap. Without this the whole pause would count as
            // one long frame, and the first dt after it would hit the 0.1 s cap.
            last = Clock::now();
        }
        // Tells the world it is back only if it was really paused. After a quit during the pause,
        // paused is still true and no resume is sent.
        if (!paused && w.ApplicationPaused()) SetBackground(false);
        engine::Audio::Backend().SetMasterMute(false);
        // Hold the target frame rate the game asked for (vsync may already do it).
        int target = w.Settings().targetFrameRate;
        // A target of 60 makes a frame due 16.7 ms after the last one began. Zero or a negative
        // target means no waiting here. If the time has already passed, the frame starts at once.
        if (target > 0) {
            auto due = last + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(1.0 / target));
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
        auto now = Clock::now();
        // A size the player gave the window is where it opens next time.
        if (windowInput && windowInput->Snapshot().resized) RememberWindowSize();
        // Real frame time, capped so a stall does not jump the game ahead.
        float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
        // Takes the true reading, not the capped one, so time cut off by the cap is dropped and
        // not caught up later: after a 2 s stall the game moves 0.1 s and goes on from now.
        last = now;
        const double before = reporting ? ThreadCpuSeconds() : 0.0;
        // StepFrame takes 0 as a request for the world's own default step, so a clock that has not
        // moved between two frames is replaced with 1/60 s.
        StepFrame(dt > 0.0f ? dt : 1.0f / 60.0f);
        ++framesRun_;
        // The looking camera decides whether the cursor is captured, and may change its mind in
        // any frame, so the window is brought into line after each step.
        if (options_.freeCamera) window_->SetCursorLocked(FPSCamera::CursorLocked());
        if (reporting) report_.AfterFrame(w, ThreadCpuSeconds() - before);
        WatchRecordingSize();
    }
    ReportStopSignal();
    // The cursor lock, the rumble handler and the audio backend are all given back here, because
    // each is tied to something this session owns.
    window_->SetCursorLocked(false);
    if (haptics) haptics->SetRumbleHandler({});
    engine::Audio::Install(nullptr);
    return 0;
}

// Steps a hidden window until the requested frame has been captured. The result is 0 only if the
// picture was written.
int GameSession::RunScreenshot() {
    // Must come before the window is opened, as SDL reads this variable when it starts its video
    // driver. It lets a machine without a display draw the picture.
    if (!CanOpenWindow()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (engine::Status opened = OpenDisplay(true); !opened) {
        std::fprintf(stderr, "park: cannot draw the screenshot: %s\n", opened.Error().c_str());
        return 1;
    }
    InstallClock(true);
    engine::World& w = *world_;
    auto& scene = w.GetOrAddSystem<engine::SceneRenderer>(*window_, *renderer_);
    scene.SetPresent(false);
    scene.RequestScreenshot(options_.screenshot, options_.screenshotAt.value_or(0.0));
    // The frames up to the requested time, and 120 more for the capture to happen: 2.5 s gives 150
    // + 120 = 270. With no time given, 120 frames are the limit. This keeps a capture that never
    // comes from running on forever.
    const int64_t limit = static_cast<int64_t>(options_.screenshotAt.value_or(0.0) * 60.0) + 120;
    // The window's close and a stop signal (Ctrl+C, SIGTERM) end a long
    // wait for the frame.
    engine::InputSnapshot windowEvents;
    for (int64_t i = 0; i < limit && scene.ScreenshotPending() && !w.QuitRequested(); ++i) {
        window_->Poll(windowEvents, nullptr);
        if (windowEvents.quit || engine::StopSignals::Requested()) {
            w.Quit();
            break;
        }
        // Zero selects the world's default step, so the picture does not depend on how long the
        // machine takes for a frame.
        StepFrame(0.0f);
        ++framesRun_;
    }
    int status = 0;
    // The order of the tests matters. While the request is still pending there is no outcome to
    // look at, and the cause is either a quit or the frame limit. Only once it is no longer
    // pending does LastScreenshot tell whether the file was written.
    if (scene.ScreenshotPending() && w.QuitRequested()) {
        std::fprintf(stderr,
                     "park: screenshot %s not written: stopped at %.2f s, before the frame at %.2f s\n",
                     options_.screenshot.c_str(), w.GetTime().time, options_.screenshotAt.value_or(0.0));
        status = 1;
    } else if (scene.ScreenshotPending()) {
        std::fprintf(stderr, "park: screenshot %s not written: no frame was drawn\n",
                     engine::TerminalLine(options_.screenshot).c_str());
        status = 1;
    } else if (!scene.LastScreenshot().Ok()) {
        // The message names the file and the cause.
        std::fprintf(stderr, "park: screenshot not written: %s\n",
                     engine::TerminalLine(scene.LastScreenshot().Error()).c_str());
        status = 1;
    }
    return status;
}

// The one way all the run methods advance the game. A dt above 0 is stepped as given, which the
// windowed run uses for real frame times; 0 takes the world's default step, as the headless and
// screenshot runs do.
void GameSession::StepFrame(float dt) {
    // Everything the behaviours save during this frame is gathered until FlushHeld, so a frame
    // with many saves does not write the file many times, and what goes out includes the whole
    // frame's changes.
    prefs_->HoldSaves();
    if (dt > 0.0f) {
        world_->Step(dt);
    } else {
        world_->Step();
    }
    prefs_->FlushHeld();
    // A replay or --memory-store keeps the progress in memory by choice.
    const bool savingWanted = !options_.memoryStore && options_.replay.empty();
    // Runs after the flush, so the notice judges the store by the outcome of this frame's save and
    // not the previous one. Unscaled time keeps its timing independent of the time scale.
    saveNotice_.Update(*store_, savingWanted, world_->GetTime().unscaledTime);
}

// Uses the same unscaled time as the update in StepFrame, so both calls measure on one clock. The
// world must exist.
void GameSession::BrowserSaveState(SaveNotice::PageState state) {
    saveNotice_.SetPageState(state, world_->GetTime().unscaledTime);
}

namespace {
// Why a data directory cannot be made, in words that point at the fix.
std::string DataDirectoryProblem(const std::string& dir, const std::error_code& ec) {
    // A separate error code, so that these lookups do not overwrite the one that explains why the
    // directory could not be made.
    std::error_code probe;
    // symlink_status looks at the link itself while exists follows it, so a link that is there but
    // leads nowhere passes both tests. It would otherwise be reported with a less helpful system
    // message.
    if (fs::is_symlink(fs::symlink_status(dir, probe)) && !fs::exists(dir, probe))
        return "it is a symbolic link to '" + fs::read_symlink(dir, probe).string() +
               "', which does not exist";
    if (fs::exists(dir, probe) && !fs::is_directory(dir, probe)) return "it is not a directory";
    // The error code can be clear even though the caller found no directory, hence the fallback
    // text.
    return ec ? ec.message() : std::string("not a directory");
}
}  // namespace

// Decides where progress is kept. An empty dataDir_ afterwards means in memory, and SetupStore
// opens the store with whatever is left in it. An unusable directory is only a warning and gives
// 0; failing to get the lock stops the start with 2. The log file is opened last, once the lock is
// held, so a second copy never writes into the first one's log.
int GameSession::SetupDataDirectory() {
    // A replay starts from the settings its recording began with, in memory,
    // and leaves the player's saved game alone.
    if (options_.memoryStore || !options_.replay.empty()) return 0;
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    // Both tests are needed: create_directories reports no error for a directory that already
    // exists, and the second test catches a path that is something else.
    if (ec || !fs::is_directory(dataDir_)) {
        engine::Log::Warning("data directory " + dataDir_ + " cannot be used (" +
                             DataDirectoryProblem(dataDir_, ec) +
                             "); playing on with progress kept in memory");
        dataDir_.clear();
        return 0;
    }
    // A second copy on the same directory would save over the first one's
    // progress (and lose its own): it stops here, before it touches anything.
    engine::Result<engine::DirectoryLock> lock = engine::DirectoryLock::Acquire(dataDir_);
    if (!lock) {
        // A search that may match only at position 0, so this asks whether the message starts with
        // these words. The hint to close the other copy hangs on the wording of the lock's
        // message, and the two have to change together.
        const bool otherCopy = lock.Error().rfind("another copy", 0) == 0;
        std::fprintf(stderr, "park: %s; %s\n", engine::TerminalLine(lock.Error()).c_str(),
                     otherCopy ? "close it first, or give another --data-dir" : "or give another --data-dir");
        dataDir_.clear();
        return 2;
    }
    // Held in a member so that the lock lasts as long as the session and not just this method.
    dataDirLock_ = std::move(lock).Value();
    if (!dataDirLock_.Unsupported().empty()) {
        // Without a lock a second copy could save over this one's progress.
        engine::Log::Warning("data directory " + dataDir_ + " cannot be used: " + dataDirLock_.Unsupported() +
                             ", so a second copy of the game could not be kept out; playing on with progress "
                             "kept in memory");
        dataDir_.clear();
        return 0;
    }
    // A directory the game cannot write in (a read-only volume) gets no log
    // file; the store says in its one warning why nothing is written there.
    if (::access(dataDir_.c_str(), W_OK) == 0)
        engine::Log::SetFile((fs::path(dataDir_) / "park.log").string());
    return 0;
}

// Gives 2 at the first path that cannot be used and 0 if all can. The report's chart is on the
// list although no flag names it, because --screenshot or another output could be given the same
// path.
int GameSession::CheckOutputFiles() const {
    // Checked before the run, so a bad path costs nothing: a device or a
    // directory is never written over, and a folder that is missing (or
    // takes no new file) is named now rather than after the run.
    std::vector<std::pair<const char*, std::string>> outputs = {{"--dump-state", options_.dumpState},
                                                                {"--record", options_.record},
                                                                {"--report", options_.report},
                                                                {"--screenshot", options_.screenshot}};
    if (!options_.report.empty())
        outputs.emplace_back("--report's chart", RunReport::ChartPath(options_.report));
    std::vector<std::pair<const char*, fs::path>> written;
    for (const auto& [flag, path] : outputs) {
        // An empty path means the flag was not given.
        if (path.empty()) continue;
        if (engine::Status fit = engine::CheckOutputCreatable(path); !fit) {
            std::fprintf(stderr, "park: %s %s\n", flag,
                         engine::TerminalLine(path + ": " + fit.Error()).c_str());
            return 2;
        }
        // Two outputs on one file would leave only the last one written.
        std::error_code ec;
        // Brings different spellings of a path to one form before they are compared: with an
        // existing folder out, out/../a.json and a.json become the same path. Links in the
        // existing part are followed, and the file itself need not exist yet.
        fs::path file = fs::weakly_canonical(fs::absolute(engine::OutputTarget(path), ec), ec);
        // If the file system cannot resolve the path, it is at least made absolute and tidied as
        // text, so plain duplicates are still found.
        if (ec) file = fs::absolute(path, ec).lexically_normal();
        for (const auto& [other, otherFile] : written) {
            if (otherFile != file) continue;
            std::fprintf(stderr, "park: %s and %s name one file (%s)\n", other, flag,
                         engine::TerminalLine(path).c_str());
            return 2;
        }
        written.emplace_back(flag, file);
    }
    return 0;
}

// Runs the steps in order and stops at the first one that gives a status other than 0, which
// becomes the result.
int GameSession::Setup() {
    for (int step = 0; step < kSetupSteps; ++step)
        if (int status = SetupStep(step); status != 0) return status;
    return 0;
}

// One step at a time, for a caller that wants to do something between them. They must run in
// rising order, each once: step 0 creates the world and the store the others use, and the ground
// and input steps look through the scene that step 1 loaded. Any number other than 0, 1 or 2 runs
// the input step.
int GameSession::SetupStep(int step) {
    switch (step) {
        case 0:
            return SetupStore();
        case 1:
            return SetupScene();
        case 2:
            return SetupGround();
        default:
            return SetupInput();
    }
}

// Prepares everything that has to be in place before the world exists. The output paths and the
// recording are checked first, so a bad argument is refused before the data directory is created
// or locked.
int GameSession::SetupStore() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Info);
    if (int status = CheckOutputFiles(); status != 0) return status;
    if (!options_.replay.empty()) {
        // A recording holds nothing the command line would refuse: the clock,
        // the length and the absences within the flags' limits.
        engine::InputScriptResult loaded = engine::LoadInputScript(options_.replay, RecordingRules());
        if (!loaded) {
            std::fprintf(stderr, "%s\n", engine::TerminalLines(loaded.Error()).c_str());
            return 2;
        }
        replayScript_ = std::move(loaded).Value();
    }
    if (int status = SetupDataDirectory(); status != 0) return status;
    store_ = engine::SettingsStore::Open(dataDir_);
    // Puts the settings the recording began with into the store. Without --replay the list is
    // empty and nothing changes; with it the store is in memory, so the player's file is not
    // touched.
    for (const engine::ScriptStoreValue& v : replayScript_.store) {
        if (v.isFloat)
            store_->SetFloat(v.key, v.floatValue);
        else
            store_->SetInt(v.key, v.intValue);
    }
    // Taken before the game can change anything: RecordingText writes these as the settings a
    // replay starts from, and the values at the end of the run would be wrong for that.
    startEntries_ = store_->Entries();
    // Made before the preferences, which are given a pointer to it.
    probes_ = std::make_unique<RunProbes>(options_, *store_, stdout);
    prefs_ = std::make_unique<StorePrefs>(*store_, probes_.get());
    engine::Prefs::Install(prefs_.get());
    // A word that is not a known outcome falls back to Ok.
    engine::ReviewOutcome outcome =
        engine::ParseReviewOutcome(options_.review).value_or(engine::ReviewOutcome::Ok);
    services_ = engine::MakeLocalServices(*store_, outcome);
    engine::Services::Install(&services_);
    // The recording's seed wins over --seed, since another seed would make the replay go
    // differently. With neither, the seed is taken from the clock; it is kept in seed_, so such a
    // run can be recorded and repeated too.
    if (replayScript_.seed)
        seed_ = *replayScript_.seed;
    else if (options_.seed)
        seed_ = *options_.seed;
    else
        seed_ = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Seeding comes before the world is made and the scene is loaded, so random numbers drawn
    // while loading are repeatable as well.
    engine::Random::Seed(seed_);
    // A bad input script is refused before the run, with its line numbers.
    if (!options_.inputScript.empty()) {
        engine::InputScriptResult loaded = engine::LoadInputScript(options_.inputScript);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", engine::TerminalLines(loaded.Error()).c_str());
            return 2;
        }
        inputScript_ = std::move(loaded).Value();
    }
    // Comes last, when the preferences, the services and the random numbers are ready for whatever
    // the world's objects ask of them.
    world_ = std::make_unique<engine::World>();
    return 0;
}

// Sets the time scale and the planned absences, then chooses the scene: --scene first, then the
// file named in the recording, then a scene builder if one is set, then park.json among the
// assets, and at last the small world made by BuildWorld.
int GameSession::SetupScene() {
    double timeScale = options_.timeScale;
    // The flag's default is 1.0, so the value alone cannot show whether the user asked for it. An
    // explicit --time-scale 1 must still override a recorded 4, which is why timeScaleGiven is
    // tested.
    if (replayScript_.timeScale && !options_.timeScaleGiven) timeScale = *replayScript_.timeScale;
    // An absence on the command line replaces the recorded ones altogether; the two lists are
    // never mixed.
    if (options_.awayAt)
        awayPlan_.push_back({*options_.awayAt, options_.awayFor});
    else
        awayPlan_ = replayScript_.away;
    world_->GetTime().timeScale = static_cast<float>(timeScale);
    std::string sceneFile = options_.scene;
    // A replay plays the scene its recording names, where that file is.
    std::error_code noFile;
    // The error code keeps a lookup that fails from throwing. A recorded scene that is no longer
    // there is passed over here, and the checks below then decide whether the replay can go on.
    if (sceneFile.empty() && !replayScript_.scenePath.empty() &&
        fs::is_regular_file(replayScript_.scenePath, noFile))
        sceneFile = replayScript_.scenePath;
    if (sceneFile.empty() && !sceneBuilder_) {
        std::string park = FindAssetsDir() + "/scenes/park.json";
        if (fs::exists(park)) sceneFile = park;
    }
    if (!sceneFile.empty()) {
        if (int status = LoadSceneFile(sceneFile); status != 0) return status;
        // Compares the content, not the path, so a copy of the scene in another folder replays
        // well, while an edited scene under the old name is refused.
        if (replayScript_.sceneHash && *replayScript_.sceneHash != sceneHash_) {
            std::fprintf(stderr,
                         "park: %s: recorded on the scene %s (content %s); %s holds another scene (%s): "
                         "replay it on the scene it was recorded on (--scene)\n",
                         engine::TerminalLine(options_.replay).c_str(),
                         engine::TerminalLine(replayScript_.scenePath).c_str(),
                         StateHash::Hex(*replayScript_.sceneHash).c_str(),
                         engine::TerminalLine(sceneFile).c_str(), StateHash::Hex(sceneHash_).c_str());
            return 2;
        }
    } else if (replayScript_.sceneHash) {
        // The recording was made on a scene file but none was chosen. Its input would be played
        // into a different world, so it is refused before BuildWorld runs.
        std::fprintf(stderr, "park: %s: recorded on the scene %s, which this replay does not play\n",
                     engine::TerminalLine(options_.replay).c_str(),
                     engine::TerminalLine(replayScript_.scenePath).c_str());
        return 2;
    } else {
        if (!sceneBuilder_)
            engine::Log::Warning(
                "no park scene found (set PARK_ASSETS to the assets folder); playing an empty park");
        BuildWorld();
    }
    return 0;
}

int GameSession::SetupGround() {
    engine::World& w = *world_;
    // Nothing to bake without a scene file, or in a scene that has no walkable surface; both are
    // fine and give 0.
    if (sceneFile_.empty() || w.FindObjectsOfType<engine::NavMeshSurface>().empty()) return 0;
    if (engine::Status baked = engine::NavigationSystem::Of(w).BakeScene(w); !baked) {
        std::fprintf(
            stderr, "park: %s\n",
            engine::TerminalLine(sceneFile_ + ": the walkable ground cannot be built: " + baked.Error())
                .c_str());
        return 2;
    }
    return 0;
}

// Comes after the scene, because the developer aids look for its camera and joysticks, and an
// input script is validated against the objects that were loaded.
int GameSession::SetupInput() {
    AddDeveloperAids();
    saveNotice_.Bind(*world_);
    engine::InputSystem& input = engine::InputSystem::Of(*world_);
    if (!options_.replay.empty()) input.UseSource<engine::ScriptedInput>(replayScript_);
    if (options_.autoplay) input.UseSource<AutoPlayer>();
    // RecordingText and WatchRecordingSize find the recorder through the world; without this line
    // both would see none.
    if (!options_.record.empty()) world_->GetOrAddSystem<engine::InputRecorder>();
    if (!options_.inputScript.empty()) {
        auto& scripted = engine::InputSystem::Of(*world_).UseSource<engine::ScriptedInput>(inputScript_);
        std::vector<std::string> problems = scripted.Validate(*world_);
        if (!problems.empty()) {
            for (const std::string& e : problems)
                std::fprintf(stderr, "%s\n", engine::TerminalLine(e).c_str());
            return 2;
        }
    }
    return 0;
}

// Tries the PARK_ASSETS variable, the current folder, the folders above the program, and then the
// path built into it. The variable is taken as it is, without a look at what it holds; the last
// path is not checked either, so the caller has to test that the scene exists.
std::string FindAssetsDir() {
    std::error_code ec;
    if (const char* env = std::getenv("PARK_ASSETS"); env && *env) return env;
    if (fs::exists("assets/scenes/park.json", ec)) return "assets";
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the program's folder: for /a/build/bin/park it looks in /a/build/bin,
        // /a/build and /a. The root itself is not tried. Where /proc/self/exe cannot be read, this
        // search is skipped.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (fs::exists(dir / "assets" / "scenes" / "park.json", ec)) return (dir / "assets").string();
    }
    return PARK_DEFAULT_ASSETS;
}

int GameSession::LoadSceneFile(const std::string& file) {
    engine::World& w = *world_;
    engine::SceneLoadResult result = engine::LoadScene(w, file, {});
    if (!result.Ok()) {
        std::fprintf(stderr, "park: the scene cannot be played:\n");
        for (const engine::SceneProblem& p : result.problems)
            std::fprintf(stderr, "%s\n", engine::TerminalLine(p.ToString()).c_str());
        return 2;
    }
    // Set only after a successful load. Elsewhere an empty sceneFile_ means that the world does
    // not come from a file: SetupGround then bakes nothing, and RecordingText writes no scene
    // line.
    sceneFile_ = file;
    sceneHash_ = result.contents.contentHash;
    return 0;
}

// Both aids are ordinary components added to the loaded world. A scene without a camera gets a
// warning and plays on without the free camera.
void GameSession::AddDeveloperAids() {
    engine::World& w = *world_;
    if (options_.showFrameTime) w.CreateGameObject("Frame Time").AddComponent<FPSDisplay>();
    if (!options_.freeCamera) return;
    // The object tagged as the main camera is preferred; if there is none, the first camera found
    // will do.
    std::vector<engine::GameObject*> tagged = w.FindGameObjectsWithTag("MainCamera");
    engine::GameObject* cam = tagged.empty() ? nullptr : tagged.front();
    if (!cam) {
        engine::Camera* any = w.FindObjectOfType<engine::Camera>();
        if (!any) {
            engine::Log::Warning("--free-camera: the scene has no camera");
            return;
        }
        cam = &any->GetGameObject();
    }
    // The free camera replaces the game's camera rig, and W A S D fly it
    // instead of walking the keeper.
    if (auto* brain = cam->GetComponent<engine::CameraBrain>()) brain->SetEnabled(false);
    for (engine::Joystick* stick : w.FindObjectsOfType<engine::Joystick>(true)) stick->useKeyboard = false;
    cam->AddComponent<FPSCamera>();
    // The flying component moves whatever Camera::Main() gives at the time, not the object it is
    // attached to.
    cam->AddComponent<FreeCameraFlight>();
}

void GameSession::BuildWorld() {
    engine::World& w = *world_;
    if (sceneBuilder_) {
        // A builder supplies the whole world, so none of the managers below are added to it.
        sceneBuilder_(w);
        return;
    }
    w.BeginConstruction();
    auto& managers = w.CreateGameObject("Managers");
    managers.AddComponent<GameManager>();
    managers.AddComponent<ZentGameEvents>();
    managers.AddComponent<PoolManager>();
    w.EndConstruction();
}

// Plays up to the given number of frames as fast as the machine can, on the simulated clock. A
// quit by the game or a stop signal ends it sooner, and the result is 0 in each case;
// ReportStopSignal tells the user about a signal.
int GameSession::RunHeadless(int64_t frames) {
    engine::World& w = *world_;
    const bool showProgress =
        !options_.quiet && frames >= int64_t{60} * 60 * 5;  // runs of five simulated minutes or more
    // About twenty progress lines a run: 18,000 frames report every 900. At least 1, because it is
    // used as a divisor below.
    const int64_t step = std::max<int64_t>(1, frames / 20);
    // On a terminal the progress line is redrawn in place; in a file or pipe each report gets a
    // line of its own.
    bool tty = isatty(STDERR_FILENO);
    const bool reporting = !options_.report.empty();
    InstallClock(true);
    if (reporting) report_.Begin(w, seed_);
    for (int64_t i = 0; i < frames && !w.QuitRequested() && !engine::StopSignals::Requested(); ++i) {
        // A loop and not a single test, since several absences can be due at the same frame. An
        // absence takes no play time, so they follow one another before the next step. With
        // --away-at 60 and an awayEvery of 300 they fall at 60, 360 and 660 s: each is planned
        // from the one before, not from the current time, so the frames' rounding does not add up.
        while (nextAway_ < awayPlan_.size() && w.GetTime().time >= awayPlan_[nextAway_].at) {
            // A copy, not a reference: the push_back below can move the vector's elements while
            // this entry is still needed.
            const engine::ScriptAway away = awayPlan_[nextAway_++];
            GoAway(away.seconds);
            // A repeated absence plans the next one as this one starts.
            if (options_.awayEvery > 0 && nextAway_ == awayPlan_.size())
                awayPlan_.push_back({away.at + options_.awayEvery, away.seconds});
        }
        const double before = reporting ? ThreadCpuSeconds() : 0.0;
        StepFrame(0.0f);
        ++framesRun_;
        // Only the step itself lies between the two clock readings; the absences, the probes and
        // the progress output are left out of the frame's cost.
        if (reporting) report_.AfterFrame(w, ThreadCpuSeconds() - before);
        probes_->AfterFrame(framesRun_, w);
        WatchRecordingSize();
        if (showProgress && (i + 1) % step == 0) {
            std::fprintf(stderr, "%sprogress: %3d%%  %lld/%lld frames, %.0f s simulated%s", tty ? "\r" : "",
                         static_cast<int>((i + 1) * 100 / frames), static_cast<long long>(i) + 1,
                         static_cast<long long>(frames), w.GetTime().time, tty ? "" : "\n");
        }
    }
    if (showProgress && tty) std::fputc('\n', stderr);
    ReportStopSignal();
    return 0;
}

// Prints nothing unless a signal has been received, so the run methods can call it every time.
void GameSession::ReportStopSignal() const {
    if (!engine::StopSignals::Requested()) return;
    std::fprintf(stderr, "park: %s: the run ends at %.2f s, after %lld frames, as a quit does\n",
                 engine::StopSignals::Name(engine::StopSignals::Signal()), world_->GetTime().time,
                 static_cast<long long>(framesRun_));
}

void GameSession::PrintSummary(double cpuSeconds) const {
    const engine::Time& t = world_->GetTime();
    std::printf("simulated: %.2f s in %lld frames\n", t.time, static_cast<long long>(framesRun_));
    // A run that ended before its first frame has nothing to divide by and shows 0.
    std::printf("cpu: %.4f ms per frame\n",
                framesRun_ ? cpuSeconds * 1000.0 / static_cast<double>(framesRun_) : 0.0);
    if (!sceneFile_.empty()) std::printf("scene: %s\n", engine::TerminalLine(sceneFile_).c_str());
    std::printf("objects: %zu\n", world_->ObjectCount());
    GameManager* gm = world_->FindObjectOfType<GameManager>();
    std::printf("level: %d\n", gm ? gm->CurrentLevel() : 1);
    std::printf("balance: %.0f\n", Balance());
    int bought = 0, managed = 0;
    for (const RideManager* r : world_->FindObjectsOfType<RideManager>(true)) {
        // Rides that do not have to be bought are in neither count. A manager counts only on a
        // ride that is built, so the second number cannot exceed the first.
        if (!r->isBuiltRequire) continue;
        bought += r->isBuilt() ? 1 : 0;
        managed += r->isBuilt() && r->hasManager() ? 1 : 0;
    }
    std::printf("rides bought: %d, with a manager: %d\n", bought, managed);
    if (const MoneyManager* money = world_->FindObjectOfType<MoneyManager>())
        std::printf("earned this run: %.0f\n", money->EarnedThisRun());
    std::printf("events on record: %zu\n", store_->EventCount());
    // A file whose last saves failed is named with that, never as if all is well.
    if (!store_->IsPersistent())
        std::printf("store: memory only\n");
    else if (store_->HasUnsavedValues())
        std::printf("store: %s (the latest changes are not saved: see the warning above)\n",
                    engine::TerminalLine(store_->FilePath()).c_str());
    else
        std::printf("store: %s\n", engine::TerminalLine(store_->FilePath()).c_str());
    std::printf("state hash: %s\n", StateHashText().c_str());
}

float GameSession::Balance() const {
    // As the game reads it (a hostile saved value reads as its default).
    if (const MoneyManager* money = world_->FindObjectOfType<MoneyManager>()) return money->currentMoney();
    // Without a money manager in the world, the saved balance is used, or the starting money if
    // none was saved.
    return engine::Prefs::GetFloat(StoreKeys::kCurrentMoney, MoneyManager::kStartingMoney);
}

// Covers the world and the stored values. The closing line of a recording uses the same
// computation, which is what lets CheckReplayEnd compare the two.
std::string GameSession::StateHashText() const {
    return StateHash::Hex(StateHash::Compute(*world_, store_->Entries()));
}

// Builds the recording as lines of text: how the run started, its absences, the starting settings,
// the recorded input and a closing line with the frame count and state hash. It has to be called
// after the run, while the world still exists.
std::string GameSession::RecordingText() const {
    char buf[64];
    std::string out = "seed " + std::to_string(seed_) + "\n";
    out += "frames " + std::to_string(framesRun_) + "\n";
    // Nine significant digits bring a float back exactly, so the replay runs at the very same time
    // scale.
    std::snprintf(buf, sizeof buf, "timescale %.9g\n", static_cast<double>(world_->GetTime().timeScale));
    out += buf;
    out += "now " + std::to_string(clockBase_) + "\n";
    // A name with a line break in it would break the file into other
    // lines: it is written escaped (a replay then finds no such file and
    // needs --scene).
    auto oneLine = [](const std::string& text) {
        return text.find_first_of("\r\n") == std::string::npos ? text
                                                               : engine::TerminalLine(text, text.size());
    };
    if (!sceneFile_.empty()) out += "scene " + StateHash::Hex(sceneHash_) + " " + oneLine(sceneFile_) + "\n";
    if (windowed_) out += "window\n";
    for (const engine::ScriptAway& a : awayDone_) {
        // Seventeen digits do the same for a double. The longest such number takes 24 characters,
        // so the line needs at most 56 bytes with its ending and fits the buffer.
        std::snprintf(buf, sizeof buf, "away %.17g %.17g\n", a.at, a.seconds);
        out += buf;
    }
    for (const engine::StoreEntry& e : startEntries_) {
        // No key of the game's holds a line break; one that does (a tampered
        // file) is nothing the game reads, and would break the recording.
        if (e.key.find_first_of("\r\n") != std::string::npos) continue;
        // Both number fields are filled in; isFloat says which one counts.
        engine::ScriptStoreValue v;
        v.key = e.key;
        v.isFloat = e.type == engine::StoreValueType::Float;
        v.intValue = e.intValue;
        v.floatValue = e.floatValue;
        out += engine::FormatStoreLine(v) + "\n";
    }
    if (const auto* recorder = world_->GetSystem<engine::InputRecorder>()) out += recorder->Text();
    // The closing line: a file without it was cut short.
    out += engine::FormatEndLine(framesRun_, StateHash::Compute(*world_, store_->Entries())) + "\n";
    return out;
}

// Called after every frame, but warns at most once, and only when a recording is being made. The
// run goes on, since the file is still wanted.
void GameSession::WatchRecordingSize() {
    if (options_.record.empty() || recordingTooLarge_) return;
    const auto* recorder = world_->GetSystem<engine::InputRecorder>();
    // Counts the recorder's own text only. The lines RecordingText adds come on top, so
    // WriteRunFiles measures the finished text again.
    if (!recorder || recorder->TextBytes() <= engine::kMaxRecordingBytes) return;
    recordingTooLarge_ = true;
    engine::Log::Warning("--record " + options_.record + ": the recording passes " +
                         std::to_string(engine::kMaxRecordingBytes >> 20) +
                         " MiB, the most --replay reads, at " + std::to_string(world_->GetTime().time) +
                         " s; it will be written, but cannot be replayed");
}

// Compares the end of a replay with the closing line of its recording. Only a different state
// after the same number of frames gives 1; a replay that stopped early, or a recording made in a
// window, gets a message and 0. Without a closing line there is nothing to compare.
int GameSession::CheckReplayEnd() const {
    if (options_.replay.empty() || !replayScript_.endFrames) return 0;
    const std::string hash = StateHashText();
    const std::string recorded = StateHash::Hex(replayScript_.endHash);
    // States after different numbers of frames differ anyway, so the hashes would say nothing
    // about the replay.
    if (framesRun_ != *replayScript_.endFrames) {
        std::fprintf(stderr,
                     "park: %s: the replay stopped after %lld of its %lld frames; its end is not compared\n",
                     engine::TerminalLine(options_.replay).c_str(), static_cast<long long>(framesRun_),
                     static_cast<long long>(*replayScript_.endFrames));
        return 0;
    }
    if (hash == recorded) return 0;
    if (replayScript_.window) {
        // Frames in a window last as long as they took; a replay's are 1/60 s.
        std::fprintf(stderr,
                     "park: %s was recorded in a window, on real frame times: the replay follows its input "
                     "on 1/60 s frames and ends with state hash %s, the recording with %s\n",
                     engine::TerminalLine(options_.replay).c_str(), hash.c_str(), recorded.c_str());
        return 0;
    }
    std::fprintf(stderr, "park: %s: the replay ends with state hash %s, the recording with %s\n",
                 engine::TerminalLine(options_.replay).c_str(), hash.c_str(), recorded.c_str());
    return 1;
}

// Tries both files even if the first one fails, so that a bad recording does not cost the user the
// report. The result is 1 if anything went wrong.
int GameSession::WriteRunFiles() {
    int status = 0;
    if (!options_.record.empty()) {
        const std::string text = RecordingText();
        if (engine::Status written = engine::WriteFileAtomically(options_.record, text); !written) {
            std::fprintf(stderr, "park: %s\n", engine::TerminalLine(written.Error()).c_str());
            status = 1;
        } else if (text.size() > engine::kMaxRecordingBytes) {
            // The file has been written by now and stays; the status only tells that --replay will
            // refuse it. The shift by 20 turns bytes into whole MiB.
            std::fprintf(stderr,
                         "park: --record %s: the recording is %zu MiB, more than --replay reads (%zu MiB)\n",
                         engine::TerminalLine(options_.record).c_str(), text.size() >> 20,
                         engine::kMaxRecordingBytes >> 20);
            status = 1;
        }
    }
    if (!options_.report.empty()) {
        // Finish takes in the final state and has to come before Write.
        report_.Finish(*world_, *store_, HapticsPlayed(), StateHashText());
        if (engine::Status written = report_.Write(options_.report); !written) {
            std::fprintf(stderr, "park: %s\n", engine::TerminalLine(written.Error()).c_str());
            status = 1;
        }
    }
    return status;
}

size_t GameSession::HapticsPlayed() const {
    const auto* haptics = dynamic_cast<const engine::LocalHaptics*>(services_.haptics.get());
    // Services with another kind of haptics, or none, count as 0.
    return haptics ? haptics->Played() : 0;
}

// Brings the report up to date with the present state and returns it as text, without writing a
// file as WriteRunFiles does.
std::string GameSession::ReportJsonNow() {
    report_.Finish(*world_, *store_, HapticsPlayed(), StateHashText());
    return report_.Json();
}

// Describes the world and the store as they are now. Managers missing from the scene do not make
// it fail: the level and balance come from the saved values, the keeper becomes null and the
// visitor counts stay 0.
std::string GameSession::StateJson() const {
    engine::World& w = *world_;
    engine::JsonWriter j;
    j.BeginObject();
    j.Key("simulatedSeconds").Number(w.GetTime().time);
    j.Key("frames").Int(framesRun_);
    GameManager* gm = w.FindObjectOfType<GameManager>();
    j.Key("level").Int(gm ? gm->CurrentLevel() : engine::Prefs::GetInt(StoreKeys::kCurrentLevel, 1));
    j.Key("balance").Number(Balance());
    // Here both value types share one object; the "saved" part further down lists them again,
    // separated by type.
    j.Key("store").BeginObject();
    for (const engine::StoreEntry& e : store_->Entries()) {
        j.Key(e.key);
        if (e.type == engine::StoreValueType::Int)
            j.Int(e.intValue);
        else
            j.Number(e.floatValue);
    }
    j.EndObject();
    j.Key("stations").BeginArray();
    for (RideManager* r : w.FindObjectsOfType<RideManager>(true)) {
        // A ride need not have all its labels; a missing one is written as an empty string, so
        // every station has the same keys.
        auto text = [](const engine::Ref<engine::Text>& t) { return t ? t->text : std::string(); };
        j.BeginObject();
        j.Key("name").String(r->rideName.empty() ? r->Name() : r->rideName);
        j.Key("isBuilt").Bool(r->isBuilt());
        j.Key("hasManager").Bool(r->hasManager());
        j.Key("occupiedSeats").Int(r->occupiedSeats);
        j.Key("riders").Int(static_cast<int64_t>(r->rideUsers.size()));
        j.Key("rideStart").Bool(r->rideStart);
        j.Key("price").String(text(r->txtBuildCost));
        j.Key("fare").String(text(r->txtStatFare));
        j.Key("seats").String(text(r->txtStatSeats));
        j.Key("level").String(text(r->txtLevel));
        // A ride without a money collection is written as holding 0.
        j.Key("cash").Number(r->moneyColl ? r->moneyColl->money : 0.0f);
        j.EndObject();
    }
    j.EndArray();
    j.Key("managersHired").Int(engine::Prefs::GetInt(StoreKeys::kCurrentManagerIndex, 0));
    // The key is written before it is known whether there is a keeper, so both branches below must
    // supply its value.
    j.Key("keeper");
    if (PlayerMovements* keeper = w.FindObjectOfType<PlayerMovements>()) {
        engine::Vector3 p = keeper->GetTransform().Position();
        j.BeginObject();
        j.Key("position").BeginArray().Number(p.x).Number(p.y).Number(p.z).EndArray();
        j.Key("canMove").Bool(keeper->isMove);
        j.EndObject();
    } else {
        j.Null();
    }
    j.Key("visitors").BeginObject();
    int byState[3] = {0, 0, 0};
    size_t count = 0;
    if (UserManager* users = w.FindObjectOfType<UserManager>()) {
        for (const auto& u : users->AllUsers()) {
            if (!u) continue;
            ++count;
            int s = static_cast<int>(u->getState());
            // Guards the array against a state outside 0 to 2. Such a visitor is still in the
            // total, so the three numbers can add up to less than count.
            if (s >= 0 && s < 3) byState[s]++;
        }
    }
    j.Key("count").Int(static_cast<int64_t>(count));
    j.Key("idle").Int(byState[0]).Key("goingToRide").Int(byState[1]).Key("busy").Int(byState[2]);
    j.EndObject();
    j.Key("texts").BeginArray();
    for (engine::TextGraphic* t : w.FindObjectsOfType<engine::TextGraphic>()) {
        if (!t->IsLive()) continue;
        j.BeginObject().Key("path").String(t->GetGameObject().Path()).Key("text").String(t->text).EndObject();
    }
    j.EndArray();
    j.Key("events").BeginArray();
    for (const engine::StoredEvent& e : store_->Events())
        j.BeginObject().Key("kind").String(e.kind).Key("name").String(e.name).EndObject();
    j.EndArray();
    // The saved game by value type. The game reads each key with one type,
    // so a value stored under the other type reads as the key's default.
    const std::vector<engine::StoreEntry> entries = store_->Entries();
    j.Key("saved").BeginObject();
    j.Key("ints").BeginObject();
    for (const engine::StoreEntry& e : entries) {
        if (e.type == engine::StoreValueType::Int) j.Key(e.key).Int(e.intValue);
    }
    j.EndObject();
    j.Key("floats").BeginObject();
    for (const engine::StoreEntry& e : entries) {
        if (e.type == engine::StoreValueType::Float) j.Key(e.key).Number(e.floatValue);
    }
    j.EndObject();
    j.EndObject();
    j.EndObject();
    return j.Text() + "\n";
}

// Does nothing and gives 0 without --dump-state; 1 means that the file could not be written.
int GameSession::WriteDumpState() const {
    if (options_.dumpState.empty()) return 0;
    if (engine::Status written = engine::WriteFileAtomically(options_.dumpState, StateJson()); !written) {
        std::fprintf(stderr, "park: %s\n", engine::TerminalLine(written.Error()).c_str());
        return 1;
    }
    return 0;
}

// Needs no session or world. The findings go to standard output, being the result of the command
// and not a side message, and the exit status is 2 if there are any and 0 if not.
int CheckSceneCommand(const std::string& file) {
    std::vector<engine::SceneProblem> problems = engine::CheckSceneFile(file, {});
    for (const engine::SceneProblem& p : problems)
        std::printf("%s\n", engine::TerminalLine(p.ToString()).c_str());
    if (!problems.empty()) {
        std::printf("%s: %zu problem%s\n", engine::TerminalLine(file).c_str(), problems.size(),
                    problems.size() == 1 ? "" : "s");
        return 2;
    }
    std::printf("%s: clean\n", engine::TerminalLine(file).c_str());
    return 0;
}
