#include "app/GameSession.h"

#include "app/StorePrefs.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "platform/services/Services.h"
#include "ui/ZentGameEvents.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowInputSource.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;


GameSession::GameSession(const CommandLine& options) : options_(options) {}

GameSession::~GameSession() {
    if (world_) world_->Quit();
    world_.reset();
    // The last events (and anything the teardown wrote) go out now rather
    // than in the store's destructor, so the save can be reported.
    if (store_ && probes_) probes_->AfterSave(store_->Save());
    engine::Services::Install(nullptr);
    engine::Prefs::Install(nullptr);
    engine::Log::SetFile("");
}

bool GameSession::CanOpenWindow() const {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return false;
}

namespace {
}  // namespace

std::string GameSession::OpenDisplay(bool hidden) {
    engine::RenderStatus status;
    engine::WindowConfig config;
    config.hidden = hidden;
    window_ = engine::Window::Open(config, status);
    if (!window_) return status.error.empty() ? "no window" : status.error;
    renderer_ = engine::FrameRenderer::Create({}, status);
    if (!renderer_) {
        window_.reset();
        return status.error.empty() ? "no renderer" : status.error;
    }
    return "";
}

int GameSession::RunWindowed(int64_t frameLimit) {
    std::string error = OpenDisplay(false);
    if (!error.empty()) {
        std::fprintf(stderr, "park: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    engine::World& w = *world_;
    audio_ = engine::OpenAudioDeviceOrSilence(std::cerr);
    engine::Audio::Install(audio_.get());
    engine::WindowInputSource* windowInput = nullptr;
    if (options_.inputScript.empty())
        windowInput = &engine::InputSystem::Of(w).UseSource<engine::WindowInputSource>(*window_);
    auto& scene = w.GetOrAddSystem<engine::SceneRenderer>(*window_, *renderer_);
    (void)scene;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool paused = false;
    for (int64_t i = 0; (frameLimit < 0 || i < frameLimit) && !w.QuitRequested(); ++i) {
        if (windowInput && windowInput->Snapshot().focusLost) paused = true;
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
        engine::Audio::Backend().SetMasterMute(false);
        // Hold the target frame rate the game asked for (vsync may already do it).
        int target = w.Settings().targetFrameRate;
        if (target > 0) {
            auto due = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
        auto now = Clock::now();
        // Real frame time, capped so a stall does not jump the game ahead.
        float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
        last = now;
        StepFrame(dt > 0.0f ? dt : 1.0f / 60.0f);
        ++framesRun_;
    }
    engine::Audio::Install(nullptr);
    return 0;
}

int GameSession::RunScreenshot() {
    if (!CanOpenWindow()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error = OpenDisplay(true);
    if (!error.empty()) {
        std::fprintf(stderr, "park: cannot draw the screenshot: %s\n", error.c_str());
        return 1;
    }
    engine::World& w = *world_;
    auto& scene = w.GetOrAddSystem<engine::SceneRenderer>(*window_, *renderer_);
    scene.SetPresent(false);
    scene.RequestScreenshot(options_.screenshot, options_.screenshotAt.value_or(0.0));
    const int64_t limit = static_cast<int64_t>(options_.screenshotAt.value_or(0.0) * 60.0) + 120;
    for (int64_t i = 0; i < limit && scene.ScreenshotPending() && !w.QuitRequested(); ++i) {
        StepFrame(0.0f);
        ++framesRun_;
    }
    int status = 0;
    if (scene.ScreenshotPending() || !scene.LastScreenshot().error.empty()) {
        std::fprintf(stderr, "park: screenshot %s not written: %s\n", options_.screenshot.c_str(),
                     scene.LastScreenshot().error.empty() ? "no frame was drawn" : scene.LastScreenshot().error.c_str());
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

void GameSession::SetupDataDirectory() {
    if (options_.memoryStore) return;
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    if (ec || !fs::is_directory(dataDir_)) {
        engine::Log::Warning("data directory " + dataDir_ + " cannot be used (" +
                             (ec ? ec.message() : std::string("not a directory")) +
                             "); playing on with progress kept in memory");
        dataDir_.clear();
        return;
    }
    engine::Log::SetFile((fs::path(dataDir_) / "park.log").string());
}

int GameSession::Setup() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    SetupDataDirectory();
    store_ = engine::SettingsStore::Open(dataDir_);
    probes_ = std::make_unique<RunProbes>(options_, *store_, stdout);
    prefs_ = std::make_unique<StorePrefs>(*store_, probes_.get());
    engine::Prefs::Install(prefs_.get());
    engine::ReviewOutcome outcome = engine::ParseReviewOutcome(options_.review).value_or(engine::ReviewOutcome::Ok);
    services_ = engine::MakeLocalServices(*store_, outcome);
    engine::Services::Install(&services_);
    if (options_.seed)
        engine::Random::Seed(*options_.seed);
    else
        engine::Random::Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // A bad input script is refused before the run, with its line numbers.
    engine::InputScriptResult script;
    if (!options_.inputScript.empty()) {
        script = engine::LoadInputScript(options_.inputScript);
        if (!script.Ok()) {
            for (const std::string& e : script.errors) std::fprintf(stderr, "%s\n", e.c_str());
            return 2;
        }
    }
    world_ = std::make_unique<engine::World>();
    world_->GetTime().timeScale = static_cast<float>(options_.timeScale);
    BuildWorld();
    if (!options_.inputScript.empty()) {
        auto& scripted = engine::InputSystem::Of(*world_).UseSource<engine::ScriptedInput>(script.script);
        std::vector<std::string> problems = scripted.Validate(*world_);
        if (!problems.empty()) {
            for (const std::string& e : problems) std::fprintf(stderr, "%s\n", e.c_str());
            return 2;
        }
    }
    return 0;
}

void GameSession::BuildWorld() {
    engine::World& w = *world_;
    w.BeginConstruction();
    auto& managers = w.CreateGameObject("Managers");
    managers.AddComponent<GameManager>();
    managers.AddComponent<ZentGameEvents>();
    managers.AddComponent<PoolManager>();
    w.EndConstruction();
}

int GameSession::RunHeadless(int64_t frames) {
    engine::World& w = *world_;
    const bool showProgress = !options_.quiet && frames >= 60 * 60 * 5;  // runs of five simulated minutes or more
    const int64_t step = std::max<int64_t>(1, frames / 20);
    bool tty = isatty(STDERR_FILENO);
    for (int64_t i = 0; i < frames && !w.QuitRequested(); ++i) {
        StepFrame(0.0f);
        ++framesRun_;
        probes_->AfterFrame(framesRun_, w);
        if (showProgress && (i + 1) % step == 0) {
            std::fprintf(stderr, "%sprogress: %3d%%  %lld/%lld frames, %.0f s simulated%s",
                         tty ? "\r" : "", static_cast<int>((i + 1) * 100 / frames), static_cast<long long>(i + 1),
                         static_cast<long long>(frames), w.GetTime().time, tty ? "" : "\n");
        }
    }
    if (showProgress && tty) std::fputc('\n', stderr);
    return 0;
}

void GameSession::PrintSummary(double cpuSeconds) const {
    const engine::Time& t = world_->GetTime();
    std::printf("simulated: %.2f s in %lld frames\n", t.time, static_cast<long long>(framesRun_));
    std::printf("cpu: %.4f ms per frame\n", framesRun_ ? cpuSeconds * 1000.0 / static_cast<double>(framesRun_) : 0.0);
    std::printf("objects: %zu\n", world_->ObjectCount());
    GameManager* gm = world_->FindObjectOfType<GameManager>();
    std::printf("level: %d\n", gm ? gm->CurrentLevel() : 1);
    std::printf("events sent: %zu\n", store_->Events().size());
    std::printf("store: %s\n", store_->IsPersistent() ? store_->FilePath().c_str() : "memory only");
}

std::string GameSession::StateJson() const {
    engine::JsonWriter j;
    j.BeginObject();
    j.Key("simulatedSeconds").Number(world_->GetTime().time);
    j.Key("frames").Int(framesRun_);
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
    std::string err = engine::WriteFileAtomically(options_.dumpState, StateJson());
    if (!err.empty()) {
        std::fprintf(stderr, "park: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

int CheckSceneCommand(const std::string& file) {
    std::fprintf(stderr, "park: %s: scene files cannot be checked yet\n", file.c_str());
    return 2;
}
