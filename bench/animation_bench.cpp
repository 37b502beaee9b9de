// Animator costs: parameters set by name every frame and the state machine
// evaluated, against plain struct fields doing the same work.
#include <benchmark/benchmark.h>

#include <vector>

#include "animation/AnimatorController.h"
#include "bench_figures.h"
#include "engine/animation/Animator.h"
#include "engine/runtime/World.h"

namespace {
using namespace engine;

// Times one frame of 1,000 animated figures twice, once through World and Animator and once as a
// loop over plain structs. Both sides derive speed and run flag from the same frame-plus-index
// formula, so the same inputs drive the same transitions. BENCH_FIGURE pairs the two results by
// benchmark name and divides both by 1000, so that divisor has to follow kFigures.
constexpr int kFigures = 1000;

// What one figure's walk cycle needs each frame: a speed, a run flag and a
// three-state machine (Idle, Walk, Run) tested against them.
void BM_Animator_Frame1k(benchmark::State& state) {
    World world;
    std::vector<Animator*> animators;
    for (int i = 0; i < kFigures; ++i) {
        auto& a = world.CreateGameObject("Visitor").AddComponent<Animator>();
        a.parameters = {"Speed:float", "IsRun:bool", "RunSpeed:float=1", "IsRide:int"};
        a.states = {"Idle", "Walk:0.8", "Run:0.6"};
        a.transitions = {"Idle -> Walk: Speed > 0.1", "Walk -> Run: IsRun", "Run -> Walk: !IsRun",
                         "Walk -> Idle: Speed < 0.1", "Any -> Idle: IsRide != 0"};
        a.SetController(AnimatorController::Parse(a.parameters, a.states, a.transitions, "").controller);
        animators.push_back(&a);
    }
    // One untimed step keeps work done only on the first frame after creation out of the
    // measurement.
    world.Step();
    int64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < animators.size(); ++i) {
            Animator* a = animators[i];
            // The index staggers the figures: at frame 3, figure 0 gets 0.3 and figure 4 gets 0.
            // Speeds run from 0 to 0.6.
            a->SetFloat("Speed", static_cast<float>((frame + static_cast<int64_t>(i)) % 7) * 0.1f);
            // Bit 3 of the sum flips every eight frames: sums 0 to 7 walk, 8 to 15 run.
            a->SetBool("IsRun", ((frame + static_cast<int64_t>(i)) & 8) != 0);
        }
        world.Step();
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_Animator_Frame1k);

// The same parameters and machine hand-written on plain fields.
struct RawFigure {
    float speed = 0, runSpeed = 1, time = 0;
    bool isRun = false;
    int isRide = 0, stateIndex = 0;
};
void BM_Animator_RawBaseline1k(benchmark::State& state) {
    std::vector<RawFigure> figures(kFigures);
    int64_t frame = 0;
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < figures.size(); ++i) {
            RawFigure& f = figures[i];
            f.speed = static_cast<float>((frame + static_cast<int64_t>(i)) % 7) * 0.1f;
            f.isRun = ((frame + static_cast<int64_t>(i)) & 8) != 0;
        }
        for (RawFigure& f : figures) {
            f.time += dt;
            int next = f.stateIndex;
            // The first matching branch wins, and the tests read stateIndex rather than next, so a
            // figure changes state at most once a frame. With a sum of 14, speed is 0 and isRun is
            // true, so a walking figure goes to 2 (Run), not 0 (Idle).
            if (f.isRide != 0 && f.stateIndex != 0)
                next = 0;
            else if (f.stateIndex == 0 && f.speed > 0.1f)
                next = 1;
            else if (f.stateIndex == 1 && f.isRun)
                next = 2;
            else if (f.stateIndex == 2 && !f.isRun)
                next = 1;
            else if (f.stateIndex == 1 && f.speed < 0.1f)
                next = 0;
            // The clock restarts only on a real change of state; otherwise it keeps the dt just
            // added.
            if (next != f.stateIndex) {
                f.stateIndex = next;
                f.time = 0;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_Animator_RawBaseline1k);

}  // namespace

BENCH_FIGURE("animation", "animator frame (two parameters set by name, machine evaluated)",
             "BM_Animator_Frame1k", "BM_Animator_RawBaseline1k", "hand-written fields", "ns", 1000);
