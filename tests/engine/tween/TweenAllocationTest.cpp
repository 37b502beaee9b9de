// Counts every heap allocation of the test program, so a test can show that
// starting, running and ending tweens in steady state allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "support/AllocationCounter.h"

using namespace engine;

TEST(TweenAllocation, SteadyStateStartRunAndEndAllocateNothing) {
    World world;
    auto& go = world.CreateGameObject("mover");
    Transform& t = go.GetTransform();
    float sink = 0;
    int done = 0;
    auto wave = [&] {
        for (int i = 0; i < 200; ++i) {
            Tween::Float(0, 1, 0.1f, [&sink](float v) { sink += v; })
                .SetEase(Ease::InQuart)
                .OnComplete([&done] { ++done; });
        }
        Tween::LocalMove(t, {1, 2, 3}, 0.1f).SetLoops(2, LoopType::Yoyo);
        Tween::Rotate(t, {0, 90, 0}, 0.1f);
        TweenHandle k = Tween::Scale(t, 2.0f, 0.1f);
        k.Kill();
        for (int f = 0; f < 15; ++f) world.Step();
    };
    wave();  // grows the pool to its peak
    long before = AllocationCount();
    for (int i = 0; i < 5; ++i) wave();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(done, 6 * 200);
}

namespace {
// Lets the callback's heap copy escape, so the optimiser cannot drop the
// new/delete pair (clang -O3 removes an allocation whose pointer never leaves
// the function, and the count below would read 0).
void Escape(TweenCallback& callback) {
    asm volatile("" : : "g"(&callback) : "memory");
}
}  // namespace

TEST(TweenAllocation, SmallCapturesStayInline) {
    int a = 0;
    double b = 0, c = 0, d = 0, e = 0;
    TweenCallback small = [&a, &b, &c, &d, &e] { a += static_cast<int>(b + c + d + e); };
    EXPECT_TRUE(small.IsInline());
    struct Big {
        char bytes[128];
    } big{};
    long before = AllocationCount();
    TweenCallback large = [big] { (void)big; };
    Escape(large);
    EXPECT_FALSE(large.IsInline());
    EXPECT_EQ(AllocationCount() - before, 1);
}
