#pragma once
// A behaviour on an animator's object that sets inverse-kinematics goals
// implements this; the animator calls it in its IK pass every frame, after
// the state machine has been evaluated. Goal weights start each pass at 0,
// so a receiver that stops setting them lets the character animate freely.
namespace engine {

class AnimatorIkReceiver {
public:
    virtual ~AnimatorIkReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

}  // namespace engine
