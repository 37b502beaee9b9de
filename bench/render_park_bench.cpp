// The real park drawn on this machine's renderer: frame time (median and
// 99th percentile) at phone resolutions with the crowd and rides of a long
// run, draw calls per frame, and the time from nothing to the first frame
// on screen.
//
// The long run: every ride bought and managed and the second area open (as
// the saved game of a player far into the park), then five simulated
// minutes of play so the crowd has walked in and the rides cycle. The same
// run again with every celebration playing in view shows what the effects
// cost a frame and its draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/RecordingAudioBackend.h"
#include "bench_figures.h"
#include "core/StoredProperty.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/WallClock.h"
#include "engine/runtime/World.h"
#include "engine/services/Services.h"
#include "nav/NavigationSystem.h"
#include "player/PlayerMovements.h"
#include "render/FrameRenderer.h"
#include "render/SceneRenderer.h"
#include "render/TextLayoutCache.h"
#include "render_before_figures.h"
#include "render_setup.h"
#include "rides/RideManager.h"
#include "rides/UnLockNewPart.h"
#include "rounds.h"
#include "scenefile/SceneLoader.h"
#include "services/RecordingServices.h"
#include "ui/Celebration.h"
#include "visitors/UserManager.h"
#include "window/Window.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

std::string ParkFile() {
    const char* assets = std::getenv("PARK_ASSETS");
    return std::string(assets && *assets ? assets : PARK_SOURCE_DIR "/assets") + "/scenes/park.json";
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The tests' recorder, but taking the synthesised clips as a sound device
// does: start-up pays for the music as in play.
class SynthesisedRecorder final : public AudioBackend {
public:
    std::string_view Name() const override { return "recording, synthesised"; }
    AudioClipId LoadClip(const PcmClip& clip, std::string_view name) override {
        return calls.LoadClip(clip, name);
    }
    AudioVoiceId Play(AudioClipId clip, float volume, bool loop) override {
        return calls.Play(clip, volume, loop);
    }
    AudioVoiceId PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume) override {
        return calls.PlayOneShot(clip, volumeScale, sourceVolume);
    }
    void Stop(AudioVoiceId voice) override { calls.Stop(voice); }
    void SetVolume(AudioVoiceId voice, float volume) override { calls.SetVolume(voice, volume); }
    void SetMute(AudioVoiceId voice, bool mute) override { calls.SetMute(voice, mute); }
    bool IsPlaying(AudioVoiceId voice) const override { return calls.IsPlaying(voice); }
    void SetMasterMute(bool mute) override { calls.SetMasterMute(mute); }
    bool IsMasterMuted() const override { return calls.IsMasterMuted(); }

private:
    RecordingAudioBackend calls;
};

// Services, store and audio as a test installs them; the world on top.
struct ParkRun {
    std::unique_ptr<KeyValueStore> store = Prefs::MakeMemoryStore();
    RecordingServices services = MakeRecordingServices();
    SynthesisedRecorder audio;
    bench::RenderScreen screen;
    std::unique_ptr<World> world;

    ParkRun() {
        Prefs::Install(store.get());
        Services::Install(&services.services);
        Audio::Install(&audio);
    }
    ~ParkRun() {
        world.reset();
        screen.Close();
        Audio::Install(nullptr);
        Services::Install(nullptr);
        Prefs::Install(nullptr);
    }
    bool OpenScreen(int w, int h, std::string& error) { return screen.Open(w, h, error); }
    bool LoadPark(std::string& error) {
        world = std::make_unique<World>();
        SceneLoadResult r = LoadScene(*world, ParkFile());
        if (!r.Ok()) {
            error = r.ProblemsText();
            return false;
        }
        Status baked = NavigationSystem::Of(*world).BakeScene(*world);
        if (!baked) error = baked.Error();
        return baked.Ok();
    }
    // The saved game of a long run: every station bought and managed, the
    // second area open, the tutorial long done.
    bool SaveLongRun(std::string& error) {
        if (!LoadPark(error)) return false;
        for (RideManager* station : world->FindObjectsOfType<RideManager>(true)) {
            const std::string& name = station->GetGameObject().Name();
            Prefs::SetInt(StoreKeys::Compose(StoreKeys::kBuiltPrefix, name), 1);
            Prefs::SetInt(StoreKeys::Compose(StoreKeys::kHasManagerPrefix, name), 1);
        }
        for (UnLockNewPart* part : world->FindObjectsOfType<UnLockNewPart>(true))
            Prefs::SetInt(StoreKeys::Compose(StoreKeys::kBuiltPart2Prefix, part->GetGameObject().Name()), 1);
        Prefs::SetInt("CurrentLevel", 11);
        Prefs::SetFloat("CurrentMoney", 250000.0f);
        Prefs::SetInt(StoreKeys::kIsTutorial1, 1);  // long finished
        world.reset();
        return true;
    }
};

// Every celebration of the park at once, where the keeper stands (in view).
void CelebrateEverything(World& world) {
    Celebration* party = Celebration::Current();
    PlayerMovements* keeper = world.FindObjectOfType<PlayerMovements>();
    if (!party || !keeper) return;
    const Transform& at = keeper->GetTransform();
    party->RideBought(at);
    party->ManagerHired(at);
    party->AreaUnlocked(at);
    party->CashCollected(at);
    party->BonusWon();
    party->UpgradeBought(at);
}

void RenderLongRun(benchmark::State& state, int w, int h, bool celebrating = false) {
    ParkRun run;
    std::string error;
    if (!run.OpenScreen(w, h, error) || !run.SaveLongRun(error) || !run.LoadPark(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    World& world = *run.world;
    world.RunSeconds(5 * 60);  // headless: the crowd walks in, the rides cycle
    auto& scene = world.GetOrAddSystem<SceneRenderer>(*run.screen.window, *run.screen.renderer);
    for (int i = 0; i < 30; ++i) world.Step();  // meshes and glyphs made, buffers grown
    std::vector<double> frames;
    frames.reserve(4096);
    double drawCalls = 0, mostDrawCalls = 0, items = 0, glyphs = 0, texts = 0, textLayouts = 0;
    std::vector<ParticleSystem*> systems;
    world.FindObjectsOfType(systems);
    double particles = 0;
    int frame = 0;
    for (auto _ : state) {
        // Every 2.5 s, so that something is always in the air.
        if (celebrating && frame++ % 150 == 0) CelebrateEverything(world);
        const auto t0 = Clock::now();
        world.Step();
        run.screen.window->SwapBuffers();
        run.screen.renderer->Finish();
        frames.push_back(Milliseconds(Clock::now() - t0));
        drawCalls += scene.Stats().drawCalls;
        mostDrawCalls = std::max(mostDrawCalls, static_cast<double>(scene.Stats().drawCalls));
        items += scene.Stats().visibleItems;
        glyphs += scene.Stats().glyphs;
        texts += scene.Stats().texts;
        textLayouts += scene.Stats().textLayouts;
        for (const ParticleSystem* s : systems) particles += s->ParticleCount();
    }
    if (const char* shot = std::getenv("PARK_BENCH_SHOT"); shot && *shot) {
        world.Step();
        (void)run.screen.renderer->Screenshot(std::string(shot) + "_" + std::to_string(w) + ".png");
    }
    const double n = static_cast<double>(frames.size());
    state.counters["median_ms"] = bench::SpreadOf(frames).median;
    state.counters["p99_ms"] = bench::Quantile(frames, 0.99);
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["draw_calls_most"] = mostDrawCalls;
    state.counters["visible_items"] = items / n;
    state.counters["glyphs"] = glyphs / n;
    state.counters["texts"] = texts / n;
    state.counters["text_layouts"] = textLayouts / n;
    state.counters["particles"] = particles / n;
    if (celebrating) return;  // the figures below are of the park as it plays

    // The CPU's share outside the GL driver: reading the scene into the draw
    // list and preparing the frame's draws, on this thread's clock, in rounds
    // over frames of the run (the median round counts), against what the
    // renderer before did for the same run (render_before_figures.h).
    DrawList list;
    constexpr int kRounds = 40, kReadsPerRound = 10;
    std::vector<double> share;
    share.reserve(kRounds);
    for (int r = 0; r < kRounds; ++r) {
        world.Step();  // a new frame of the run to read
        const double c0 = bench::ThreadCpuNs();
        for (int i = 0; i < kReadsPerRound; ++i) {
            scene.Collect(world, list, w, h);
            run.screen.renderer->Prepare(list, w, h);
        }
        share.push_back((bench::ThreadCpuNs() - c0) / kReadsPerRound / 1e6);
    }
    state.counters["cpu_share_ms"] = bench::SpreadOf(share).median;
    // The prepared frame's GL calls on this thread's clock: our loop over
    // the prepared draws and whatever the driver does on the calling thread
    // (llvmpipe transforms vertices here), so an upper bound of our share.
    std::vector<double> submits;
    for (int r = 0; r < kRounds; ++r) {
        run.screen.renderer->Prepare(list, w, h);
        const double c0 = bench::ThreadCpuNs();
        run.screen.renderer->Submit(list);
        submits.push_back((bench::ThreadCpuNs() - c0) / 1e6);
        run.screen.renderer->Finish();
    }
    state.counters["submit_ms"] = bench::SpreadOf(submits).median;
    // Text layout alone over the same list (interface and panel texts): each
    // laid out anew, as every frame did before layouts were kept, and kept.
    FontAtlas& font = run.screen.renderer->Font();
    auto eachText = [&](auto&& layOut) {
        for (const std::vector<UiItem>* items : {&list.ui, &list.panelItems})
            for (const UiItem& item : *items)
                if (item.kind == UiKind::Text) layOut(item, list.TextOf(item.textOffset, item.textLength));
    };
    constexpr int kTextPasses = 200;
    std::vector<GlyphQuad> quads;
    auto l0 = Clock::now();
    for (int i = 0; i < kTextPasses; ++i)
        eachText([&](const UiItem& item, std::string_view text) {
            quads.clear();
            font.Layout(text, TextStyle::Of(item), item.x, item.y, item.width, item.height, quads);
            benchmark::DoNotOptimize(quads.data());
        });
    state.counters["text_layout_us"] = Milliseconds(Clock::now() - l0) * 1000.0 / kTextPasses;
    TextLayoutCache kept;
    auto k0 = Clock::now();
    for (int i = 0; i < kTextPasses; ++i) {
        kept.BeginFrame();
        eachText([&](const UiItem& item, std::string_view text) {
            benchmark::DoNotOptimize(
                kept.Get(font, text, TextStyle::Of(item), item.width, item.height).data());
        });
    }
    state.counters["text_kept_us"] = Milliseconds(Clock::now() - k0) * 1000.0 / kTextPasses;
    UserManager* users = world.FindObjectOfType<UserManager>();
    state.counters["visitors"] = users ? static_cast<double>(users->AllUsers().size()) : 0.0;
}

void BM_Render_RealPark_540x960(benchmark::State& state) {
    RenderLongRun(state, 540, 960);
}
void BM_Render_RealPark_1080x1920(benchmark::State& state) {
    RenderLongRun(state, 1080, 1920);
}
void BM_Render_RealPark_Celebrating_540x960(benchmark::State& state) {
    RenderLongRun(state, 540, 960, true);
}
BENCHMARK(BM_Render_RealPark_540x960)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);
BENCHMARK(BM_Render_RealPark_Celebrating_540x960)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(600);
BENCHMARK(BM_Render_RealPark_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

// A fixed number of drawn frames of the long run and nothing else: what
// tools/frame-instructions counts the instructions of (the same frames on
// every run, whatever else the machine is doing), each in a function of its
// own for the count to start and stop at.
[[gnu::noinline]] void DrawnFrame(World& world, Window& window) {
    world.Step();
    window.SwapBuffers();
}
void BM_Render_RealPark_Frames(benchmark::State& state) {
    // The same park on every run: seeded, on a calendar clock of its own.
    Random::Seed(1);
    WallClock::Install([] { return int64_t{1'700'000'000}; });
    ParkRun run;
    std::string error;
    if (!run.OpenScreen(540, 960, error) || !run.SaveLongRun(error) || !run.LoadPark(error)) {
        WallClock::Install({});
        state.SkipWithError(error.c_str());
        return;
    }
    World& world = *run.world;
    world.RunSeconds(5 * 60);
    auto& scene = world.GetOrAddSystem<SceneRenderer>(*run.screen.window, *run.screen.renderer);
    for (int i = 0; i < 30; ++i) world.Step();  // meshes and glyphs made, buffers grown
    double items = 0, glyphs = 0;
    for (auto _ : state) {
        DrawnFrame(world, *run.screen.window);
        items += scene.Stats().visibleItems;
        glyphs += scene.Stats().glyphs;
    }
    // What was drawn, for telling two runs' frames are the same ones.
    state.counters["visible_items"] = items;
    state.counters["glyphs"] = glyphs;
    WallClock::Install({});
}
BENCHMARK(BM_Render_RealPark_Frames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

// Frame pacing of the long run: how much longer the slow frames take than
// the usual one. The machine is shared, so a frame's time is taken apart:
// the simulation step and the scene read on this thread's CPU clock, then
// the frame's draw list drawn and shown (preparation, GL calls, the software
// rasteriser) five times over, of which the fastest counts. A stretch when
// other programs hold the machine (the rasteriser's threads wait for a
// core) then slows some of the five draws, not the frame. The figure is the
// median of three such runs of 600 frames, one after the other in the same
// park: one run's 99th percentile is its sixth slowest frame, and alone it
// moved by more than a tenth between runs on a busy machine.
void BM_Render_RealPark_Pacing(benchmark::State& state) {
    constexpr int kW = 540, kH = 960, kFrames = 600, kDraws = 5, kRuns = 3;
    ParkRun run;
    std::string error;
    if (!run.OpenScreen(kW, kH, error) || !run.SaveLongRun(error) || !run.LoadPark(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    World& world = *run.world;
    world.RunSeconds(5 * 60);
    SceneRenderer scene(*run.screen.window, *run.screen.renderer);  // reads the scene; the bench draws
    // The game reads every frame into one list it keeps; each frame's list
    // is copied out after the timing for the draws. (Reading into 600 fresh
    // lists timed their first growth and cold memory, not the frame.)
    DrawList list;
    std::vector<DrawList> lists(kFrames);
    std::vector<double> stepMs(kFrames), drawMs(kFrames), frames(kFrames);
    std::vector<double> pacing, medians, p99s, stepMedians, stepP99s, drawMedians, drawP99s;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {  // meshes and glyphs made, buffers grown
            world.Step();
            scene.Collect(world, list, kW, kH);
            run.screen.renderer->Render(list, kW, kH);
        }
        for (int r = 0; r < kRuns; ++r) {
            for (int f = 0; f < kFrames; ++f) {
                const double c0 = bench::ThreadCpuNs();
                world.Step();
                scene.Collect(world, list, kW, kH);
                stepMs[static_cast<size_t>(f)] = (bench::ThreadCpuNs() - c0) / 1e6;
                lists[static_cast<size_t>(f)] = list;
            }
            std::fill(drawMs.begin(), drawMs.end(), 1e30);
            for (int d = 0; d < kDraws; ++d)
                for (int f = 0; f < kFrames; ++f) {
                    const auto t0 = Clock::now();
                    run.screen.renderer->Render(lists[static_cast<size_t>(f)], kW, kH);
                    run.screen.window->SwapBuffers();
                    run.screen.renderer->Finish();
                    double& best = drawMs[static_cast<size_t>(f)];
                    best = std::min(best, Milliseconds(Clock::now() - t0));
                }
            for (size_t f = 0; f < frames.size(); ++f) frames[f] = stepMs[f] + drawMs[f];
            const double median = bench::SpreadOf(frames).median, p99 = bench::Quantile(frames, 0.99);
            pacing.push_back(median > 0 ? p99 / median : 0.0);
            medians.push_back(median);
            p99s.push_back(p99);
            stepMedians.push_back(bench::SpreadOf(stepMs).median);
            stepP99s.push_back(bench::Quantile(stepMs, 0.99));
            drawMedians.push_back(bench::SpreadOf(drawMs).median);
            drawP99s.push_back(bench::Quantile(drawMs, 0.99));
        }
    }
    state.counters["pacing"] = bench::SpreadOf(pacing).median;
    state.counters["pacing_low"] = *std::min_element(pacing.begin(), pacing.end());
    state.counters["pacing_high"] = *std::max_element(pacing.begin(), pacing.end());
    state.counters["median_ms"] = bench::SpreadOf(medians).median;
    state.counters["p99_ms"] = bench::SpreadOf(p99s).median;
    state.counters["step_median_ms"] = bench::SpreadOf(stepMedians).median;
    state.counters["step_p99_ms"] = bench::SpreadOf(stepP99s).median;
    state.counters["draw_median_ms"] = bench::SpreadOf(drawMedians).median;
    state.counters["draw_p99_ms"] = bench::SpreadOf(drawP99s).median;
}
BENCHMARK(BM_Render_RealPark_Pacing)->Unit(benchmark::kMillisecond)->Iterations(1);

// From nothing to the park's first frame on screen: the window and its
// context, shaders and atlases, the scene file, the walkable ground, and
// the first frame drawn and shown.
void BM_Render_RealPark_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        ParkRun run;
        std::string error;
        if (!run.OpenScreen(540, 960, error) || !run.LoadPark(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        run.world->GetOrAddSystem<SceneRenderer>(*run.screen.window, *run.screen.renderer);
        run.world->Step();
        run.screen.renderer->Finish();
    }
}
BENCHMARK(BM_Render_RealPark_StartupToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

BENCH_RECORDED("render",
               "real park CPU per drawn frame outside the GL driver (scene read and draw preparation)",
               "BM_Render_RealPark_540x960/iterations:600/real_time", "cpu_share_ms", "the renderer before",
               "ms", bench::recorded::kRendererBeforeCpuMs);
BENCH_RECORDED("render", "real park draw calls per frame",
               "BM_Render_RealPark_540x960/iterations:600/real_time", "draw_calls", "the renderer before",
               "calls", bench::recorded::kRendererBeforeDrawCalls);
BENCH_FIGURE("render", "real park draw calls in the frame that drew the most",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "calls", 1.0,
             "draw_calls_most");
BENCH_FIGURE("render", "real park draw calls per frame, every celebration playing (in view, every 2.5 s)",
             "BM_Render_RealPark_Celebrating_540x960/iterations:600/real_time", nullptr, nullptr, "calls",
             1.0, "draw_calls");
BENCH_FIGURE("render", "real park draw calls in the celebrating frame that drew the most",
             "BM_Render_RealPark_Celebrating_540x960/iterations:600/real_time", nullptr, nullptr, "calls",
             1.0, "draw_calls_most");
BENCH_FIGURE("render", "real park particles in the air per celebrating frame",
             "BM_Render_RealPark_Celebrating_540x960/iterations:600/real_time", nullptr, nullptr, "particles",
             1.0, "particles");
BENCH_FIGURE("render", "real park at 540x960, every celebration playing: frame",
             "BM_Render_RealPark_Celebrating_540x960/iterations:600/real_time",
             "BM_Render_RealPark_540x960/iterations:600/real_time", "without", "ms");
BENCH_FIGURE("render", "real park at 540x960, every celebration playing: median frame",
             "BM_Render_RealPark_Celebrating_540x960/iterations:600/real_time", nullptr, nullptr, "ms", 1.0,
             "median_ms");
BENCH_FIGURE("render", "real park at 540x960, every celebration playing: 99th percentile frame",
             "BM_Render_RealPark_Celebrating_540x960/iterations:600/real_time", nullptr, nullptr, "ms", 1.0,
             "p99_ms");
BENCH_FIGURE("render", "real park GL calls of a prepared frame on the calling thread (ours and the driver's)",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "ms", 1.0, "submit_ms");
BENCH_FIGURE(
    "render",
    "real park frame pacing at 540x960: 99th percentile frame over the median (median of three runs)",
    "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "x", 1.0, "pacing");
BENCH_FIGURE("render", "real park frame pacing, the lowest of the three runs",
             "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "x", 1.0, "pacing_low");
BENCH_FIGURE("render", "real park frame pacing, the highest of the three runs",
             "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "x", 1.0, "pacing_high");
BENCH_FIGURE("render", "real park pacing run, median frame (step and read, plus the fastest of five draws)",
             "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "ms", 1.0, "median_ms");
BENCH_FIGURE("render", "real park pacing run, 99th percentile frame",
             "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "ms", 1.0, "p99_ms");
BENCH_FIGURE("render", "real park pacing run, step and read: median",
             "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "ms", 1.0, "step_median_ms");
BENCH_FIGURE("render", "real park pacing run, step and read: 99th percentile",
             "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "ms", 1.0, "step_p99_ms");
BENCH_FIGURE("render", "real park pacing run, fastest of five draws: median",
             "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "ms", 1.0, "draw_median_ms");
BENCH_FIGURE("render", "real park pacing run, fastest of five draws: 99th percentile",
             "BM_Render_RealPark_Pacing/iterations:1", nullptr, nullptr, "ms", 1.0, "draw_p99_ms");
BENCH_FIGURE("render", "real park at 540x960, median frame (long run)",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "ms", 1.0, "median_ms");
BENCH_FIGURE("render", "real park at 540x960, 99th percentile frame",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "ms", 1.0, "p99_ms");
BENCH_FIGURE("render", "real park at 1080x1920, median frame",
             "BM_Render_RealPark_1080x1920/iterations:300/real_time", nullptr, nullptr, "ms", 1.0,
             "median_ms");
BENCH_FIGURE("render", "real park at 1080x1920, 99th percentile frame",
             "BM_Render_RealPark_1080x1920/iterations:300/real_time", nullptr, nullptr, "ms", 1.0, "p99_ms");
BENCH_FIGURE("render", "real park visitors in the long run",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "visitors", 1.0,
             "visitors");
BENCH_FIGURE("render", "real park texts drawn per frame",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "texts", 1.0, "texts");
BENCH_FIGURE("render", "real park texts laid out anew per frame",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "texts", 1.0,
             "text_layouts");
BENCH_FIGURE("render", "real park text layout alone, laid out anew (CPU per frame)",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "us", 1.0,
             "text_layout_us");
BENCH_FIGURE("render", "real park text layout alone, layouts kept (CPU per frame)",
             "BM_Render_RealPark_540x960/iterations:600/real_time", nullptr, nullptr, "us", 1.0,
             "text_kept_us");
BENCH_FIGURE("render", "real park start-up to the first drawn frame",
             "BM_Render_RealPark_StartupToFirstFrame/iterations:5/real_time", nullptr, nullptr, "ms");
