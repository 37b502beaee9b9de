// The game in a browser page: main() runs the same session as the desktop
// program with the page's arguments, draws on the page's canvas, and hands
// the frame loop to the browser's animation frame. Frames measure real time
// (capped at 0.1 s, as in a window); the world keeps its fixed physics step.
//
// While the page is hidden (another tab, the phone's home screen) the game
// stands still and is silent, as on a phone, and is in the background for
// the game's components (the managed rides' earnings while away count from
// then); back in view it goes on from where it stood.
//
// Saved progress lives in the browser's IndexedDB: the page writes the
// files it holds into /save before main(). The store writes its file there
// as on a desktop; after each frame whose saves the store reported durable,
// the page copies what changed to IndexedDB (parkStore.sync), a save counts
// as kept once that copy has completed, and what the page meets on the way
// (storage full, blocked, unreadable, cleared) comes back to the game's
// line about the saved game (park_page_save_state).
//
// A page opened to reproduce a run (hash-every=N or record=1 in its query)
// plays 1/60 s frames on the simulated clock, as the headless program does:
// its "hash FRAME HEX" lines are the desktop's for the same seed, and the
// recording it exports (park_recording_text, the --record file) replays on
// the desktop to the same final state hash.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "audio/AudioDevice.h"
#include "backends/web/WebPage.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "input/InputSystem.h"
#include "render/SceneRenderer.h"
#include "services/LocalServices.h"
#include "window/ControllerHaptics.h"
#include "window/WindowInputSource.h"

namespace {

// The page has one game.
struct Browser {
    GameSession* session = nullptr;
    double lastMs = 0.0;
    bool paused = false;
    bool drewFirstFrame = false;
    bool fixedFrames = false;  // 1/60 s frames on the simulated clock
    // When a script or the autoplay player plays, the page's events are
    // still read (and dropped) so that they do not pile up.
    bool windowFeedsInput = false;
    engine::InputSnapshot unusedEvents;
    uint64_t savesSynced = 0;
    std::string stateJson;  // the last answer of park_state_json
    std::string reportJson;
    std::string recordingText;
};
Browser browser;

void FrameCallback(void*) {
    browser.session->BrowserFrame();
}

void VisibilityChanged(bool hidden) {
    if (browser.session) browser.session->BrowserVisibility(hidden);
}

void SaveStateChanged(int state) {
    if (browser.session && state >= 0 && state <= SaveNotice::kLastPageState)
        browser.session->BrowserSaveState(static_cast<SaveNotice::PageState>(state));
}

// The start's steps, each in a task of its own: Setup's, then the
// browser's.
int startStep = 0;
void NextStartStep(void* arg) {
    auto* session = static_cast<GameSession*>(arg);
    const int step = startStep++;
    const int status = step < GameSession::kSetupSteps
                           ? session->SetupStep(step)
                           : session->StartInBrowser(step - GameSession::kSetupSteps);
    if (status == 0 && startStep < GameSession::kSetupSteps + GameSession::kBrowserStartSteps)
        engine::WebPage::Later(NextStartStep, session);
}

}  // namespace

int GameSession::StartInBrowser(int step) {
    // The page's canvas and its WebGL context first; the renderer's
    // shaders and buffers, the sound and the frame loop in the next task.
    if (step == 0) {
        if (const engine::Status opened = OpenWindow(false); !opened.Ok()) {
            std::fprintf(stderr, "park: cannot draw in this page: %s\n", opened.Error().c_str());
            return 1;
        }
        return 0;
    }
    if (const engine::Status created = CreateRenderer(); !created.Ok()) {
        std::fprintf(stderr, "park: cannot draw in this page: %s\n", created.Error().c_str());
        return 1;
    }
    browser.fixedFrames = options_.hashEvery > 0 || !options_.record.empty();
    InstallClock(browser.fixedFrames);
    // Its recording replays on 1/60 s frames, as it was played.
    if (browser.fixedFrames) windowed_ = false;
    engine::World& w = *world_;
    audio_ = engine::OpenAudioDeviceOrSilence(std::cerr);
    engine::Audio::Install(audio_.get());
    browser.windowFeedsInput = options_.inputScript.empty() && !options_.autoplay;
    if (browser.windowFeedsInput) engine::InputSystem::Of(w).UseSource<engine::WindowInputSource>(*window_);
    w.GetOrAddSystem<engine::SceneRenderer>(*window_, *renderer_);
    // Haptics: the phone's vibration motor, where the browser has one.
    if (auto* haptics = dynamic_cast<engine::LocalHaptics*>(services_.haptics.get()))
        haptics->SetRumbleHandler(engine::ControllerRumbleHandler(*window_));
    report_.Begin(w, seed_);
    browser.session = this;
    browser.savesSynced = store_->SaveCount();
    browser.lastMs = engine::WebPage::NowMs();
    engine::WebPage::WatchVisibility(VisibilityChanged);
    engine::WebPage::WatchSaveState(SaveStateChanged);
    engine::WebPage::StartFrameLoop(FrameCallback, nullptr);
    return 0;
}

void GameSession::BrowserVisibility(bool hidden) {
    if (hidden == browser.paused) return;
    browser.paused = hidden;
    engine::Audio::Backend().SetMasterMute(hidden);
    SetBackground(hidden);
    if (hidden)
        engine::WebPage::SyncSaves(static_cast<double>(store_->SaveCount()));
    else
        browser.lastMs = engine::WebPage::NowMs();  // the hidden time does not count
}

void GameSession::BrowserFrame() {
    // Some browsers still run a hidden page's frames, slowly: the game stands.
    BrowserVisibility(engine::WebPage::Hidden());
    if (browser.paused) return;
    if (!browser.windowFeedsInput) window_->Poll(browser.unusedEvents, nullptr);
    const double now = engine::WebPage::NowMs();
    // Real frame time, capped so a stall does not jump the game ahead.
    float dt = static_cast<float>((now - browser.lastMs) / 1000.0);
    dt = dt > 0.1f ? 0.1f : dt;
    browser.lastMs = now;
    if (browser.fixedFrames)
        StepFrame(0.0f);  // the headless program's 1/60 s
    else
        StepFrame(dt > 0.0f ? dt : 1.0f / 60.0f);
    ++framesRun_;
    report_.AfterFrame(*world_, (engine::WebPage::NowMs() - now) / 1000.0);
    probes_->AfterFrame(framesRun_, *world_);
    WatchRecordingSize();
    if (store_->SaveCount() != browser.savesSynced) {
        browser.savesSynced = store_->SaveCount();
        engine::WebPage::SyncSaves(static_cast<double>(browser.savesSynced));
    }
    if (!browser.drewFirstFrame) {
        browser.drewFirstFrame = true;
        engine::WebPage::FirstFrameDrawn();
    }
    if (world_->QuitRequested()) engine::WebPage::StopFrameLoop();
}

// What the page (and its browser test) may ask the running game.
extern "C" {

// The state dump of --dump-state, as JSON text.
[[gnu::used]] const char* park_state_json() {
    if (!browser.session) return "null";
    browser.stateJson = browser.session->StateJson();
    return browser.stateJson.c_str();
}

// The --report summary of the frames so far, as JSON text.
[[gnu::used]] const char* park_report_json() {
    if (!browser.session) return "null";
    browser.reportJson = browser.session->ReportJsonNow();
    return browser.reportJson.c_str();
}

// Where the named object stands (a name or a path, as World::Find takes
// it), as "[x, y, z]" in world units; "null" when there is none.
[[gnu::used]] const char* park_object_position(const char* nameOrPath) {
    if (!browser.session) return "null";
    const engine::GameObject* go = browser.session->GetWorld().Find(nameOrPath);
    if (!go) return "null";
    const engine::Vector3 p = go->GetTransform().Position();
    static char text[96];
    std::snprintf(text, sizeof text, "[%.4f, %.4f, %.4f]", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return text;
}

// The recording of the run so far, in the --record file's format (the
// page's "export recording"); empty when the page was not opened to record.
[[gnu::used]] const char* park_recording_text() {
    if (!browser.session) return "";
    browser.recordingText = browser.session->RecordingNow();
    return browser.recordingText.c_str();
}

// Durable saves made to the store, over all sessions of this browser.
[[gnu::used]] double park_saves_made() {
    return browser.session ? static_cast<double>(browser.session->SaveCount()) : 0.0;
}
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::Result<CommandLine> parsed = ParseCommandLine(args);
    if (!parsed) {
        std::fprintf(stderr, "park: %s\n", parsed.Error().c_str());
        return 2;
    }
    // The session lives as long as the page. Its start comes in tasks of
    // the page (the saved game, the scene, its walkable ground, the
    // input, the canvas's context, then the renderer, the sound and the
    // frame loop), so none holds the page long; a step that fails stops
    // the start, having said why.
    auto* session = new GameSession(*parsed);
    engine::WebPage::Later(NextStartStep, session);
    return 0;
}
