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
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/StoredProperty.h"
#include "economy/MoneyManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/FileIo.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/WallClock.h"
#include "platform/graphics/Camera.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Joystick.h"
#include "platform/input/ScriptedInput.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/LocalServices.h"
#include "platform/services/Services.h"
#include "platform/store/DirectoryLock.h"
#include "platform/ui/Text.h"
#include "platform/window/ControllerHaptics.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInputSource.h"
#include "player/PlayerMovements.h"
#include "rides/RideManager.h"
#include "scene/FPSCamera.h"
#include "scene/FPSDisplay.h"
#include "ui/ZentGameEvents.h"
#include "visitors/ParkUser.h"
#include "visitors/UserManager.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

GameSession::GameSession(const CommandLine& options) : options_(options) {}

GameSession::~GameSession() {
    if (world_) world_->Quit();
    world_.reset();
    engine::WallClock::Install({});
    // The last events (and anything the teardown wrote) go out now rather
    // than in the store's destructor, so the save can be reported.
    if (store_ && probes_) probes_->AfterSave(store_->Save());
    engine::Services::Install(nullptr);
    engine::Prefs::Install(nullptr);
    engine::Log::SetFile("");
}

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
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
// A windowed run without a frame limit keeps report figures for an hour.
constexpr int64_t kWindowedReportFrames = 60 * 60 * 60;
}  // namespace

engine::Status GameSession::OpenDisplay(bool hidden) {
    engine::WindowConfig config;
    config.hidden = hidden;
    // A shown window opens at the size the player left it at, or fits the
    // display; a hidden one (screenshots) keeps the phone size, so pictures
    // compare between machines.
    if (!hidden) {
        const int w = engine::Prefs::GetInt(kWindowWidthKey, 0),
                  h = engine::Prefs::GetInt(kWindowHeightKey, 0);
        if (w >= 160 && h >= 160 && w <= 16384 && h <= 16384) {
            config.width = w, config.height = h;
        } else {
            config.fitToDisplay = true;
        }
    }
    engine::Result<std::unique_ptr<engine::Window>> window = engine::Window::Open(config);
    if (!window) return window.ToStatus();
    window_ = std::move(window).Value();
    engine::Result<std::unique_ptr<engine::FrameRenderer>> renderer = engine::FrameRenderer::Create({});
    if (!renderer) {
        window_.reset();
        return renderer.ToStatus();
    }
    renderer_ = std::move(renderer).Value();
    return {};
}

void GameSession::RememberWindowSize() {
    const int w = window_->WindowWidth(), h = window_->WindowHeight();
    if (w == engine::Prefs::GetInt(kWindowWidthKey, 0) && h == engine::Prefs::GetInt(kWindowHeightKey, 0))
        return;
    engine::Prefs::SetInt(kWindowWidthKey, w);
    engine::Prefs::SetInt(kWindowHeightKey, h);
    (void)engine::Prefs::Save();
}

void GameSession::InstallClock(bool simulated) {
    // A replay keeps the clock of its recording.
    clockBase_ = options_.now.value_or(replayScript_.now.value_or(engine::WallClock::SystemNow()));
    if (simulated) {
        engine::WallClock::Install([this] {
            const double played = world_ ? world_->GetTime().unscaledTime : 0.0;
            return clockBase_ + static_cast<int64_t>(std::floor(played)) + awayOffset_;
        });
    } else if (options_.now) {
        // In a window the clock runs on real time, in the background too.
        const auto start = std::chrono::steady_clock::now();
        engine::WallClock::Install([this, start] {
            return clockBase_ +
                   std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
                       .count();
        });
    } else {
        engine::WallClock::Install({});
    }
}

void GameSession::SetBackground(bool paused) {
    prefs_->HoldSaves();
    world_->ApplicationPause(paused);
    prefs_->FlushHeld();
}

void GameSession::GoAway(double seconds) {
    const double at = world_->GetTime().time;
    SetBackground(true);
    awayOffset_ += static_cast<int64_t>(std::llround(seconds));
    report_.Away(at, seconds);
    awayDone_.push_back({at, seconds});
    SetBackground(false);
}

int GameSession::RunWindowed(int64_t frameLimit) {
    if (engine::Status opened = OpenDisplay(false); !opened) {
        std::fprintf(stderr, "park: cannot open the window: %s\n", opened.Error().c_str());
        return 1;
    }
    InstallClock(false);
    engine::World& w = *world_;
    audio_ = engine::OpenAudioDeviceOrSilence(std::cerr);
    engine::Audio::Install(audio_.get());
    engine::WindowInputSource* windowInput = nullptr;
    // The window feeds the game unless a script or the autoplay player does.
    if (options_.inputScript.empty() && !options_.autoplay)
        windowInput = &engine::InputSystem::Of(w).UseSource<engine::WindowInputSource>(*window_);
    auto& scene = w.GetOrAddSystem<engine::SceneRenderer>(*window_, *renderer_);
    (void)scene;
    // Haptics rumble the game controllers plugged into the window.
    auto* haptics = dynamic_cast<engine::LocalHaptics*>(services_.haptics.get());
    if (haptics) haptics->SetRumbleHandler(engine::ControllerRumbleHandler(*window_));
    const bool reporting = !options_.report.empty();
    if (reporting) report_.Begin(w, seed_, frameLimit > 0 ? frameLimit : kWindowedReportFrames);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool paused = false;
    // When a script or the autoplay player plays, the window's events are
    // read here so that its close button (and Ctrl+C) still end the run.
    engine::InputSnapshot windowEvents;
    for (int64_t i = 0; (frameLimit < 0 || i < frameLimit) && !w.QuitRequested(); ++i) {
        if (windowInput && windowInput->Snapshot().focusLost) paused = true;
        if (!windowInput) {
            window_->Poll(windowEvents, nullptr);
            if (windowEvents.quit) w.Quit();
        }
        if (paused) SetBackground(true);
        while (paused && !w.QuitRequested()) {
            // In the background the game stands still and is silent, as on a phone.
            engine::Audio::Backend().SetMasterMute(true);
            engine::InputSnapshot snap;
            window_->Poll(snap, nullptr);
            if (snap.quit) w.Quit();
            if (snap.focusGained) paused = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            last = Clock::now();
        }
        if (!paused && w.ApplicationPaused()) SetBackground(false);
        engine::Audio::Backend().SetMasterMute(false);
        // Hold the target frame rate the game asked for (vsync may already do it).
        int target = w.Settings().targetFrameRate;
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
        last = now;
        const double before = reporting ? ThreadCpuSeconds() : 0.0;
        StepFrame(dt > 0.0f ? dt : 1.0f / 60.0f);
        ++framesRun_;
        if (options_.freeCamera) window_->SetCursorLocked(FPSCamera::CursorLocked());
        if (reporting) report_.AfterFrame(w, ThreadCpuSeconds() - before);
    }
    window_->SetCursorLocked(false);
    if (haptics) haptics->SetRumbleHandler({});
    engine::Audio::Install(nullptr);
    return 0;
}

int GameSession::RunScreenshot() {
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
    const int64_t limit = static_cast<int64_t>(options_.screenshotAt.value_or(0.0) * 60.0) + 120;
    // The window's events are read so that Ctrl+C and SIGTERM (which the
    // window turns into a quit request) stop a long wait for the frame.
    engine::InputSnapshot windowEvents;
    for (int64_t i = 0; i < limit && scene.ScreenshotPending() && !w.QuitRequested(); ++i) {
        window_->Poll(windowEvents, nullptr);
        if (windowEvents.quit) {
            w.Quit();
            break;
        }
        StepFrame(0.0f);
        ++framesRun_;
    }
    int status = 0;
    if (scene.ScreenshotPending() && w.QuitRequested()) {
        std::fprintf(stderr,
                     "park: screenshot %s not written: stopped at %.2f s, before the frame at %.2f s\n",
                     options_.screenshot.c_str(), w.GetTime().time, options_.screenshotAt.value_or(0.0));
        status = 1;
    } else if (scene.ScreenshotPending() || !scene.LastScreenshot().Ok()) {
        std::fprintf(
            stderr, "park: screenshot %s not written: %s\n", options_.screenshot.c_str(),
            scene.LastScreenshot().Ok() ? "no frame was drawn" : scene.LastScreenshot().Error().c_str());
        status = 1;
    }
    return status;
}

void GameSession::StepFrame(float dt) {
    prefs_->HoldSaves();
    if (dt > 0.0f) {
        world_->Step(dt);
    } else {
        world_->Step();
    }
    prefs_->FlushHeld();
}

namespace {
// Why a data directory cannot be made, in words that point at the fix.
std::string DataDirectoryProblem(const std::string& dir, const std::error_code& ec) {
    std::error_code probe;
    if (fs::is_symlink(fs::symlink_status(dir, probe)) && !fs::exists(dir, probe))
        return "it is a symbolic link to '" + fs::read_symlink(dir, probe).string() +
               "', which does not exist";
    if (fs::exists(dir, probe) && !fs::is_directory(dir, probe)) return "it is not a directory";
    return ec ? ec.message() : std::string("not a directory");
}
}  // namespace

int GameSession::SetupDataDirectory() {
    // A replay starts from the settings its recording began with, in memory,
    // and leaves the player's saved game alone.
    if (options_.memoryStore || !options_.replay.empty()) return 0;
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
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
        std::fprintf(stderr, "park: %s; close it first, or give another --data-dir\n", lock.Error().c_str());
        dataDir_.clear();
        return 2;
    }
    dataDirLock_ = std::move(lock).Value();
    // A directory the game cannot write in (a read-only volume) gets no log
    // file; the store says in its one warning why nothing is written there.
    if (::access(dataDir_.c_str(), W_OK) == 0)
        engine::Log::SetFile((fs::path(dataDir_) / "park.log").string());
    return 0;
}

int GameSession::CheckOutputFiles() const {
    // Checked before the run, so a bad path costs nothing: a device or a
    // directory is never written over.
    std::vector<std::pair<const char*, std::string>> outputs = {{"--dump-state", options_.dumpState},
                                                                {"--record", options_.record},
                                                                {"--report", options_.report},
                                                                {"--screenshot", options_.screenshot}};
    if (!options_.report.empty()) outputs.emplace_back("--report", RunReport::ChartPath(options_.report));
    for (const auto& [flag, path] : outputs) {
        if (path.empty()) continue;
        if (engine::Status fit = engine::CheckOutputPath(path); !fit) {
            std::fprintf(stderr, "park: %s %s: %s\n", flag, path.c_str(), fit.Error().c_str());
            return 2;
        }
    }
    return 0;
}

int GameSession::Setup() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Info);
    if (int status = CheckOutputFiles(); status != 0) return status;
    if (!options_.replay.empty()) {
        engine::InputScriptResult loaded = engine::LoadInputScript(options_.replay, "recording");
        if (!loaded) {
            std::fprintf(stderr, "%s\n", loaded.Error().c_str());
            return 2;
        }
        if (!loaded->seed) {
            std::fprintf(stderr, "park: %s: a recording needs its 'seed N' line\n", options_.replay.c_str());
            return 2;
        }
        replayScript_ = std::move(loaded).Value();
    }
    if (int status = SetupDataDirectory(); status != 0) return status;
    store_ = engine::SettingsStore::Open(dataDir_);
    for (const engine::ScriptStoreValue& v : replayScript_.store) {
        if (v.isFloat)
            store_->SetFloat(v.key, v.floatValue);
        else
            store_->SetInt(v.key, v.intValue);
    }
    startEntries_ = store_->Entries();
    probes_ = std::make_unique<RunProbes>(options_, *store_, stdout);
    prefs_ = std::make_unique<StorePrefs>(*store_, probes_.get());
    engine::Prefs::Install(prefs_.get());
    engine::ReviewOutcome outcome =
        engine::ParseReviewOutcome(options_.review).value_or(engine::ReviewOutcome::Ok);
    services_ = engine::MakeLocalServices(*store_, outcome);
    engine::Services::Install(&services_);
    if (replayScript_.seed)
        seed_ = *replayScript_.seed;
    else if (options_.seed)
        seed_ = *options_.seed;
    else
        seed_ = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::Seed(seed_);
    // A bad input script is refused before the run, with its line numbers.
    engine::InputScript script;
    if (!options_.inputScript.empty()) {
        engine::InputScriptResult loaded = engine::LoadInputScript(options_.inputScript);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", loaded.Error().c_str());
            return 2;
        }
        script = std::move(loaded).Value();
    }
    world_ = std::make_unique<engine::World>();
    double timeScale = options_.timeScale;
    if (replayScript_.timeScale && !options_.timeScaleGiven) timeScale = *replayScript_.timeScale;
    if (options_.awayAt)
        awayPlan_.push_back({*options_.awayAt, options_.awayFor});
    else
        awayPlan_ = replayScript_.away;
    world_->GetTime().timeScale = static_cast<float>(timeScale);
    std::string sceneFile = options_.scene;
    if (sceneFile.empty() && !sceneBuilder_) {
        std::string park = FindAssetsDir() + "/scenes/park.json";
        if (fs::exists(park)) sceneFile = park;
    }
    if (!sceneFile.empty()) {
        if (int status = LoadSceneFile(sceneFile); status != 0) return status;
    } else {
        if (!sceneBuilder_)
            engine::Log::Warning(
                "no park scene found (set PARK_ASSETS to the assets folder); playing an empty park");
        BuildWorld();
    }
    AddDeveloperAids();
    engine::InputSystem& input = engine::InputSystem::Of(*world_);
    if (!options_.replay.empty()) input.UseSource<engine::ScriptedInput>(replayScript_);
    if (options_.autoplay) input.UseSource<AutoPlayer>();
    if (!options_.record.empty()) world_->GetOrAddSystem<engine::InputRecorder>();
    if (!options_.inputScript.empty()) {
        auto& scripted = engine::InputSystem::Of(*world_).UseSource<engine::ScriptedInput>(script);
        std::vector<std::string> problems = scripted.Validate(*world_);
        if (!problems.empty()) {
            for (const std::string& e : problems) std::fprintf(stderr, "%s\n", e.c_str());
            return 2;
        }
    }
    return 0;
}

std::string FindAssetsDir() {
    std::error_code ec;
    if (const char* env = std::getenv("PARK_ASSETS"); env && *env) return env;
    if (fs::exists("assets/scenes/park.json", ec)) return "assets";
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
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
        std::fprintf(stderr, "park: the scene cannot be played:\n%s", result.ProblemsText().c_str());
        return 2;
    }
    if (!w.FindObjectsOfType<engine::NavMeshSurface>().empty()) {
        if (engine::Status baked = engine::NavigationSystem::Of(w).BakeScene(w); !baked) {
            std::fprintf(stderr, "park: %s: the walkable ground cannot be built: %s\n", file.c_str(),
                         baked.Error().c_str());
            return 2;
        }
    }
    sceneFile_ = file;
    return 0;
}

void GameSession::AddDeveloperAids() {
    engine::World& w = *world_;
    if (options_.showFrameTime) w.CreateGameObject("Frame Time").AddComponent<FPSDisplay>();
    if (!options_.freeCamera) return;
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
    cam->AddComponent<FreeCameraFlight>();
}

void GameSession::BuildWorld() {
    engine::World& w = *world_;
    if (sceneBuilder_) {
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

int GameSession::RunHeadless(int64_t frames) {
    engine::World& w = *world_;
    const bool showProgress =
        !options_.quiet && frames >= 60 * 60 * 5;  // runs of five simulated minutes or more
    const int64_t step = std::max<int64_t>(1, frames / 20);
    bool tty = isatty(STDERR_FILENO);
    const bool reporting = !options_.report.empty();
    InstallClock(true);
    if (reporting) report_.Begin(w, seed_, frames);
    for (int64_t i = 0; i < frames && !w.QuitRequested(); ++i) {
        while (nextAway_ < awayPlan_.size() && w.GetTime().time >= awayPlan_[nextAway_].at)
            GoAway(awayPlan_[nextAway_++].seconds);
        const double before = reporting ? ThreadCpuSeconds() : 0.0;
        StepFrame(0.0f);
        ++framesRun_;
        if (reporting) report_.AfterFrame(w, ThreadCpuSeconds() - before);
        probes_->AfterFrame(framesRun_, w);
        if (showProgress && (i + 1) % step == 0) {
            std::fprintf(stderr, "%sprogress: %3d%%  %lld/%lld frames, %.0f s simulated%s", tty ? "\r" : "",
                         static_cast<int>((i + 1) * 100 / frames), static_cast<long long>(i + 1),
                         static_cast<long long>(frames), w.GetTime().time, tty ? "" : "\n");
        }
    }
    if (showProgress && tty) std::fputc('\n', stderr);
    return 0;
}

void GameSession::PrintSummary(double cpuSeconds) const {
    const engine::Time& t = world_->GetTime();
    std::printf("simulated: %.2f s in %lld frames\n", t.time, static_cast<long long>(framesRun_));
    std::printf("cpu: %.4f ms per frame\n",
                framesRun_ ? cpuSeconds * 1000.0 / static_cast<double>(framesRun_) : 0.0);
    if (!sceneFile_.empty()) std::printf("scene: %s\n", sceneFile_.c_str());
    std::printf("objects: %zu\n", world_->ObjectCount());
    GameManager* gm = world_->FindObjectOfType<GameManager>();
    std::printf("level: %d\n", gm ? gm->CurrentLevel() : 1);
    std::printf("balance: %.0f\n", Balance());
    int bought = 0, managed = 0;
    for (const RideManager* r : world_->FindObjectsOfType<RideManager>(true)) {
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
                    store_->FilePath().c_str());
    else
        std::printf("store: %s\n", store_->FilePath().c_str());
    std::printf("state hash: %s\n", StateHashText().c_str());
}

float GameSession::Balance() const {
    // As the game reads it (a hostile saved value reads as its default).
    if (const MoneyManager* money = world_->FindObjectOfType<MoneyManager>()) return money->currentMoney();
    return engine::Prefs::GetFloat(StoreKeys::kCurrentMoney, MoneyManager::kStartingMoney);
}

std::string GameSession::StateHashText() const {
    return StateHash::Hex(StateHash::Compute(*world_, store_->Entries()));
}

std::string GameSession::RecordingText() const {
    char buf[64];
    std::string out = "seed " + std::to_string(seed_) + "\n";
    out += "frames " + std::to_string(framesRun_) + "\n";
    std::snprintf(buf, sizeof buf, "timescale %.9g\n", static_cast<double>(world_->GetTime().timeScale));
    out += buf;
    out += "now " + std::to_string(clockBase_) + "\n";
    for (const engine::ScriptAway& a : awayDone_) {
        std::snprintf(buf, sizeof buf, "away %.17g %.17g\n", a.at, a.seconds);
        out += buf;
    }
    for (const engine::StoreEntry& e : startEntries_) {
        engine::ScriptStoreValue v;
        v.key = e.key;
        v.isFloat = e.type == engine::StoreValueType::Float;
        v.intValue = e.intValue;
        v.floatValue = e.floatValue;
        out += engine::FormatStoreLine(v) + "\n";
    }
    if (const auto* recorder = world_->GetSystem<engine::InputRecorder>()) out += recorder->Text();
    return out;
}

int GameSession::WriteRunFiles() {
    int status = 0;
    if (!options_.record.empty()) {
        if (engine::Status written = engine::WriteFileAtomically(options_.record, RecordingText());
            !written) {
            std::fprintf(stderr, "park: %s\n", written.Error().c_str());
            status = 1;
        }
    }
    if (!options_.report.empty()) {
        report_.Finish(*world_, *store_, StateHashText());
        if (engine::Status written = report_.Write(options_.report); !written) {
            std::fprintf(stderr, "park: %s\n", written.Error().c_str());
            status = 1;
        }
    }
    return status;
}

std::string GameSession::ReportJsonNow() {
    report_.Finish(*world_, *store_, StateHashText());
    return report_.Json();
}

std::string GameSession::StateJson() const {
    engine::World& w = *world_;
    engine::JsonWriter j;
    j.BeginObject();
    j.Key("simulatedSeconds").Number(w.GetTime().time);
    j.Key("frames").Int(framesRun_);
    GameManager* gm = w.FindObjectOfType<GameManager>();
    j.Key("level").Int(gm ? gm->CurrentLevel() : engine::Prefs::GetInt(StoreKeys::kCurrentLevel, 1));
    j.Key("balance").Number(Balance());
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
        j.EndObject();
    }
    j.EndArray();
    j.Key("managersHired").Int(engine::Prefs::GetInt(StoreKeys::kCurrentManagerIndex, 0));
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

int GameSession::WriteDumpState() const {
    if (options_.dumpState.empty()) return 0;
    if (engine::Status written = engine::WriteFileAtomically(options_.dumpState, StateJson()); !written) {
        std::fprintf(stderr, "park: %s\n", written.Error().c_str());
        return 1;
    }
    return 0;
}

int CheckSceneCommand(const std::string& file) {
    std::vector<engine::SceneProblem> problems = engine::CheckSceneFile(file, {});
    for (const engine::SceneProblem& p : problems) std::printf("%s\n", p.ToString().c_str());
    if (!problems.empty()) {
        std::printf("%s: %zu problem%s\n", file.c_str(), problems.size(), problems.size() == 1 ? "" : "s");
        return 2;
    }
    std::printf("%s: clean\n", file.c_str());
    return 0;
}
