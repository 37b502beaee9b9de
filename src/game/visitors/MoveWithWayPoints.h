#pragma once
// Sends its object once along a smooth path through the way points, facing
// along the path, then turns it toward the second way point. Runs by itself
// at creation.
#include <functional>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TweenHandle.h"

class MoveWithWayPoints : public engine::Behaviour {
    PARK_COMPONENT(MoveWithWayPoints, engine::Behaviour)

public:
    std::vector<engine::Ref<engine::Transform>> wayPoints;
    engine::TweenHandle t;
    static void RegisterFields(engine::TypeBuilder<MoveWithWayPoints>& t);

    // Seconds of game time for the whole path.
    static constexpr float kDuration = 11.0f;

    void Awake() override;

private:
    void Move(engine::Transform& obj);
    void GoWithPath(engine::Transform& obj, const std::vector<engine::Ref<engine::Transform>>& targets,
                    float duration, std::function<void()> action, bool isRotateAfter);
    void PathEnded();

    // What the path's end needs, kept here so the completion captures only this.
    engine::Ref<engine::Transform> moving_;
    std::vector<engine::Ref<engine::Transform>> targets_;
    std::function<void()> action_;
    bool rotateAfter_ = false;
};
