#include "visitors/UserManager.h"

#include <algorithm>

#include "core/ExtensionMethods.h"
#include "core/TorvMethods.h"
#include "engine/animation/Animator.h"
#include "engine/graphics/Renderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"

using engine::Random;
using engine::Ref;
using engine::Transform;
using engine::Tween;
using engine::Vector3;

PARK_REGISTER_COMPONENT(UserManager);

namespace {
// Entry walk, seconds of game time: the straight walk in from the spawn
// point, then the turn and the walk onto the paths.
constexpr float kEntryWalk = 5.0f;
constexpr float kEntryTurn = 0.5f;
constexpr float kEntryJoin = 2.0f;
// Pause between two new visitors: a draw in this range (seconds) times the
// pacing factor (quick while the crowd is small, slow afterwards).
constexpr float kSpawnPauseMin = 1.97f;
constexpr float kSpawnPauseMax = 2.97f;
constexpr float kQuickPacing = 1.5f;
constexpr float kSlowPacing = 7.5f;
// Seat totals at which reports bring one more visitor, and three more.
constexpr int kSeatsForOne = 15;
constexpr int kSeatsForThree = 31;
// Pause at an idle point before the next one (seconds of game time).
constexpr float kIdlePauseMin = 2.0f;
constexpr float kIdlePauseMax = 5.0f;
// Pop-in of a visitor leaving a ride (seconds).
constexpr float kPopIn = 0.5f;
}  // namespace

void UserManager::RegisterFields(engine::TypeBuilder<UserManager>& t) {
    PARK_FIELD(t, allUsers);
    PARK_FIELD(t, wayPointsIdle);
    PARK_FIELD(t, wayPointsIdle2);
    PARK_FIELD(t, wayPointsStarting);
    PARK_FIELD(t, parkUser);
    PARK_FIELD(t, UsersParent);
    PARK_FIELD(t, parkUserRagDoll);
    PARK_FIELD(t, TotalRidesSeats);
    PARK_FIELD(t, visitorsPerAddedSeat).Range(0, 10);
}

void UserManager::Awake() {
    isPointsIdle2 = IsPointsIdle_2();
}

void UserManager::Start() {
    for (engine::GameObject* marker : GetWorld().FindGameObjectsWithTag("WayPoint"))
        if (auto* r = marker->GetComponent<engine::MeshRenderer>()) r->SetEnabled(false);
    StartRoutine(AddPeople(kStartingVisitors));
}

engine::Routine UserManager::AddPeople(int p) {
    co_await engine::WaitForSeconds{1.0f};
    for (int i = 0; i < p; ++i) {
        if (returning_ > 0) {
            // One a frame, so that a big crowd costs no long frame.
            --returning_;
            PlaceReturningVisitor();
            co_await engine::NextFrame{};
            continue;
        }
        if (!wayPointsStarting.empty() && parkUser) {
            const int g = Random::Range(0, static_cast<int>(wayPointsStarting.size()));
            Transform& spawn = *wayPointsStarting[static_cast<size_t>(g)];
            engine::GameObject& go = GetWorld().Instantiate(parkUser->GetGameObject(), spawn.Position(),
                                                            engine::Quaternion::Identity());
            Transform& t = go.GetTransform();
            t.SetParent(UsersParent.Get(), true);
            t.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
            ParkUser* user = go.GetComponent<ParkUser>();
            user->SkinMatt();
            go.SetActive(true);

            // The template's behaviour and agent are off: tweens walk the
            // visitor in until it stands on the paths, telling its animator
            // how fast they carry it so that its walk plays.
            Ref<UserManager> self(this);
            Ref<ParkUser> walker(user);
            Ref<Transform> join(spawn.GetChild(1));
            Tween::Move(t, spawn.GetChild(0)->Position(), kEntryWalk)
                .OnUpdate(EntryPace(*user))
                .OnComplete([self, walker, join] {
                    if (!self || !walker || !join) return;
                    Transform& wt = walker->GetTransform();
                    const Vector3 to = join->Position();
                    Tween::LookAt(wt, to, kEntryTurn);
                    Tween::Move(wt, to, kEntryJoin)
                        .SetEase(engine::Ease::Linear)
                        .OnUpdate(EntryPace(*walker))
                        .OnComplete([self, walker] {
                            if (self && walker) self->FinishEntryWalk(*walker);
                        });
                });
        }
        const float pacing = allUsers.size() < static_cast<size_t>(kSmallCrowd) ? kQuickPacing : kSlowPacing;
        co_await engine::WaitForSeconds{Random::Range(kSpawnPauseMin, kSpawnPauseMax) * pacing};
    }
}

void UserManager::PlaceReturningVisitor() {
    Transform* at = GetRandomIdlePoint();
    if (!at || !parkUser) return;
    engine::GameObject& go =
        GetWorld().Instantiate(parkUser->GetGameObject(), at->Position(), engine::Quaternion::Identity());
    go.GetTransform().SetParent(UsersParent.Get(), true);
    ParkUser* user = go.GetComponent<ParkUser>();
    user->SkinMatt();
    go.SetActive(true);
    FinishEntryWalk(*user);
}

namespace {
// A tween's update call that tells a walker's animator its speed (units per
// second of game time) from how far it moved since the last call.
struct WalkPace {
    Ref<Transform> body;
    Ref<engine::Animator> anim;
    mutable Vector3 last;
    void operator()() const {
        if (!body || !anim) return;
        const float dt = body->GetWorld().GetTime().deltaTime;
        const Vector3 now = body->Position();
        if (dt > 0.0f) anim->SetFloat("Speed", (now - last).Magnitude() / dt);
        last = now;
    }
};
}  // namespace

engine::TweenCallback UserManager::EntryPace(ParkUser& user) {
    return WalkPace{&user.GetTransform(), user.anim, user.GetTransform().Position()};
}

void UserManager::FinishEntryWalk(ParkUser& user) {
    user.SetEnabled(true);
    if (user.agent) user.agent->SetEnabled(true);
    if (user.anim) user.anim->SetBool("IsStart", true);
    allUsers = ExtensionMethods::AddtoArray(allUsers, Ref<ParkUser>(user));
}

int UserManager::VisitorsForReport() const {
    if (TotalRidesSeats > kSeatsForThree) return 3;
    if (TotalRidesSeats >= kSeatsForOne) return 1;
    return 0;
}

void UserManager::TotalUserSeats(int n) {
    TotalRidesSeats += n;
    if (const int people = VisitorsForReport(); people > 0) StartRoutine(AddPeople(people));
}

void UserManager::SeatsAdded(int seats) {
    if (seats > 0 && visitorsPerAddedSeat > 0) StartRoutine(AddPeople(seats * visitorsPerAddedSeat));
}

void UserManager::ParkReturned() {
    // The starting crowd was there before.
    if (!parkReturned_) returning_ += kStartingVisitors;
    parkReturned_ = true;
}

void UserManager::StationReturned(int seats, int upgradeSeats) {
    ParkReturned();
    TotalRidesSeats += seats;
    const int people = VisitorsForReport() + std::max(0, upgradeSeats) * std::max(0, visitorsPerAddedSeat);
    returning_ += people;
    if (people > 0) StartRoutine(AddPeople(people));
}

Transform* UserManager::GetRandomIdlePoint() {
    const auto& list = isPointsIdle2 ? wayPointsIdle2 : wayPointsIdle;
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].Get();
}

int UserManager::RideAvailable(int requireUsers, Transform& pos, RideSeatTarget& manager) {
    allUsers = ExtensionMethods::RandomArray(allUsers);
    int count = 0;
    for (const Ref<ParkUser>& ref : allUsers) {
        if (count >= requireUsers) break;
        ParkUser* user = ref.Get();
        if (!user || !user->GetGameObject().ActiveSelf() || user->getState() != UserState::idle) continue;
        user->rideManager = &manager;
        user->SetTarget(&pos);
        user->SetState(UserState::goingToRide);
        ++count;
    }
    return count;
}

void UserManager::SendRandomIdle(ParkUser& user, bool setScaleAnim, bool isRandomTime) {
    user.GetGameObject().SetActive(true);
    if (setScaleAnim) {
        Transform& t = user.GetTransform();
        const Vector3 scale = t.LocalScale();
        t.SetLocalScale(Vector3::Zero());
        Tween::Scale(t, scale, kPopIn).SetEase(engine::Ease::OutBack);
    }
    if (!isRandomTime) {
        SetPosUser(user, UserState::idle);
        return;
    }
    // Owned by the manager, not the visitor: it also fires when the visitor
    // has boarded meanwhile, and the state check makes that harmless.
    Ref<ParkUser> ref(user);
    TorvMethods::Wait(
        [this, ref] {
            if (ref && ref->getState() == UserState::idle) ref->SetTarget(GetRandomIdlePoint());
        },
        Random::Range(kIdlePauseMin, kIdlePauseMax), *this);
}

void UserManager::SetPosUser(ParkUser& user, UserState state) {
    user.SetState(state);
    user.SetTarget(GetRandomIdlePoint());
}

void UserManager::SetPointIdle2() {
    SetIsPointsIdle_2(true);
    isPointsIdle2 = true;
}
