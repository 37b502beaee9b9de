// The real park file: it checks clean, plays headless, visitors walk in and
// the keeper stands on the ground and walks with the stick.
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "economy/MoneyCollection.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Prefs.h"
#include "input/InputScript.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "nav/NavigationSystem.h"
#include "player/PlayerMovements.h"
#include "scenefile/SceneLoader.h"
#include "support/GameTestWorld.h"
#include "visitors/UserManager.h"

using namespace engine;

namespace {
std::string ParkFile() {
    return std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json";
}
}  // namespace

TEST(ParkScene, ChecksClean) {
    std::vector<SceneProblem> problems = CheckSceneFile(ParkFile());
    std::string text;
    for (const auto& p : problems) text += p.ToString() + "\n";
    EXPECT_TRUE(problems.empty()) << text;
}

class ParkPlay : public GameTestWorld {};

TEST_F(ParkPlay, VisitorsWalkInAndTheKeeperWalks) {
    Prefs::SetInt("IsTutorial_1", 1);  // a first run holds the keeper for the tutorial
    SceneLoadResult r = LoadScene(*world, ParkFile());
    ASSERT_TRUE(r.Ok()) << r.ProblemsText();
    ASSERT_TRUE(NavigationSystem::Of(*world).BakeScene(*world));
    InputScriptResult script = ParseInputScript("at 2 stick 1 0\nat 3 stick 0 0\n", "walk.txt");
    ASSERT_TRUE(script) << script.Error();
    InputSystem::Of(*world).UseSource<ScriptedInput>(*script);
    PlayerMovements* keeper = world->FindObjectOfType<PlayerMovements>();
    ASSERT_NE(keeper, nullptr);
    Vector3 start = keeper->GetTransform().Position();
    RunSeconds(60);
    Vector3 end = keeper->GetTransform().Position();
    EXPECT_GT(end.x - start.x, 2.0f);    // walked right for a second
    EXPECT_NEAR(end.y, start.y, 0.05f);  // on the ground, not falling through
    UserManager* users = world->FindObjectOfType<UserManager>();
    ASSERT_NE(users, nullptr);
    EXPECT_GE(users->AllUsers().size(), 5u);
}

// Every ride's cash pile, built or not: empty with its collect zone off and
// its label hidden, the first banknote going to column 1, and a label and a
// collection effect to show.
TEST_F(ParkPlay, EveryCashPileStartsEmptyInColumnOneWithItsLabelAndEffect) {
    SceneLoadResult r = LoadScene(*world, ParkFile());
    ASSERT_TRUE(r.Ok()) << r.ProblemsText();
    world->Step();
    std::vector<MoneyCollection*> piles;
    world->FindObjectsOfType(piles, true);
    ASSERT_GE(piles.size(), 10u);
    for (const MoneyCollection* pile : piles) {
        SCOPED_TRACE(pile->GetGameObject().Path());
        EXPECT_EQ(pile->moneyObjCol, 1);
        EXPECT_EQ(pile->moneyObjRows, 0);
        ASSERT_TRUE(pile->txtBg);
        ASSERT_TRUE(pile->Vfx3);
        EXPECT_FALSE(pile->Vfx3->ActiveSelf());
        ASSERT_TRUE(pile->moneyCollider);
        if (pile->GetGameObject().ActiveInHierarchy()) {
            EXPECT_FALSE(pile->moneyCollider->IsEnabled());
            EXPECT_FALSE(pile->txtBg->ActiveSelf());
        }
    }
}
