#pragma once
// The park's crowd: creates the visitors one by one and walks each in from
// a spawn point, grows the crowd as ride stations report their seats, sends
// idle visitors to stations with free seats and back to wandering after a
// ride, and picks the idle points visitors wander to.
//
// A park the player comes back to (rides bought in an earlier game) has its
// crowd again from the start: the starting visitors, and those its rides'
// seat reports and restored seat upgrades bring at start, stand on its
// paths at once, at random idle points, instead of walking in one by one.
// Visitors for what is bought later walk in as ever.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/StoredProperty.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TweenHandle.h"
#include "visitors/ParkUser.h"
#include "visitors/RideSeatTarget.h"
#include "visitors/UserState.h"

class UserManager : public MonoSingleton<UserManager> {
    PARK_COMPONENT(UserManager, MonoSingleton<UserManager>)

public:
    // The limp figure a ride throws its riders off as.
    engine::Ref<engine::Transform> parkUserRagDoll;
    // Running sum of the seats ride stations have reported.
    int TotalRidesSeats = 0;
    // Visitors who walk in for each seat a ride gains by an upgrade: one to
    // sit in it and one on the way (a cycle is mostly walking; the visitors
    // of a finished park idle in the second area and cross to the first).
    int visitorsPerAddedSeat = 2;
    static void RegisterFields(engine::TypeBuilder<UserManager>& t);

    // Stored under "IsPointsIdle_2": visitors idle in the second park area.
    bool IsPointsIdle_2() const { return pointsIdle2Store_.Get(); }
    void SetIsPointsIdle_2(bool value) { pointsIdle2Store_.Set(value); }

    // A ride station reports its seats; more visitors come as the sum grows.
    void TotalUserSeats(int n);
    // A ride gained `seats` seats by upgrades: visitorsPerAddedSeat more
    // visitors for each walk in, starting a second from now.
    void SeatsAdded(int seats);
    // At start, before the first frame's end: a ride bought in an earlier
    // game stands again, so the park's crowd is there already.
    void ParkReturned();
    // A ride bought in an earlier game is set up again: it reports its seats
    // (as TotalUserSeats) and the seat upgrades it stands with (as
    // SeatsAdded), and the visitors they bring are there already.
    void StationReturned(int seats, int upgradeSeats);
    // Visitors still to come who stand on the paths at once.
    int ReturningVisitors() const { return returning_; }
    // A random idle point of the list in use (null only in a faulty scene).
    engine::Transform* GetRandomIdlePoint();
    // Sends up to requireUsers idle visitors to pos for the station; returns
    // how many went.
    int RideAvailable(int requireUsers, engine::Transform& pos, RideSeatTarget& manager);
    // Shows the visitor again and puts it back to wandering: at once, or
    // after a pause of 2-5 s when isRandomTime.
    void SendRandomIdle(ParkUser& user, bool setScaleAnim, bool isRandomTime);
    // Switches to the second idle list for good (also after a restart).
    void SetPointIdle2();

    // Visitors that can be called to rides, in their current order.
    const std::vector<engine::Ref<ParkUser>>& AllUsers() const { return allUsers; }
    bool UsesSecondIdlePoints() const { return isPointsIdle2; }

    // Creation step of its own: registration happens on the first instance() read.
    void Awake() override;
    void Start() override;

    // Pacing of the crowd's growth.
    static constexpr int kStartingVisitors = 26;
    static constexpr int kSmallCrowd = 7;  // below this, visitors come quickly

private:
    engine::Routine AddPeople(int p);
    // The visitors a seat report brings (TotalUserSeats's rule).
    int VisitorsForReport() const;
    // A visitor of the crowd the park had, at a random idle point.
    void PlaceReturningVisitor();
    void FinishEntryWalk(ParkUser& user);
    // Sets the visitor's "Speed" from how fast the entry-walk tween carries
    // it (its behaviour, which does that later, is still off).
    static engine::TweenCallback EntryPace(ParkUser& user);
    void SetPosUser(ParkUser& user, UserState state);

    std::vector<engine::Ref<ParkUser>> allUsers;
    std::vector<engine::Ref<engine::Transform>> wayPointsIdle;
    std::vector<engine::Ref<engine::Transform>> wayPointsIdle2;
    // Spawn points: child 0 ends the straight entry walk, child 1 is where
    // the visitor joins the walkable area.
    std::vector<engine::Ref<engine::Transform>> wayPointsStarting;
    engine::Ref<ParkUser> parkUser;  // the visitor template
    engine::Ref<engine::Transform> UsersParent;
    bool isPointsIdle2 = false;
    bool parkReturned_ = false;
    int returning_ = 0;
    StoredFlag pointsIdle2Store_{std::string(StoreKeys::kIsPointsIdle2), FlagRule::OneIsTrue, 0};
};
