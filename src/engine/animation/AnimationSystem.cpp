/*
 * Evaluates the registered animators once a frame while their callbacks may add or remove others.
 * A removal during the pass leaves a null in its place, and the nulls are squeezed out when the
 * pass ends.
 */
#include "animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"

namespace engine {

void AnimationSystem::OnAnimation(World&, float deltaTime) {
    evaluating_ = true;
    // Callbacks may enable or disable animators; new ones wait for the next frame.
    const size_t n = animators_.size();
    // Indexed because an Add may reallocate the vector.
    for (size_t i = 0; i < n; ++i)
        if (Animator* a = animators_[i]) a->Evaluate(deltaTime);
    evaluating_ = false;
    if (holes_) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
        holes_ = false;
    }
}

void AnimationSystem::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    // Erasing during the pass would shift later animators down one place and make the loop skip
    // one.
    if (evaluating_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimationSystem::Count() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

}  // namespace engine
