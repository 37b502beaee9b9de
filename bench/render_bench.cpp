// Frame time of the renderer on a park-like frame (a few hundred props and
// 200 visitor figures, two meshes each) at phone resolutions, and the time
// from nothing to the first frame on screen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_figures.h"
#include "render_setup.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "render/FrameRenderer.h"
#include "render/SampleFrame.h"
#include "render/SceneRenderer.h"
#include "render/TextLayoutCache.h"
#include "window/Window.h"

namespace {

using namespace engine;

// The benchmarks' screen; a failure to open it skips the benchmark.
struct Screen : bench::RenderScreen {
    // Hides the base class's Open, turning its error text into a skipped benchmark. On false the
    // caller must return at once, before it uses the renderer or window.
    bool Open(int w, int h, benchmark::State& state) {
        std::string error;
        if (RenderScreen::Open(w, h, error)) return true;
        state.SkipWithError(error.c_str());
        return false;
    }
};

void RenderPark(benchmark::State& state, int w, int h) {
    Screen screen;
    if (!screen.Open(w, h, state)) return;
    // Declared outside the loop, so every frame is built into the same list and storage it has
    // already grown can be reused.
    DrawList list;
    float phase = 0;
    for (auto _ : state) {
        BuildSampleFrame(*screen.renderer, list, 200, w, phase);
        screen.renderer->Render(list, w, h);
        screen.window->SwapBuffers();
        // Finish sits inside the timed loop so that the time includes completing the frame's GL
        // work, not just queuing it.
        screen.renderer->Finish();
        // Moves the sample frame on by one step each iteration, so successive frames are not built
        // from identical input.
        phase += 1.0f;
    }
    // Read once after the loop; the counters taken from it are neither summed nor averaged over
    // the iterations here.
    const FrameStats& s = screen.renderer->Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["items"] = s.items;
    state.counters["visible"] = s.visibleItems;
    state.counters["ui_quads"] = s.uiQuads;
    // kIsRate divides the iteration count by the elapsed time, which is wall time under
    // UseRealTime: 120 frames in 2 s report as 60.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Render_Park_540x960(benchmark::State& state) {
    RenderPark(state, 540, 960);
}
void BM_Render_Park_1080x1920(benchmark::State& state) {
    RenderPark(state, 1080, 1920);
}
// UseRealTime measures wall time, so waiting and work on other threads count too. It also appends
// "/real_time" to the reported name, which the figures at the end of the file must spell out.
BENCHMARK(BM_Render_Park_540x960)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render_Park_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building the frame's draw list alone (what the engine spends on the CPU).
void BM_Render_BuildDrawList(benchmark::State& state) {
    // A screen is needed even though nothing is drawn, because BuildSampleFrame takes the
    // renderer.
    Screen screen;
    if (!screen.Open(540, 960, state)) return;
    DrawList list;
    for (auto _ : state) {
        BuildSampleFrame(*screen.renderer, list, 200);
        benchmark::DoNotOptimize(list.items.data());
    }
}
BENCHMARK(BM_Render_BuildDrawList)->Unit(benchmark::kMicrosecond);

// Window, context, shaders, sprites and font atlas, then the first frame.
void BM_Render_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        // Constructed inside the loop, so each iteration pays for opening the screen from nothing,
        // and for tearing it down at the end of the body.
        Screen screen;
        if (!screen.Open(540, 960, state)) return;
        DrawList list;
        BuildSampleFrame(*screen.renderer, list, 200);
        screen.renderer->Render(list, 540, 960);
        screen.window->SwapBuffers();
        screen.renderer->Finish();
    }
}
// The count is fixed at five and becomes part of the reported name ("/iterations:5/real_time").
// Changing it here means changing the start-up figure's name as well.
BENCHMARK(BM_Render_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The sample frame's interface texts as a frame asks for them: kept from the
// frame before, against laid out anew each time (what every frame did before
// layouts were kept).
void BM_Render_TextsKept(benchmark::State& state) {
    Screen screen;
    if (!screen.Open(540, 960, state)) return;
    DrawList list;
    // Built once before timing and with zero figures, since only the interface items in list.ui
    // are read below.
    BuildSampleFrame(*screen.renderer, list, 0);
    // Lives across iterations: the first pass fills it and later passes ask for the same texts
    // again. Moving it into the loop would measure the uncached case.
    TextLayoutCache cache;
    size_t glyphs = 0;
    for (auto _ : state) {
        cache.BeginFrame();
        for (const UiItem& item : list.ui) {
            if (item.kind != UiKind::Text) continue;
            // Get receives the item's size but not its x and y, unlike Layout in the benchmark
            // below, so position plays no part in the lookup.
            auto quads = cache.Get(screen.renderer->Font(), list.TextOf(item.textOffset, item.textLength),
                                   TextStyle::Of(item), item.width, item.height);
            glyphs += quads.size();
            benchmark::DoNotOptimize(quads.data());
        }
    }
    benchmark::DoNotOptimize(glyphs);
}
void BM_Render_TextsLaidOut(benchmark::State& state) {
    Screen screen;
    if (!screen.Open(540, 960, state)) return;
    DrawList list;
    BuildSampleFrame(*screen.renderer, list, 0);
    std::vector<GlyphQuad> quads;
    for (auto _ : state) {
        for (const UiItem& item : list.ui) {
            if (item.kind != UiKind::Text) continue;
            // Clearing keeps the vector's capacity, so after the first passes the time is spent on
            // layout rather than on growing the buffer.
            quads.clear();
            screen.renderer->Font().Layout(list.TextOf(item.textOffset, item.textLength), TextStyle::Of(item),
                                           item.x, item.y, item.width, item.height, quads);
            benchmark::DoNotOptimize(quads.data());
        }
    }
}
BENCHMARK(BM_Render_TextsKept)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Render_TextsLaidOut)->Unit(benchmark::kMicrosecond);

// A scene of 300 props, 200 visitor figures and a small interface.
void BuildScene(World& world) {
    auto& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.GetTransform().SetPosition({0, 16, -17});
    cam.GetTransform().SetEulerAngles({42, 0, 0});
    world.CreateGameObject("Sun").AddComponent<Light>();
    // One mesh and one material are shared by all 300 props.
    auto box = std::make_shared<Mesh>();
    auto stone = std::make_shared<Material>();
    stone->color = {0.8f, 0.75f, 0.7f, 1};
    for (int k = 0; k < 300; ++k) {
        auto& go = world.CreateGameObject("Prop");
        auto& mr = go.AddComponent<MeshRenderer>();
        mr.mesh = box;
        mr.sharedMaterial = stone;
        // Twenty props to a row, fifteen rows. k / 20 is an integer division made before the cast,
        // so it gives the row: k = 0 lands at x -15, z -10, and k = 299 (column 19, row 14) at x
        // 13.5, z 18.
        go.GetTransform().SetPosition(
            {static_cast<float>(k % 20) * 1.5f - 15, 0.5f, static_cast<float>(k / 20) * 2.0f - 10});
    }
    auto shirt = std::make_shared<Material>();
    shirt->color = {0.3f, 0.55f, 0.93f, 1};
    for (int k = 0; k < 200; ++k) {
        auto& go = world.CreateGameObject("Visitor");
        go.AddComponent<SkinnedMeshRenderer>().sharedMaterial = shirt;
        // The same row scheme at one unit spacing: x runs from -10 to 9 and z from -5 to 4, so the
        // visitors stand within the props' area.
        go.GetTransform().SetPosition({static_cast<float>(k % 20) - 10, 0, static_cast<float>(k / 20) - 5});
    }
    auto& canvasGo = world.CreateGameObject("Canvas");
    canvasGo.AddComponent<Canvas>();
    canvasGo.AddComponent<RectTransform>();
    for (int k = 0; k < 10; ++k) {
        auto& w = world.CreateGameObject("Widget", &canvasGo.GetTransform());
        w.AddComponent<RectTransform>().sizeDelta = {300, 80};
        // Widgets are 80 high and 90 apart, which leaves a gap of 10; y runs from -450 for k = 0
        // to 360 for k = 9.
        w.GetTransform().SetLocalPosition({0, static_cast<float>(k) * 90.0f - 450.0f, 0});
        // Odd k gives an image and even k a text with markup, five of each.
        if (k % 2)
            w.AddComponent<Image>().sprite = "rounded";
        else
            w.AddComponent<Text>().text = "<b>15.0K</b>";
    }
}

// Reading the scene into a draw list (the CPU side of a drawn frame).
void BM_Render_SceneCollect(benchmark::State& state) {
    Screen screen;
    if (!screen.Open(540, 960, state)) return;
    // Declared after the screen, so it is destroyed first, while the window and renderer handed to
    // its SceneRenderer still exist.
    World world;
    BuildScene(world);
    auto& scene = world.GetOrAddSystem<SceneRenderer>(*screen.window, *screen.renderer);
    DrawList list;
    for (auto _ : state) {
        // Called directly and without World::Step, so the loop times only the read, over a scene
        // that this benchmark never advances.
        scene.Collect(world, list, 540, 960);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_Render_SceneCollect)->Unit(benchmark::kMicrosecond);

// A whole frame of the loop with the scene drawn and shown.
void BM_Render_SceneFrame(benchmark::State& state) {
    Screen screen;
    if (!screen.Open(540, 960, state)) return;
    World world;
    BuildScene(world);
    // The returned reference is not needed: once registered, the system does its drawing during
    // world.Step(), which is why the loop has no Render call.
    world.GetOrAddSystem<SceneRenderer>(*screen.window, *screen.renderer);
    for (auto _ : state) {
        world.Step();
        screen.renderer->Finish();
    }
    state.counters["draw_calls"] = screen.renderer->Stats().drawCalls;
}
BENCHMARK(BM_Render_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The benchmark name must match the reported one exactly, suffix included. The two null pointers
// stand where a comparison benchmark and its label would go.
BENCH_FIGURE("render", "frame at 540x960 (600 items, 200 figures, interface)",
             "BM_Render_Park_540x960/real_time", nullptr, nullptr, "ms");
BENCH_FIGURE("render", "frame at 1080x1920", "BM_Render_Park_1080x1920/real_time", nullptr, nullptr, "ms");
// Same benchmark as the first figure, but the last argument picks its "draw_calls" counter instead
// of the time.
BENCH_FIGURE("render", "draw calls per frame", "BM_Render_Park_540x960/real_time", nullptr, nullptr, "calls",
             1.0, "draw_calls");
BENCH_FIGURE("render", "start-up to first frame (window, shaders, atlases)",
             "BM_Render_StartupToFirstFrame/iterations:5/real_time", nullptr, nullptr, "ms");
// Compares the two text benchmarks. Neither uses UseRealTime, so their names carry no suffix.
BENCH_FIGURE("render", "sample frame's interface texts, layouts kept", "BM_Render_TextsKept",
             "BM_Render_TextsLaidOut", "laid out each frame", "us");
// The 1500 is fixed label text; the benchmark's "items" counter holds the number actually
// collected, so check it after changing BuildScene.
BENCH_FIGURE("render", "scene read into a draw list (1500 items)", "BM_Render_SceneCollect", nullptr, nullptr,
             "us");
BENCH_FIGURE("render", "loop frame with the scene drawn", "BM_Render_SceneFrame/real_time", nullptr, nullptr,
             "ms");
