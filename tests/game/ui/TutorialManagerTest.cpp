/*
 * Drives the first tutorial through simulated time and checks when its two child objects show and
 * when the keeper may move. Start sets up one run, and a second Start in the same test plays the
 * next launch, to see what carries over from the run before.
 */
#include "game/economy/EconomyTestWorld.h"
#include "player/PlayerMovements.h"
#include "ui/TutorialManager.h"

namespace {
struct Tutorial : EconomyWorld {
    TutorialManager* tutorial = nullptr;
    PlayerMovements* keeper = nullptr;
    std::vector<engine::GameObject*> parts;

    void Start() {
        Build();
        keeper = &world->CreateGameObject("Player").AddComponent<PlayerMovements>();
        engine::GameObject& obj = world->CreateGameObject("Tutorial");
        // A second Start would otherwise append behind the earlier run's pointers, while Shown
        // reads only indexes 0 and 1.
        parts.clear();
        std::vector<engine::Ref<engine::GameObject>> refs;
        for (const char* name : {"Hand", "Arrow"}) {
            parts.push_back(&world->CreateGameObject(name, &obj.GetTransform()));
            parts.back()->SetActive(false);
            refs.emplace_back(parts.back());
        }
        tutorial = &obj.AddComponent<TutorialManager>();
        SetField(*tutorial, "tutorial_1_AllObjs", refs);
    }
    bool Shown() const { return parts[0]->ActiveSelf() && parts[1]->ActiveSelf(); }
};
}  // namespace

TEST_F(Tutorial, FirstRunShowsAfterThreeSecondsAndHoldsTheKeeperUntilDone) {
    Start();
    world->Step();
    EXPECT_FALSE(keeper->isMove);  // held from the first frame
    Run(2.95f);
    EXPECT_FALSE(parts[0]->ActiveSelf());
    EXPECT_FALSE(keeper->isMove);  // still waiting for the tutorial
    // Crosses the three-second mark: 2.95 s and 0.1 s make 3.05 s, on top of the single step
    // above.
    Run(0.1f);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(keeper->isMove);
    Run(5.0f);
    EXPECT_FALSE(keeper->isMove);
    Press(*tutorial, "Tutorial_1_Off");
    EXPECT_EQ(engine::Prefs::GetInt("IsTutorial_1", -1), 1);
    EXPECT_FALSE(parts[0]->ActiveSelf() || parts[1]->ActiveSelf());
    EXPECT_TRUE(keeper->isMove);

    // Done for good: the next run shows nothing and holds nobody.
    Start();
    // Past the three-second delay, so hidden parts mean skipped and not merely pending.
    Run(4.0f);
    EXPECT_FALSE(parts[0]->ActiveSelf());
    EXPECT_TRUE(keeper->isMove);
}

// Tutorial_1_Off is not called in the first run, so having been shown does not count as done.
TEST_F(Tutorial, LeavingWhileItShowsShowsItAgain) {
    Start();
    Run(3.1f);
    ASSERT_TRUE(Shown());
    Start();
    Run(3.1f);
    EXPECT_TRUE(Shown());
}
