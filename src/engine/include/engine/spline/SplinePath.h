#pragma once
// A Catmull-Rom path through points (in the object's local space), and a
// follower that travels it. Positions along a path are fractions of its
// length: 0 is the start, 1 the end.
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class SplinePath final : public Behaviour {
    PARK_COMPONENT(SplinePath, Behaviour)

public:
    std::vector<Vector3> points;
    bool closed = false;
    static void RegisterFields(TypeBuilder<SplinePath>& t);

    // World position and direction at a fraction of the length.
    Vector3 Evaluate(float fraction) const;
    Vector3 Direction(float fraction) const;
    float Length() const;

private:
    void Rebuild() const;
    Vector3 EvaluateParam(float u) const;    // u in [0, segments]
    mutable std::vector<float> cumulative_;  // arc length at samples
    mutable std::vector<Vector3> cachedPoints_;
    mutable bool cachedClosed_ = false;
    static constexpr int kSamplesPerSegment = 32;
};

enum class SplineWrap { Clamp = 0, Loop = 1, PingPong = 2 };

class SplineFollower final : public Behaviour {
    PARK_COMPONENT(SplineFollower, Behaviour)

public:
    Ref<SplinePath> spline;
    bool follow = true;
    float followSpeed = 2.0f;  // world units per second (scaled time)
    SplineWrap wrapMode = SplineWrap::Clamp;
    bool applyRotation = true;
    float startPercent = 0.0f;
    // Triggers: at each fraction, the operation named by the binding
    // ("/Path/To/Object:Component.Method") runs when the follower passes it.
    std::vector<float> triggerPositions;
    std::vector<std::string> triggerActions;
    // A trailing car: when set, this follower keeps `gap` world units behind
    // `leader` on the leader's path (its own follow, speed, start and
    // triggers are not used), so a train's added wagons ride the curve.
    Ref<SplineFollower> leader;
    float gap = 0.0f;
    static void RegisterFields(TypeBuilder<SplineFollower>& t);

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    // Moves to a fraction of the path; triggers fire only when asked.
    void SetPercent(double percent, bool checkTriggers = false);
    double GetPercent() const { return percent_; }

private:
    void Apply();
    void Trail();
    void FireCrossed(double from, double to);
    double percent_ = 0.0;
    int direction_ = 1;
};

}  // namespace engine
