#pragma once
// Watches the real park's crowd frame by frame, as a player would judge it:
// how long a visitor walks to a ride, how long one stands still on its way
// somewhere, how often two bodies overlap, how long visitors stand inside
// the keeper's body, and single-frame jumps faster than any walk. Used by
// the whole-park crowd tests (half-hour autoplays) and by tools/crowd-trials
// (two-hour autoplays of several seeds).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "visitors/ParkUser.h"

// Mean speed of the visitors walking a path, units per second (0 when none
// does).
inline double WalkingPace(const engine::World& world) {
    double sum = 0;
    int n = 0;
    for (ParkUser* v : world.FindObjectsOfType<ParkUser>()) {
        const engine::NavMeshAgent* a = v->agent.Get();
        if (!a || !v->GetGameObject().ActiveInHierarchy() || !a->HasPath()) continue;
        sum += a->Velocity().Magnitude();
        ++n;
    }
    return n ? sum / n : 0.0;
}

struct CrowdFigures {
    // A called visitor boards within kRideWalkLimit seconds (a walk across
    // both areas takes about 70 s at a middling pace), or, for the slowest
    // visitors on the longest ways, within kRideWalkSlack times its own way
    // at its own pace: a visitor of pace 0.75 needs over 90 s to cross both
    // areas.
    static constexpr double kRideWalkLimit = 90.0;
    static constexpr double kRideWalkSlack = 1.15;
    double longestRideWalk = 0;      // seconds from being called to boarding
    double longestRideWalkPace = 0;  // its way at its pace, seconds
    std::string longestRideWalkWho;  // "name from T s"
    int lateRideWalks = 0;           // walks that took longer than the limits above
    std::string lateRideWalkWho;
    double longestStandStill = 0;  // seconds, away from the visitor's goal
    std::string longestStandStillWho;
    long visitorSamples = 0;  // once a second, each walking visitor
    long overlapSamples = 0;  // of those, overlapping another by more than a body
    double insideKeeper = 0;  // visitor-seconds with the centre inside the keeper's body
    int shoves = 0;           // single frames faster than 1.5 x the visitor's top pace
    double fastestShove = 0;  // units per second
    std::string fastestShoveWho;
    double OverlapShare() const {
        return visitorSamples ? static_cast<double>(overlapSamples) / static_cast<double>(visitorSamples)
                              : 0.0;
    }
    std::string Text() const {
        char line[768];
        std::snprintf(line, sizeof line,
                      "longest ride walk %.1f s (%s; its way at its pace %.1f s); late ride walks %d%s%s; "
                      "longest stand-still %.0f s (%s); overlap %.4f%% of "
                      "%ld samples; inside the keeper %.1f s; shoves %d (fastest %.2f u/s, %s)",
                      longestRideWalk, longestRideWalkWho.c_str(), longestRideWalkPace, lateRideWalks,
                      lateRideWalks ? ", first " : "", lateRideWalkWho.c_str(), longestStandStill,
                      longestStandStillWho.c_str(), 100.0 * OverlapShare(), visitorSamples, insideKeeper,
                      shoves, fastestShove, fastestShoveWho.c_str());
        return line;
    }
};

class CrowdWatch {
public:
    // A visitor counts as standing still when it moved less than this in a
    // second (world units), more than kNearGoal from where it is going.
    static constexpr float kStillPerSecond = 0.3f;
    static constexpr float kNearGoal = 2.0f;
    // Jumps longer than this in one frame are placements (a rider let off at
    // the gate), not shoves.
    static constexpr float kPlacement = 2.0f;

    explicit CrowdWatch(engine::World& world) : world_(world) {}

    // Call after every frame.
    void AfterFrame() {
        const double now = world_.GetTime().time;
        const float dt = world_.GetTime().deltaTime;
        if (!keeper_) FindKeeper();
        const bool sample = now >= nextSample_;
        if (sample) nextSample_ = now + 1.0;
        // Riders too: a visitor that boards is switched off, and one let off
        // a ride may be called to the next ride within the same frame; seen
        // only while active, the two walks would count as one.
        world_.FindObjectsOfType(visitors_, true);
        walking_.clear();
        for (ParkUser* v : visitors_) {
            Track& t = tracks_[v];
            const bool live = v->GetGameObject().ActiveInHierarchy() && v->IsEnabled();
            const UserState state = v->getState();
            const engine::Vector3 at = v->GetTransform().Position();
            // Calls to rides: the way is measured once the path to the ride
            // is planned.
            const engine::NavMeshAgent* agent = v->agent.Get();
            if (live && state == UserState::goingToRide) {
                if (t.calledAt < 0) {
                    t.calledAt = now;
                    t.rideWalkPace = 0;
                    t.late = false;
                }
                if (t.rideWalkPace == 0 && agent && agent->HasPath() && agent->speed > 0)
                    t.rideWalkPace = agent->RemainingDistance() / agent->speed;
                const double walked = now - t.calledAt;
                if (walked > figures.longestRideWalk) {
                    figures.longestRideWalk = walked;
                    figures.longestRideWalkPace = t.rideWalkPace;
                    figures.longestRideWalkWho = Who(*v, t.calledAt);
                }
                if (!t.late && walked > std::max(CrowdFigures::kRideWalkLimit,
                                                 CrowdFigures::kRideWalkSlack * t.rideWalkPace)) {
                    t.late = true;
                    if (figures.lateRideWalks++ == 0) figures.lateRideWalkWho = Who(*v, t.calledAt);
                }
            } else {
                t.calledAt = -1;
            }
            // Shoves: a frame's move against the visitor's top pace.
            if (live && t.wasLive && agent && dt > 0) {
                const float moved = Flat(at - t.lastFrame);
                const float pace = moved / dt;
                if (moved < kPlacement && pace > 1.5f * agent->speed + 0.25f) {
                    ++figures.shoves;
                    if (pace > figures.fastestShove) {
                        figures.fastestShove = pace;
                        figures.fastestShoveWho = Who(*v, now);
                    }
                }
            }
            t.wasLive = live;
            t.lastFrame = at;
            if (!live || state == UserState::busy || !agent) {
                t.still = 0;
                t.haveSample = false;
                continue;
            }
            const float radius = agent->radius * BodyScale(*v);
            walking_.push_back({v, at, radius});
            if (keeper_) {
                const float d = Flat(at - keeper_->GetTransform().Position());
                if (d < keeperRadius_) figures.insideKeeper += dt;
            }
            if (!sample) continue;
            const engine::Transform* goal = v->Target();
            const bool nearGoal = goal && Flat(at - goal->Position()) <= kNearGoal;
            if (t.haveSample && !nearGoal && Flat(at - t.lastSample) < kStillPerSecond) {
                if (t.still == 0) t.stillFrom = now - 1.0;
                t.still += 1.0;
                if (t.still > figures.longestStandStill) {
                    figures.longestStandStill = t.still;
                    figures.longestStandStillWho = Who(*v, t.stillFrom);
                }
            } else {
                t.still = 0;
            }
            t.lastSample = at;
            t.haveSample = true;
        }
        if (!sample) return;
        for (size_t i = 0; i < walking_.size(); ++i) {
            ++figures.visitorSamples;
            for (size_t j = 0; j < walking_.size(); ++j) {
                if (i == j) continue;
                const float d = Flat(walking_[i].at - walking_[j].at);
                // Overlapping by more than a body: the centres closer than the
                // larger radius.
                if (d < std::max(walking_[i].radius, walking_[j].radius)) {
                    ++figures.overlapSamples;
                    break;
                }
            }
        }
    }

    CrowdFigures figures;

private:
    struct Track {
        double calledAt = -1;
        double rideWalkPace = 0;  // seconds, 0 until the path is planned
        bool late = false;
        double still = 0;
        double stillFrom = 0;
        bool wasLive = false;
        bool haveSample = false;
        engine::Vector3 lastFrame;
        engine::Vector3 lastSample;
    };
    struct Walker {
        ParkUser* user;
        engine::Vector3 at;
        float radius;
    };
    static float Flat(engine::Vector3 d) { return std::sqrt(d.x * d.x + d.z * d.z); }
    static float BodyScale(const ParkUser& v) {
        const engine::Vector3 s = v.GetTransform().LossyScale();
        return std::max(std::fabs(s.x), std::fabs(s.z));
    }
    static std::string Who(const ParkUser& v, double from) {
        char text[96];
        std::snprintf(text, sizeof text, "%s from %.0f s", v.Name().c_str(), from);
        return text;
    }
    void FindKeeper() {
        engine::GameObject* player = world_.FindByPath("Player");
        if (!player) return;
        keeper_ = player;
        if (const auto* c = player->GetComponent<engine::CapsuleCollider>()) keeperRadius_ = c->radius;
    }

    engine::World& world_;
    engine::GameObject* keeper_ = nullptr;
    float keeperRadius_ = 0.4f;
    double nextSample_ = 0;
    std::unordered_map<const ParkUser*, Track> tracks_;
    std::vector<ParkUser*> visitors_;
    std::vector<Walker> walking_;
};
