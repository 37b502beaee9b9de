#pragma once
// The motion of one ride while a run is in progress. The ride's station
// starts a run for the keeper (who drives the speed by holding the screen)
// or for a hired manager (the ride drives itself). Every frame the control
// law raises or lowers the target speeds of the main part, three groups of
// sub-parts and the up/down parts, and the applied speeds follow them; the
// lights flicker, the ride's animator and decorative tweens play, and the
// kind flags switch on the special programs: the swinging boat's swing
// cycles and the spline UFO's back-and-forth travel.
//
// Speeds are degrees per second per unit of axis length. Per-frame speed
// changes are fixed steps per frame (the game runs at 60 frames per
// second); movements are scaled by the frame time. Every wait is seconds of
// scaled game time.
//
// The station hears of three moments: the keeper is released (PlayerFree),
// the riders are thrown off (UserFall), and the run is over (StopRide).
#include <memory>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Animator;
class Material;
class MeshRenderer;
class SplineFollower;
class Transform;
}  // namespace engine
class RideManager;
class TweenAnimation;

class Ride : public engine::Behaviour {
    PARK_COMPONENT(Ride, engine::Behaviour)

public:
    // ---- scene data and run state, in declared order ---------------------
    // Axis and rate factor of the main part: its local Euler angles change by
    // dir x applied speed x frame time.
    engine::Vector3 dir{0, 1, 0};
    float speed = 0;     // target speed of the main part; its scene value is the speed at rest
    float speedMin = 0;  // coasting floor; also the wind-down rate (speedMin / 81 per frame)
    float speedMax = 0;
    engine::Ref<engine::Transform> mainRotationObj;

    engine::Vector3 childDir{0, 1, 0};
    std::vector<engine::Ref<engine::Transform>> childRotations;
    float speedChilds = 0, speedMinChilds = 0, speedMaxChilds = 0;

    engine::Vector3 child2Dir{0, 1, 0};
    std::vector<engine::Ref<engine::Transform>> child2Rotations;
    float speedChilds2 = 0, speedMinChilds2 = 0, speedMaxChilds2 = 0;

    engine::Vector3 child3Dir{0, 1, 0};
    std::vector<engine::Ref<engine::Transform>> child3Rotations;
    float speedChilds3 = 0, speedMinChilds3 = 0, speedMaxChilds3 = 0;

    // Only y is used: height factor of the up/down parts.
    engine::Vector3 child5UpDownDir{0, 1, 0};
    std::vector<engine::Ref<engine::Transform>> child5UpDown;
    // Up/down value; its floor and ceiling also bound the parts' local height.
    float speedchild5UpDown = 0, speedMinchild5UpDown = 0, speedMaxchild5UpDown = 0;

    std::vector<engine::Ref<engine::MeshRenderer>> lights;
    // Light looks; element 0 is the look at rest.
    std::vector<std::shared_ptr<engine::Material>> lightMatt;
    // Parts pulled toward the world orientation globalZeroEular while moving.
    std::vector<engine::Ref<engine::Transform>> child4RotationsGlobalZero;
    engine::Vector3 globalZeroEular{360.0f, 23.09f, 270.0f};  // degrees

    // Ride kinds.
    bool isDragonBoat = false;      // swinging boat (the swing program moves the hull)
    bool isWaterBoatSmall = false;  // a spline follower on this object carries the boat
    bool isToyRide = false;         // the main part's animator plays the ride
    bool isParkRail1 = false;       // the main part rides a rail to its end (RailStop)
    bool isUFO_2 = false;           // the main part travels back and forth on a spline
    bool isRideBus = false;         // turns to its rest pose at the end of a run

    engine::Ref<RideManager> rideManager;
    float rideTime = -1;  // seconds per run; -1: a keeper-driven run has no timed end
    // The ride's own animation: bools "RideStart" and "IsBack". May be empty.
    engine::Ref<engine::Animator> rideAnim;
    bool isUfo = false;                                 // ends a run with a bounce into a rest pose
    bool isUserFallable = false;                        // riders are thrown off when the run winds down
    std::vector<engine::Ref<TweenAnimation>> dotAnims;  // resumed during a run, eased back after

    bool isUfoStoping = false;                         // the rest-pose bounce has been started
    bool hasManager = false;                           // the current run is manager-driven
    float defaultSpeed = 0;                            // speed at creation
    bool userFalled = false;                           // riders were thrown off in this run
    float c1Def = 0, c2Def = 0, c3Def = 0, c4Def = 0;  // group and up/down targets at creation
    engine::RoutineHandle lightEffect;                 // the running light flicker
    bool isAuto = false;  // a manager-driven run accelerates as if the screen were held

    // Swing program state.
    float timeDragon = kDragonStartTime;    // seconds per half swing of the coming cycle
    float dragonAngle = kDragonStartAngle;  // degrees of amplitude of the coming cycle
    engine::TweenHandle dragonT1;           // the running outward half swing
    engine::TweenHandle dragonT2;           // the latest return half swing
    int currentRoundDragon = 0;             // swing cycles completed in this run

    bool rideStart = false;    // a run is in progress
    bool isStoping = false;    // the run is winding down
    bool isPlayerFree = true;  // the keeper has been released in this run
    // Applied speeds of the main part, the three groups and the up/down parts.
    float s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
    float s1Def = 0, s2Def = 0, s3Def = 0, s4Def = 0, s5Def = 0;

    static void RegisterFields(engine::TypeBuilder<Ride>& t);

    // ---- operations -------------------------------------------------------
    // Starts a run: self-running when IsManager, keeper-driven otherwise.
    void RideStart(bool IsManager);
    // Ends a rail run; the scene wires it to the end of the rail's path.
    void RailStop();

    void Awake() override;
    void Update() override;

    // ---- constants of the control law ------------------------------------
    static constexpr float kDriveStep = 0.5f;          // per frame while driving
    static constexpr float kCoastStep = 0.75f;         // per frame while coasting
    static constexpr float kWindDownMain = 81.0f;      // speedMin / 81 per frame
    static constexpr float kWindDownChilds = 95.0f;    // speedMinChilds / 95 per frame
    static constexpr float kWindDownChilds2 = 105.0f;  // speedMinChilds2 / 105 per frame
    static constexpr float kWindDownChilds3 = 125.0f;  // speedMinChilds3 / 125 per frame
    static constexpr float kUpDownRate = 375.0f;       // up/down value changes by x / 375 per frame
    static constexpr float kUpDownWindDown = 125.0f;   // and by x / 125 per frame in the wind-down
    static constexpr float kAppliedStep = 1.0f;        // applied speeds rise by at most this per frame
    static constexpr float kAppliedFloor = -250.0f;
    static constexpr float kDragonDriveStep = 0.005f;   // swinging boat, per frame while held
    static constexpr float kDragonCoastStep = 0.0035f;  // swinging boat, per frame otherwise
    static constexpr float kDragonMinSpeed = 1.0f;
    // Rest poses (local Euler angles, degrees) and their tweens (seconds).
    static constexpr engine::Vector3 kUfoRestEuler{0, 90, 270};
    static constexpr float kUfoBounceSecondsPerDegree = 0.07f;
    static constexpr engine::Vector3 kBusRestEuler{0, 0, -200};
    static constexpr float kBusRestSeconds = 1.5f;
    // Manager-driven small boat and toy ride: pause after the ride time.
    static constexpr float kManagedEndPauseMin = 1.75f, kManagedEndPauseMax = 2.5f;
    static constexpr int kToyRideMin = 1, kToyRideMax = 6;  // animator "IsRide", both ends included
    // Light flicker: first wait, then the wait between changes.
    static constexpr float kLightFirstWaitMin = 2.0f, kLightFirstWaitMax = 3.5f;
    static constexpr float kLightWaitMin = 0.1f, kLightWaitMax = 0.5f;
    // Swing program.
    static constexpr float kDragonStartTime = 1.9f, kDragonStartAngle = 11.0f;
    static constexpr float kDragonMinTime = 1.9f, kDragonMaxTime = 2.5f;
    static constexpr float kDragonMaxAngle = 85.0f;
    static constexpr float kDragonGrowAngle = 15.0f, kDragonGrowTime = 0.17f;
    static constexpr float kDragonShrinkAngle = 9.0f, kDragonShrinkTime = 0.15f;
    static constexpr float kDragonReturnExtra = 5.0f;  // degrees past the amplitude on the return
    static constexpr int kDragonGrowingCycles = 4;
    static constexpr int kDragonCycles = 8;
    static constexpr float kDragonRestZ = 11.0f, kDragonRestSeconds = 1.0f;
    static constexpr float kDragonReturnScaleMax = 1.3f, kDragonReturnScaleOffset = 0.15f;
    // Spline program: fractions of the path and seconds.
    static constexpr float kUfoSplineStart = 0.5f;
    static constexpr float kUfoSplineLegSeconds = 4.5f;
    static constexpr int kUfoSplineYoyoLegs = 4;
    static constexpr float kUfoSplineHomeSeconds = 3.5f;

private:
    // The train's own pace on its track (world units per second, its scene
    // value): the pace of a manager's run, and of a keeper's run while the
    // wheels turn at their rest speed.
    float railFollowSpeed_ = 0.0f;

    // The end of a run.
    void StopRide();
    // Applies the target speeds to the parts for this frame.
    void RideMove();
    void DriveBranch();
    void CoastBranch();
    void StopBranch();
    void SetIsBack(bool value);
    engine::Routine StopingRideAfterTime(float t);
    engine::Routine StartRideWithManager();
    engine::Routine LightEffects();
    // The swinging boat: one swing cycle; the swing tweens follow `speed`.
    void DragonRide();
    void DragonCycleEnd();
    void SetSpeedDragon();
    // The spline UFO: out to the end, four legs to and fro, home to the middle.
    void UFO_2Ride();
    engine::SplineFollower* MainFollower() const;
    // A keeper-driven train: whether it is still on its way round, and its
    // pace for this frame from its wheels' applied speed.
    bool TrainOnTheWay() const;
    void PaceTrain();
    void SetAllLights(const std::shared_ptr<engine::Material>& material);
};
