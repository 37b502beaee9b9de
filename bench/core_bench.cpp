// Engine core costs: behaviour dispatch, routine resumes, program start-up.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "engine/runtime/World.h"

// Measures World frames with 10,000 behaviours or routines, short routines from start to finish,
// and whole child processes. Objects are created before the timed loops, so their construction
// isn't counted. The process benchmarks share SpawnAndWait, which hands environ on so that the
// child sees this program's variables. The figures at the end look results up by benchmark name,
// and their divisors must follow the loop counts above: 10000 objects, or 100 routines per
// iteration.
extern char** environ;

namespace {
using namespace engine;

// Update does next to nothing, so the time measured is nearly all the cost of reaching it.
class Counter : public Behaviour {
    PARK_COMPONENT(Counter, Behaviour)
public:
    int n = 0;
    void Update() override { ++n; }
};

class Idle : public Behaviour {
    PARK_COMPONENT(Idle, Behaviour)
};

// One frame of Update dispatch to 10,000 live behaviours.
void BM_Dispatch_Update10k(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateGameObject("b").AddComponent<Counter>();
    world.Step();
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Dispatch_Update10k);

// The same frame with behaviours that have no Update: the frame's fixed cost.
void BM_Dispatch_EmptyFrame10k(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateGameObject("b").AddComponent<Idle>();
    world.Step();
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_Dispatch_EmptyFrame10k);

// A plain virtual call loop over the same behaviours: what dispatch cannot beat.
void BM_Dispatch_RawVirtualLoop10k(benchmark::State& state) {
    World world;
    std::vector<Behaviour*> list;
    // The world owns the components and the list only borrows them, so world has to outlive the
    // timed loop.
    for (int i = 0; i < 10000; ++i) list.push_back(&world.CreateGameObject("b").AddComponent<Counter>());
    for (auto _ : state) {
        for (Behaviour* b : list) b->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Dispatch_RawVirtualLoop10k);

class Looper : public Behaviour {
    PARK_COMPONENT(Looper, Behaviour)
public:
    int64_t resumes = 0;
    // Never finishes by itself. The count rises only after a wait, so starting the routine adds
    // nothing to resumes.
    Routine Loop() {
        while (true) {
            co_await NextFrame{};
            ++resumes;
        }
    }
};

// 10,000 routines each resumed once per frame.
void BM_Routine_Resume10k(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) {
        auto& l = world.CreateGameObject("r").AddComponent<Looper>();
        l.StartRoutine(l.Loop());
    }
    world.Step();
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_Routine_Resume10k);

// Starting and finishing a deferred action (frame pool in steady state).
void BM_Routine_StartFinish(benchmark::State& state) {
    World world;
    auto& l = world.CreateGameObject("r").AddComponent<Looper>();
    // The lambda captures nothing, which matters for a coroutine: captures live in the lambda
    // object, not in the coroutine's frame, and could dangle after a suspension.
    auto once = []() -> Routine { co_await NextFrame{}; };
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) l.StartRoutine(once());
        world.Step();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Routine_StartFinish);

// Runs argv[0] as a path, without searching PATH, and blocks until the child ends. Returns -1 if
// the spawn fails, otherwise the raw wait status: an exit code of 1 comes back as 256. argv must
// not be empty.
double SpawnAndWait(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow the strings in argv, which live until the call returns. The cast only
    // satisfies the signature of posix_spawn, which doesn't modify them.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's output and errors to /dev/null, so they don't land between the printed
    // figures.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without a child, pid holds nothing to wait for, so this return has to come before waitpid.
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Start-up of the headless program to its first frame (process spawn to exit).
void BM_Startup_HeadlessFirstFrame(benchmark::State& state) {
    const char* bin = std::getenv("PARK_BIN");
    if (!bin) {
        // A run marked with an error is left out by the reporter in bench_main.cpp, so its figure
        // isn't printed.
        state.SkipWithError("PARK_BIN not set (bench/run sets it)");
        return;
    }
    for (auto _ : state) SpawnAndWait({bin, "--headless", "--frames", "1", "--memory-store", "--quiet"});
}
BENCHMARK(BM_Startup_HeadlessFirstFrame)->Unit(benchmark::kMillisecond);

// Goes through the same spawn and wait with a program that exits at once, which shows how much of
// the start-up figure is process handling.
void BM_Startup_Baseline_True(benchmark::State& state) {
    for (auto _ : state) SpawnAndWait({"/bin/true"});
}
BENCHMARK(BM_Startup_Baseline_True)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_FIGURE("dispatch", "update call", "BM_Dispatch_Update10k", "BM_Dispatch_RawVirtualLoop10k",
             "raw virtual call", "ns", 10000);
BENCH_FIGURE("dispatch", "frame with 10000 idle behaviours", "BM_Dispatch_EmptyFrame10k", nullptr, nullptr,
             "us");
BENCH_FIGURE("routines", "routine resume", "BM_Routine_Resume10k", nullptr, nullptr, "ns", 10000);
BENCH_FIGURE("routines", "deferred action start and finish", "BM_Routine_StartFinish", nullptr, nullptr, "ns",
             100);
BENCH_FIGURE("startup", "headless program to first frame", "BM_Startup_HeadlessFirstFrame",
             "BM_Startup_Baseline_True", "spawn of true", "ms");
