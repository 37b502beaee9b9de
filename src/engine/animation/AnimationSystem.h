#pragma once
// The animation phase of the frame: every live animator evaluates its state
// machine and runs its IK pass, in the order the animators were enabled.
#include <vector>

#include "engine/runtime/World.h"

namespace engine {

class Animator;

class AnimationSystem final : public WorldSystem {
public:
    static AnimationSystem& Of(World& world) { return world.GetOrAddSystem<AnimationSystem>(); }

    void OnAnimation(World& world, float deltaTime) override;

    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t Count() const;

private:
    std::vector<Animator*> animators_;  // null where one was removed mid-pass
    bool evaluating_ = false;
    bool holes_ = false;
};

}  // namespace engine
