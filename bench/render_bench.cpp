// Frame time of the renderer on a park-like frame (a few hundred props and
// 200 visitor figures, two meshes each) at phone resolutions, and the time
// from nothing to the first frame on screen.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/render/FrameRenderer.h"
#include "platform/render/SampleFrame.h"
#include "platform/render/Window.h"

namespace {

using namespace engine;

struct Screen {
    std::unique_ptr<Window> window;
    std::unique_ptr<FrameRenderer> renderer;
    bool Open(int w, int h, benchmark::State& state) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        RenderStatus status;
        WindowConfig config;
        config.width = w;
        config.height = h;
        config.hidden = true;
        config.highDpi = false;
        config.vsync = false;
        window = Window::Open(config, status);
        if (window) renderer = FrameRenderer::Create({}, status);
        if (!renderer) state.SkipWithError(status.error.c_str());
        return renderer != nullptr;
    }
};

void RenderPark(benchmark::State& state, int w, int h) {
    Screen screen;
    if (!screen.Open(w, h, state)) return;
    DrawList list;
    float phase = 0;
    for (auto _ : state) {
        BuildSampleFrame(*screen.renderer, list, 200, w, phase);
        screen.renderer->Render(list, w, h);
        screen.window->SwapBuffers();
        screen.renderer->Finish();
        phase += 1.0f;
    }
    const FrameStats& s = screen.renderer->Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["items"] = s.items;
    state.counters["visible"] = s.visibleItems;
    state.counters["ui_quads"] = s.uiQuads;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Render_Park_540x960(benchmark::State& state) {
    RenderPark(state, 540, 960);
}
void BM_Render_Park_1080x1920(benchmark::State& state) {
    RenderPark(state, 1080, 1920);
}
BENCHMARK(BM_Render_Park_540x960)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render_Park_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building the frame's draw list alone (what the engine spends on the CPU).
void BM_Render_BuildDrawList(benchmark::State& state) {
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
        Screen screen;
        if (!screen.Open(540, 960, state)) return;
        DrawList list;
        BuildSampleFrame(*screen.renderer, list, 200);
        screen.renderer->Render(list, 540, 960);
        screen.window->SwapBuffers();
        screen.renderer->Finish();
    }
}
BENCHMARK(BM_Render_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
