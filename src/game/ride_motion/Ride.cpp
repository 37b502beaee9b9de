/*
 * Runs one amusement ride from start to rest, either for the keeper, who speeds it up by holding
 * the pointer, or for a manager, who runs it unattended. RideStart sets the run flags and starts
 * the timed sequences; Update then picks driving, coasting or winding down, which change the
 * target speeds, and RideMove turns the parts toward those targets. Swinging boats, trains, spline
 * UFOs, small boats and toy rides replace parts of that path with tweens, a spline follower or an
 * animator. The endings shown here go through StopRide, which restores the values Awake saved and
 * informs the ride's manager object.
 */
#include "ride_motion/Ride.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Renderer.h"
#include "engine/input/Input.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/spline/SplinePath.h"
#include "engine/tween/Tween.h"
#include "rides/RideManager.h"
#include "ui/TweenAnimation.h"
#include "ui/UiManager.h"

using engine::Ease;
using engine::LoopType;
using engine::Ref;
using engine::Transform;
using engine::Tween;
using engine::Vector3;
using engine::WaitForSeconds;

PARK_REGISTER_COMPONENT(Ride);

namespace {

// The lower bound is tested first, which matters when lo is above hi: Clamp(3, 1, 0) gives 0, but
// Clamp(0, 1, 0) gives 1. RideMove can reach this case when a target speed falls below
// kAppliedFloor.
float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

void Ride::RegisterFields(engine::TypeBuilder<Ride>& t) {
    PARK_FIELD(t, dir);
    PARK_FIELD(t, speed);
    PARK_FIELD(t, speedMin);
    PARK_FIELD(t, speedMax);
    // RideMove, StopBranch and the dragon swing dereference this object without testing it, so a
    // ride that uses them must have it set.
    PARK_FIELD(t, mainRotationObj).Required();
    PARK_FIELD(t, childDir);
    PARK_FIELD(t, childRotations);
    PARK_FIELD(t, speedChilds);
    PARK_FIELD(t, speedMinChilds);
    PARK_FIELD(t, speedMaxChilds);
    PARK_FIELD(t, child2Dir);
    PARK_FIELD(t, child2Rotations);
    PARK_FIELD(t, speedChilds2);
    PARK_FIELD(t, speedMinChilds2);
    PARK_FIELD(t, speedMaxChilds2);
    PARK_FIELD(t, child3Dir);
    PARK_FIELD(t, child3Rotations);
    PARK_FIELD(t, speedChilds3);
    PARK_FIELD(t, speedMinChilds3);
    PARK_FIELD(t, speedMaxChilds3);
    PARK_FIELD(t, child5UpDownDir);
    PARK_FIELD(t, child5UpDown);
    PARK_FIELD(t, speedchild5UpDown);
    PARK_FIELD(t, speedMinchild5UpDown);
    PARK_FIELD(t, speedMaxchild5UpDown);
    PARK_FIELD(t, lights);
    PARK_FIELD(t, lightMatt);
    PARK_FIELD(t, child4RotationsGlobalZero);
    PARK_FIELD(t, globalZeroEular);
    PARK_FIELD(t, isDragonBoat);
    PARK_FIELD(t, isWaterBoatSmall);
    PARK_FIELD(t, isToyRide);
    PARK_FIELD(t, isParkRail1);
    PARK_FIELD(t, isUFO_2);
    PARK_FIELD(t, isRideBus);
    PARK_FIELD(t, rideManager).Required();
    PARK_FIELD(t, rideTime);
    PARK_FIELD(t, rideAnim);
    PARK_FIELD(t, isUfo);
    PARK_FIELD(t, isUserFallable);
    PARK_FIELD(t, dotAnims);
    PARK_FIELD(t, s1);
    PARK_FIELD(t, s2);
    PARK_FIELD(t, s3);
    PARK_FIELD(t, s4);
    PARK_FIELD(t, s5);
    // The rail's end trigger calls this by name.
    PARK_METHOD(t, RailStop);
}

// Saves the loaded speeds before a run changes them; StopRide copies them back, so this has to run
// before the first RideStart. The follower's speed is saved too, because a keeper's run sets it to
// zero and then rewrites it every frame.
void Ride::Awake() {
    defaultSpeed = speed;
    s1Def = s1;
    s2Def = s2;
    s3Def = s3;
    s4Def = s4;
    s5Def = s5;
    c1Def = speedChilds;
    c2Def = speedChilds2;
    c3Def = speedChilds3;
    c4Def = speedchild5UpDown;
    if (const engine::SplineFollower* follower = MainFollower()) railFollowSpeed_ = follower->followSpeed;
}

// ---- starting and ending a run ----------------------------------------------

void Ride::RideStart(bool IsManager) {
    hasManager = IsManager;
    if (IsManager) {
        StartRoutine(StartRideWithManager());
    } else {
        UiManager::instance()->StartRideBar(speed, rideTime);
        isPlayerFree = false;
        // A rideTime of -1 means that no timer sets isStoping. A boat can still end by itself,
        // through the cycle count in DragonCycleEnd.
        if (rideTime != -1) StartRoutine(StopingRideAfterTime(rideTime));
        // The keeper's train leaves the station too; its wheels set its pace.
        if (isParkRail1)
            if (engine::SplineFollower* follower = MainFollower()) {
                // The train starts from standstill; the first RideMove calls PaceTrain, which
                // replaces this zero with a pace taken from the wheels.
                follower->followSpeed = 0.0f;
                follower->follow = true;
            }
    }
    // From here on Update acts on the ride; until this flag is set it returns at once.
    rideStart = true;
    lightEffect = StartRoutine(LightEffects());
    if (isDragonBoat) {
        // The swing program keeps its progress in these members, so each run has to begin again
        // with the first cycle's angle and time. Resetting the handles keeps SetSpeedDragon from
        // addressing tweens of an earlier run.
        currentRoundDragon = 0;
        timeDragon = kDragonStartTime;
        dragonAngle = kDragonStartAngle;
        dragonT1.Reset();
        dragonT2.Reset();
        DragonRide();
    }
    if (isUFO_2) UFO_2Ride();
    if (rideAnim) rideAnim->SetBool("RideStart", true);
    for (const Ref<TweenAnimation>& anim : dotAnims)
        if (anim) anim->Resume();
}

// Ends the run and puts the ride back to its state before the start. Both the target speeds and
// the applied speeds s1 to s5 are restored, so the next run builds up again from the same values.
// isPlayerFree and hasManager are left as they are; RideStart sets them where it needs them.
void Ride::StopRide() {
    if (rideAnim) rideAnim->SetBool("RideStart", false);
    isUfoStoping = false;
    isAuto = false;
    speed = defaultSpeed;
    rideStart = false;
    isStoping = false;
    // LightEffects loops without end, so stopping its routine here is what ends the flashing. Only
    // then do the lights get the first material, which no later draw can overwrite.
    StopRoutine(lightEffect);
    lightEffect = {};
    if (!lightMatt.empty()) SetAllLights(lightMatt[0]);
    s1 = s1Def;
    s2 = s2Def;
    s3 = s3Def;
    s4 = s4Def;
    s5 = s5Def;
    speedChilds = c1Def;
    speedChilds2 = c2Def;
    speedChilds3 = c3Def;
    speedchild5UpDown = c4Def;
    // A boat whose wind-down ended the run before its eighth cycle stops
    // swinging here, so the swing program cannot end the same run again.
    if (isDragonBoat) {
        dragonT1.Kill();
        dragonT2.Kill();
    }
    // PaceTrain leaves the follower at whatever pace the wheels last gave. A manager's run does
    // not pace the train, so it relies on the saved speed being back in place.
    if (isParkRail1)
        if (engine::SplineFollower* follower = MainFollower()) follower->followSpeed = railFollowSpeed_;
    // The speeds and the start and stop flags are already reset when the manager object is told
    // that the run is over.
    if (rideManager) rideManager->StopRide();
    userFalled = false;
    for (const Ref<TweenAnimation>& anim : dotAnims)
        if (anim) anim->Pause(true);
    if (isRideBus && mainRotationObj)
        Tween::LocalRotate(*mainRotationObj, kBusRestEuler, kBusRestSeconds).SetEase(Ease::OutBack);
}

// A manager's train ends its run at the first pass of the trigger. The keeper's train ends only at
// a pass after the timer has set isStoping, and until then it keeps circling.
void Ride::RailStop() {
    // The keeper's train passes the station for as long as its time runs.
    if (rideStart && !hasManager && !isStoping) return;
    if (engine::SplineFollower* follower = MainFollower()) follower->follow = false;
    StopRide();
}

// ---- the control law, once per frame ------------------------------------------

void Ride::Update() {
    // Small boats and toy rides have no speed control here: a follower or an animator moves them,
    // and StartRideWithManager times their run.
    if (!rideStart || isWaterBoatSmall || isToyRide) return;
    if (!isStoping && !hasManager) UiManager::instance()->RideBar(speedMax, speed);
    // isAuto stands in for a held pointer in a managed run. isStoping is tested before this value
    // is used, so neither the pointer nor isAuto can speed up a ride that is winding down.
    const bool driving = (!hasManager && engine::Input::GetPointer()) || isAuto;
    if (isStoping)
        StopBranch();
    else if (driving)
        DriveBranch();
    else
        CoastBranch();
}

// Raises each target speed by a fixed amount per frame up to its own maximum. The up-down speed
// grows by a fraction of itself instead, so it has to start above zero to grow at all. A boat has
// only one speed, which scales its swing tweens.
void Ride::DriveBranch() {
    if (isDragonBoat) {
        speed = Clamp(speed + kDragonDriveStep, kDragonMinSpeed, speedMax);
        SetSpeedDragon();
        return;
    }
    SetIsBack(false);
    speed = Clamp(speed + kDriveStep, 0, speedMax);
    speedChilds = Clamp(speedChilds + kDriveStep, 0, speedMaxChilds);
    speedChilds2 = Clamp(speedChilds2 + kDriveStep, 0, speedMaxChilds2);
    speedChilds3 = Clamp(speedChilds3 + kDriveStep, 0, speedMaxChilds3);
    speedchild5UpDown = Clamp(speedchild5UpDown + speedchild5UpDown / kUpDownRate, 0, speedMaxchild5UpDown);
    RideMove();
}

// Lets the targets sink to their minimums, not to zero, so an undriven ride keeps moving. A target
// below its minimum is lifted to it in one frame: with speed 0 and speedMin 20, speed becomes 20
// at once, while s1 in RideMove still climbs step by step.
void Ride::CoastBranch() {
    SetIsBack(true);
    if (isDragonBoat) {
        speed = Clamp(speed - kDragonCoastStep, kDragonMinSpeed, speedMax);
        SetSpeedDragon();
    } else {
        speed = Clamp(speed - kCoastStep, speedMin, speedMax);
        speedChilds = Clamp(speedChilds - kCoastStep, speedMinChilds, speedMaxChilds);
        speedChilds2 = Clamp(speedChilds2 - kCoastStep, speedMinChilds2, speedMaxChilds2);
        speedChilds3 = Clamp(speedChilds3 - kCoastStep, speedMinChilds3, speedMaxChilds3);
        speedchild5UpDown = Clamp(speedchild5UpDown - speedchild5UpDown / kUpDownRate, speedMinchild5UpDown,
                                  speedMaxchild5UpDown);
    }
    RideMove();
}

// Runs every frame from the moment isStoping is set until StopRide clears it. The flags userFalled
// and isPlayerFree make the one-time calls happen in the first of these frames only. The keeper is
// therefore released when the wind-down begins, not when the ride stands still.
void Ride::StopBranch() {
    if (isUserFallable && !userFalled) {
        userFalled = true;
        if (rideManager) rideManager->UserFall();
    }
    SetIsBack(true);
    if (!isPlayerFree && !hasManager) {
        isPlayerFree = true;
        if (rideManager) rideManager->PlayerFree();
        UiManager::instance()->StopRideBar(defaultSpeed);
    }
    // The step is a share of the minimum speed, so a ride at speedMin needs about kWindDownMain
    // frames to stop and one at twice speedMin about double that. The child speeds follow the same
    // rule with their own divisors.
    speed = Clamp(speed - speedMin / kWindDownMain, 0, speedMax);
    speedChilds = Clamp(speedChilds - speedMinChilds / kWindDownChilds, 0, speedMaxChilds);
    speedChilds2 = Clamp(speedChilds2 - speedMinChilds2 / kWindDownChilds2, 0, speedMaxChilds2);
    speedChilds3 = Clamp(speedChilds3 - speedMinChilds3 / kWindDownChilds3, 0, speedMaxChilds3);
    speedchild5UpDown =
        Clamp(speedchild5UpDown - speedchild5UpDown / kUpDownWindDown, 0, speedMaxchild5UpDown);
    // A keeper's train rolls home at no less than its rest speed; the run
    // ends when it reaches the station (RailStop).
    const bool trainOnTheWay = TrainOnTheWay();
    if (trainOnTheWay) speedChilds = std::max(speedChilds, speedMinChilds);

    // The up-down speed is left out of this test: it shrinks by a fraction of itself and so only
    // creeps toward zero.
    if (speed > 0 || speedChilds > 0 || speedChilds2 > 0 || speedChilds3 > 0 || trainOnTheWay) {
        RideMove();
    } else if (!isUfo) {
        StopRide();
    } else if (!isUfoStoping) {
        // isStoping stays set during the bounce, so this branch is reached again every frame; the
        // flag keeps a second tween from starting. With the tested speeds at zero RideMove is not
        // called, so nothing else turns the main part meanwhile.
        isUfoStoping = true;
        Transform& main = *mainRotationObj;
        // The tween turns the short way, so the bounce lasts by the angles
        // taken the short way across 360 too.
        const Vector3 e = main.LocalEulerAngles();
        // From 350 to 10 degrees DeltaAngle gives 20, where plain subtraction would give -340 and
        // make the bounce 17 times as long.
        const Vector3 turn{engine::Mathf::DeltaAngle(e.x, kUfoRestEuler.x),
                           engine::Mathf::DeltaAngle(e.y, kUfoRestEuler.y),
                           engine::Mathf::DeltaAngle(e.z, kUfoRestEuler.z)};
        const float d = turn.Magnitude();
        Ref<Ride> self(this);
        Tween::LocalRotate(main, kUfoRestEuler, kUfoBounceSecondsPerDegree * d)
            .SetEase(Ease::OutBounce)
            .OnComplete([self] {
                if (self) self->StopRide();
            });
    }
}

void Ride::SetIsBack(bool value) {
    if (rideAnim) rideAnim->SetBool("IsBack", value);
}

// ---- applying the speeds ----------------------------------------------------

void Ride::RideMove() {
    if (isDragonBoat) return;
    const float dt = GetWorld().GetTime().deltaTime;
    // The applied speed is in degrees per second along the axis: with axis (0, 0, 1), speed 90 and
    // a frame of 0.02 s the part turns 1.8 degrees.
    auto turn = [dt](Transform& part, Vector3 axis, float applied) {
        part.SetLocalEulerAngles(part.LocalEulerAngles() + axis * applied * dt);
    };
    auto turnAll = [&](const std::vector<Ref<Transform>>& parts, Vector3 axis, float applied) {
        for (const Ref<Transform>& p : parts)
            if (p) turn(*p, axis, applied);
    };

    Transform& main = *mainRotationObj;
    s1 = Clamp(s1 + kAppliedStep, kAppliedFloor, speed);
    turn(main, dir, s1);
    s2 = Clamp(s2 + kAppliedStep, kAppliedFloor, speedChilds);
    turnAll(childRotations, childDir, s2);
    s3 = Clamp(s3 + kAppliedStep, kAppliedFloor, speedChilds2);
    turnAll(child2Rotations, child2Dir, s3);
    s4 = Clamp(s4 + kAppliedStep, kAppliedFloor, speedChilds3);
    turnAll(child3Rotations, child3Dir, s4);

    if (!isRideBus && !child4RotationsGlobalZero.empty()) {
        // Parts like seats hang toward a fixed world orientation; they are
        // pulled faster while the main part leans past half a turn.
        const float k = main.LocalEulerAngles().z > 180.0f ? 7.0f : 5.0f;
        // The share of the remaining angle closed in this frame. At speed 60 and 0.02 s it is 0.9
        // with k at 5 and 0.94 with k at 7. At speed 15 or below with k at 5 it is 0 and the parts
        // are not corrected; the upper limit of 1 prevents overshooting.
        const float pull = Clamp((speed - 20.0f + k) * dt, 0, 1);
        for (const Ref<Transform>& p : child4RotationsGlobalZero) {
            if (!p) continue;
            const Vector3 cur = p->EulerAngles();
            p->SetEulerAngles(cur + (globalZeroEular - cur) * pull);
        }
    }

    s5 = Clamp(s5 + kAppliedStep, kAppliedFloor, speedchild5UpDown);
    // Here the speed is used as a position: the product is the local height itself, not a change
    // to it. speedMinchild5UpDown and speedMaxchild5UpDown thus limit both the target speed and
    // the height.
    const float height = Clamp(child5UpDownDir.y * s5, speedMinchild5UpDown, speedMaxchild5UpDown);
    for (const Ref<Transform>& p : child5UpDown) {
        if (!p) continue;
        Vector3 local = p->LocalPosition();
        local.y = height;
        p->SetLocalPosition(local);
    }
    if (isParkRail1 && !hasManager) PaceTrain();
}

// True while a keeper's train still follows its track. StopBranch uses it to hold off StopRide
// even when the wheels' speeds would allow it; RailStop clears follow and so ends the wait.
bool Ride::TrainOnTheWay() const {
    if (!isParkRail1 || hasManager || !rideStart) return false;
    const engine::SplineFollower* follower = MainFollower();
    return follower && follower->follow;
}

// Example with railFollowSpeed_ 10 and c1Def 60: wheels at s2 = 90 give a pace of 15 and wheels at
// 30 give 5, raised to 10 once isStoping is set. A c1Def that is not positive skips the division
// and gives the plain 10.
void Ride::PaceTrain() {
    engine::SplineFollower* follower = MainFollower();
    if (!follower) return;
    // The train runs at its own pace while the wheels turn at their rest
    // speed, and in proportion to them otherwise; homeward no slower than
    // its own pace, so it always gets back.
    float pace = c1Def > 0.0f ? railFollowSpeed_ * s2 / c1Def : railFollowSpeed_;
    pace = std::max(pace, isStoping ? railFollowSpeed_ : 0.0f);
    follower->followSpeed = pace;
}

// ---- timed sequences ----------------------------------------------------------

engine::Routine Ride::StopingRideAfterTime(float t) {
    co_await WaitForSeconds{t};
    isStoping = true;
}

// Each kind of ride ends its managed run differently. Small boats and toy rides stop moving, pause
// for a random time and call StopRide from here. A train runs until RailStop, a boat until its
// last swing cycle, and other rides drive themselves for rideTime and then wind down through
// StopBranch.
engine::Routine Ride::StartRideWithManager() {
    if (isWaterBoatSmall) {
        engine::SplineFollower* follower = GetComponent<engine::SplineFollower>();
        if (follower) follower->SetEnabled(true);
        co_await WaitForSeconds{rideTime};
        if (follower) follower->SetEnabled(false);
        co_await WaitForSeconds{engine::Random::Range(kManagedEndPauseMin, kManagedEndPauseMax)};
        StopRide();
    } else if (isToyRide) {
        engine::Animator* anim =
            mainRotationObj ? mainRotationObj->GetComponent<engine::Animator>() : nullptr;
        // The integer Range excludes its upper bound, so the added 1 lets kToyRideMax be drawn as
        // well. IsRide goes back to 0 when the time is up.
        if (anim) anim->SetInteger("IsRide", engine::Random::Range(kToyRideMin, kToyRideMax + 1));
        co_await WaitForSeconds{rideTime};
        if (anim) anim->SetInteger("IsRide", 0);
        co_await WaitForSeconds{engine::Random::Range(kManagedEndPauseMin, kManagedEndPauseMax)};
        StopRide();
    } else if (isParkRail1) {
        if (engine::SplineFollower* follower = MainFollower()) follower->follow = true;
    } else if (isDragonBoat) {
        // The swing program ends the run.
    } else {
        isAuto = true;
        co_await WaitForSeconds{rideTime};
        isStoping = true;
    }
}

// Gives each light a material drawn independently, so neighbours can match and a light can keep
// the one it has. The random waits keep rides that start together from changing in step.
engine::Routine Ride::LightEffects() {
    co_await WaitForSeconds{engine::Random::Range(kLightFirstWaitMin, kLightFirstWaitMax)};
    for (;;) {
        if (!lightMatt.empty()) {
            const int count = static_cast<int>(lightMatt.size());
            for (const Ref<engine::MeshRenderer>& light : lights)
                if (light)
                    light->sharedMaterial = lightMatt[static_cast<size_t>(engine::Random::Range(0, count))];
        }
        co_await WaitForSeconds{engine::Random::Range(kLightWaitMin, kLightWaitMax)};
    }
}

void Ride::SetAllLights(const std::shared_ptr<engine::Material>& material) {
    for (const Ref<engine::MeshRenderer>& light : lights)
        if (light) light->sharedMaterial = material;
}

// Gives null when there is no main object or it carries no follower, so callers test the result
// before using it.
engine::SplineFollower* Ride::MainFollower() const {
    return mainRotationObj ? mainRotationObj->GetComponent<engine::SplineFollower>() : nullptr;
}

// ---- the swinging boat ------------------------------------------------------------

void Ride::DragonRide() {
    Transform& hull = *mainRotationObj;
    Ref<Ride> self(this);
    Ref<Transform> hullRef(&hull);
    dragonT1 = Tween::LocalRotate(hull, Vector3{0, 0, -dragonAngle}, timeDragon)
                   .SetEase(Ease::InOutQuad)
                   .OnComplete([self, hullRef] {
                       if (!self || !hullRef) return;
                       Ride& ride = *self;
                       ride.dragonT2 =
                           Tween::LocalRotate(*hullRef, Vector3{0, 0, ride.dragonAngle + kDragonReturnExtra},
                                              ride.timeDragon)
                               .SetEase(Ease::InOutQuad)
                               .OnComplete([self] {
                                   if (self) self->DragonCycleEnd();
                               });
                   });
}

// Decides what follows a finished cycle. Up to kDragonGrowingCycles the swing widens and its leg
// time changes by kDragonGrowTime; after that both are reduced again. The first shrinking cycle
// also releases the keeper and sets isStoping, unless the timer's wind-down has done so already.
void Ride::DragonCycleEnd() {
    dragonT1.Reset();
    currentRoundDragon += 1;
    if (currentRoundDragon <= kDragonGrowingCycles) {
        dragonAngle = Clamp(dragonAngle + kDragonGrowAngle, 0, kDragonMaxAngle);
        timeDragon = Clamp(timeDragon + kDragonGrowTime, kDragonMinTime, kDragonMaxTime);
        DragonRide();
        return;
    }
    dragonAngle = Clamp(dragonAngle - kDragonShrinkAngle, 0, kDragonMaxAngle);
    timeDragon = Clamp(timeDragon - kDragonShrinkTime, kDragonMinTime, kDragonMaxTime);
    if (!isPlayerFree) {
        isPlayerFree = true;
        if (rideManager) rideManager->PlayerFree();
        UiManager::instance()->StopRideBar(defaultSpeed);
        isStoping = true;
    }
    if (currentRoundDragon >= kDragonCycles) {
        // This tween is kept in neither dragonT1 nor dragonT2, so the kills in StopRide leave it
        // running and the hull still settles.
        Tween::LocalRotate(*mainRotationObj, Vector3{0, 0, kDragonRestZ}, kDragonRestSeconds)
            .SetEase(Ease::InOutQuad);
        StopRide();
        return;
    }
    DragonRide();
}

// Uses the boat's speed as a time scale, so a speed of 2 plays a leg in half of timeDragon. The
// return leg gets a lower, separately capped scale. StopBranch does not call this, so the
// wind-down does not alter the pace of the swing.
void Ride::SetSpeedDragon() {
    if (dragonT1.WasSet()) dragonT1.SetTimeScale(speed);
    if (dragonT2.WasSet())
        dragonT2.SetTimeScale(
            Clamp(speed - kDragonReturnScaleOffset, kDragonMinSpeed, kDragonReturnScaleMax));
}

// ---- the spline UFO ------------------------------------------------------------------

void Ride::UFO_2Ride() {
    engine::SplineFollower* follower = MainFollower();
    if (!follower) return;
    Ref<engine::SplineFollower> f(follower);
    auto setFraction = [f](float v) {
        if (f) f->SetPercent(v, false);
    };
    Tween::Float(kUfoSplineStart, 1.0f, kUfoSplineLegSeconds, setFraction)
        .SetEase(Ease::InOutCubic)
        .SetLink(*follower)
        .OnComplete([f, setFraction] {
            if (!f) return;
            Tween::Float(1.0f, 0.0f, kUfoSplineLegSeconds, setFraction)
                .SetEase(Ease::InOutCubic)
                .SetLoops(kUfoSplineYoyoLegs, LoopType::Yoyo)
                .SetLink(*f)
                .OnComplete([f, setFraction] {
                    if (!f) return;
                    // The start value is read from the follower because the yoyo's end depends on
                    // its leg count: an odd number of legs ends at 0, an even number at 1.
                    Tween::Float(static_cast<float>(f->GetPercent()), kUfoSplineStart, kUfoSplineHomeSeconds,
                                 setFraction)
                        .SetEase(Ease::InOutCubic)
                        .SetLink(*f);
                });
        });
}
