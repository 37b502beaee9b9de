#include "app/GameSession.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/PoolManager.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"

namespace fs = std::filesystem;

GameSession::GameSession(const CommandLine& options) : options_(options) {}

GameSession::~GameSession() {
    if (world_) world_->Quit();
    world_.reset();
    engine::Prefs::Install(nullptr);
    engine::Log::SetFile("");
}

bool GameSession::CanOpenWindow() const {
    // The window comes with the renderer; until then every run is headless.
    return false;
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
    if (options_.seed)
        engine::Random::Seed(*options_.seed);
    else
        engine::Random::Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    world_ = std::make_unique<engine::World>();
    world_->GetTime().timeScale = static_cast<float>(options_.timeScale);
    BuildWorld();
    return 0;
}

void GameSession::BuildWorld() {
    engine::World& w = *world_;
    w.BeginConstruction();
    auto& managers = w.CreateGameObject("Managers");
    managers.AddComponent<PoolManager>();
    w.EndConstruction();
}

int GameSession::RunHeadless(int64_t frames) {
    engine::World& w = *world_;
    const bool showProgress = !options_.quiet && frames >= 60 * 60 * 5;  // runs of five simulated minutes or more
    const int64_t step = std::max<int64_t>(1, frames / 20);
    bool tty = isatty(STDERR_FILENO);
    for (int64_t i = 0; i < frames && !w.QuitRequested(); ++i) {
        w.Step();
        ++framesRun_;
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
    std::printf("cpu: %.3f ms per frame\n", framesRun_ ? cpuSeconds * 1000.0 / static_cast<double>(framesRun_) : 0.0);
    std::printf("objects: %zu\n", world_->ObjectCount());
    std::printf("store: %s\n", dataDir_.empty() ? "memory only" : dataDir_.c_str());
}

std::string GameSession::StateJson() const {
    engine::JsonWriter j;
    j.BeginObject();
    j.Key("simulatedSeconds").Number(world_->GetTime().time);
    j.Key("frames").Int(framesRun_);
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
