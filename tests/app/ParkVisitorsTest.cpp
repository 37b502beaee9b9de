// The real park's crowd as a player sees it, played headless: new visitors
// walk in facing the way they go with their walk playing, and emoji bubbles
// keep showing at their full size however long the park runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "nav/NavigationSystem.h"
#include "scenefile/SceneLoader.h"
#include "support/GameTestWorld.h"
#include "visitors/ParkUser.h"
#include "visitors/UserEmoji.h"

using namespace engine;

namespace {

class ParkVisitors : public GameTestWorld {
protected:
    void SetUp() override {
        GameTestWorld::SetUp();
        SceneLoadResult r = LoadScene(*world, std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json");
        ASSERT_TRUE(r.Ok()) << r.ProblemsText();
        ASSERT_TRUE(NavigationSystem::Of(*world).BakeScene(*world));
    }
    std::vector<ParkUser*> Visitors() {
        std::vector<ParkUser*> all;
        world->FindObjectsOfType(all);
        return all;
    }
};

TEST_F(ParkVisitors, NewVisitorsWalkInFacingTheWayTheyGoWithTheirWalkPlaying) {
    // Each visitor's first 7 s are tweens with its behaviour off.
    int samples = 0, facing = 0, walking = 0;
    std::vector<std::pair<ParkUser*, Vector3>> last;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        world->Step();
        if (frame % 10 != 0) continue;
        std::vector<std::pair<ParkUser*, Vector3>> now;
        for (ParkUser* v : Visitors()) {
            if (v->IsEnabled() || !v->GetGameObject().ActiveInHierarchy()) continue;  // entry walk only
            const Vector3 at = v->GetTransform().Position();
            now.emplace_back(v, at);
            for (const auto& [seen, before] : last) {
                if (seen != v) continue;
                const Vector3 moved = at - before;
                if (moved.Magnitude() < 0.1f) continue;  // the moments it stands still (the turn)
                ++samples;
                if (Vector3::Dot(v->GetTransform().Forward(), moved.Normalized()) > 0.8f) ++facing;
                const Animator* anim = v->GetComponent<Animator>();
                if (anim && anim->IsInState("Walk")) ++walking;
            }
        }
        last = now;
    }
    ASSERT_GT(samples, 40);
    EXPECT_GT(facing, samples * 9 / 10) << facing << " of " << samples;
    EXPECT_GT(walking, samples * 9 / 10) << walking << " of " << samples;
}

TEST_F(ParkVisitors, EmojiKeepShowingAtTheirSizeAsTheMinutesPass) {
    // Share of visitor samples with an emoji shown at its full size, in a
    // minute early on and in a minute later.
    auto share = [&](double from, double to) {
        int shown = 0, all = 0;
        RunSeconds(from - world->GetTime().time);
        while (world->GetTime().time < to) {
            RunSeconds(0.5);
            for (ParkUser* v : Visitors()) {
                const auto* emoji = v->GetComponentInChildren<UserEmoji>();
                if (!emoji || !v->GetGameObject().ActiveInHierarchy()) continue;
                ++all;
                for (const Ref<GameObject>& e : emoji->emojis)
                    if (e && e->ActiveInHierarchy() && e->GetTransform().LocalScale().x > 0.9f) {
                        ++shown;
                        break;
                    }
            }
        }
        return all ? static_cast<float>(shown) / static_cast<float>(all) : 0.0f;
    };
    const float early = share(30, 90);
    const float later = share(600, 660);
    EXPECT_GT(early, 0.2f);
    EXPECT_GT(later, 0.2f);
    EXPECT_GT(later, early * 0.6f);
}

}  // namespace
