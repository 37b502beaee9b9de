// The keeper stays in view on the real park: at fixed moments of a seeded
// autoplay (the walk through the first rides, keeper-driven rides, the long
// run after), the drawn frame shows the keeper's own figure at the middle of
// its body. A picking pass of the frame says whose pixels lie there, so a
// roof, a tree crown or a visitor in front of it fails the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DrawnAutoplay.h"
#include "engine/graphics/Camera.h"
#include "engine/runtime/GameObject.h"
#include "physics/PhysicsSystem.h"
#include "player/PlayerMovements.h"

using namespace engine;

namespace {

class KeeperInView : public DrawnAutoplay {
protected:
    void SetUp() override {
        DrawnAutoplay::SetUp();
        keeper = GetWorld().FindObjectOfType<PlayerMovements>();
        ASSERT_NE(keeper, nullptr);
    }
    // Draws the frame as it is now and says what shows at the keeper's
    // middle: empty when the keeper's own figure does.
    std::string Hidden() {
        World& world = GetWorld();
        scene->DrawFrame(world);
        const Transform& body = keeper->GetTransform();
        const Vector3 at = Camera::Main()->WorldToScreenPoint(PhysicsSystem::DrawnPositionIn(world, body));
        if (at.z <= 0.0f || at.x < 0.0f || at.y < 0.0f || at.x >= static_cast<float>(ScreenWidth()) ||
            at.y >= static_cast<float>(ScreenHeight()))
            return "off the screen";
        GameObject* shown = scene->PickObject({at.x, at.y});
        if (shown && shown->GetTransform().IsChildOf(body)) return "";
        return shown ? "covered by " + shown->Path() : "not drawn there";
    }

    PlayerMovements* keeper = nullptr;
};

TEST_F(KeeperInView, AtFixedMomentsOfASeededAutoplayTheKeepersFigureShows) {
    // The first seconds walk the keeper past the first ride while the camera
    // hands over from the intro; later moments find it among built rides.
    const std::vector<double> moments = {1,   2,   3,   4,   5,   6,   7,   8,   10,  12,
                                         15,  20,  25,  30,  40,  50,  60,  75,  90,  105,
                                         120, 150, 180, 210, 240, 300, 360, 420, 480, 600};
    for (double t : moments) {
        RunTo(t);
        EXPECT_EQ(Hidden(), "") << "at " << t << " s";
    }
}

TEST_F(KeeperInView, DuringKeeperDrivenRidesTheKeepersFigureShows) {
    // The first rides the autoplay player drives itself, sampled through each run.
    int rides = 0;
    for (int frame = 0; frame < 60 * 600 && rides < 3; ++frame) {
        RunFrame();
        if (!RideBarShows()) continue;
        ++rides;
        const double start = Now();
        for (double after : {0.5, 2.0, 4.0}) {
            RunTo(start + after);
            if (!RideBarShows()) break;
            EXPECT_EQ(Hidden(), "") << "ride " << rides << ", " << after << " s in, at " << start + after
                                    << " s";
        }
        while (RideBarShows()) RunFrame();
    }
    EXPECT_EQ(rides, 3);
}

}  // namespace
