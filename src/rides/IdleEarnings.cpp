/*
 * Estimates what managed rides earned while the game was away and holds the amount until the
 * player collects it. During play, Update times the cycles of managed rides and stores them at
 * intervals with a last-seen stamp. On start and on resume, Return multiplies the time since that
 * stamp by a rate built from the stored cycles and adds the result to a pending amount in Prefs.
 * The station list must be filled first, because the rate is summed over it.
 */
#include "rides/IdleEarnings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/StoredProperty.h"
#include "core/TorvMethods.h"
#include "economy/MoneyManager.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/WallClock.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "rides/RideManager.h"
#include "ui/SoundManager.h"
#include "ui/ZentGameEvents.h"

PARK_REGISTER_COMPONENT(IdleEarnings);

void IdleEarnings::RegisterFields(engine::TypeBuilder<IdleEarnings>& t) {
    PARK_FIELD(t, efficiency).Range(0.0, 1.0);
    PARK_FIELD(t, maxAwaySeconds).Range(0.0, 30.0 * 24 * 3600);
    // Cut to whole seconds where it is used; a value below 1 would become 0 and make Update store
    // and save on every frame.
    PARK_FIELD(t, stampSeconds).Range(1.0, 3600.0);
    PARK_FIELD(t, unmeasuredCycleSeconds).Range(1.0, 3600.0);
    PARK_FIELD(t, panel);
    PARK_FIELD(t, txtEarned);
    PARK_METHOD(t, BtnCollectIdle);
}

namespace {
const std::string kLastSeenKey(StoreKeys::kIdleLastSeen);
const std::string kPendingKey(StoreKeys::kIdlePending);

bool Earns(const RideManager& r) {
    return (!r.isBuiltRequire || r.isBuilt()) && !r.isOnlyForBuild && r.hasManager();
}
}  // namespace

// Counts seconds from kEpochUnixSeconds and clamps them to fit the int kept in Prefs. The lowest
// int is left out because StoreLastSeen uses it as the default for a missing stamp, which a real
// stamp must exceed.
int IdleEarnings::NowStamp() {
    const int64_t s = engine::WallClock::Now() - kEpochUnixSeconds;
    return static_cast<int>(
        std::clamp<int64_t>(s, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max()));
}

void IdleEarnings::FindStations() {
    stations_.clear();
    for (RideManager* ride : GetWorld().FindObjectsOfType<RideManager>(true)) {
        Station s;
        s.ride = ride;
        s.cycleKey = StoreKeys::Compose(StoreKeys::kIdleCyclePrefix, ride->GetGameObject().Name());
        // Keeps the first Update from taking a ride that is already running for a fresh start, as
        // its real start time is unknown.
        s.wasRunning = ride->rideStart;
        stations_.push_back(std::move(s));
    }
}

void IdleEarnings::Start() {
    FindStations();
    Return();
}

bool IdleEarnings::AnyManaged() const {
    for (const Station& s : stations_)
        if (const RideManager* r = s.ride.Get(); r && Earns(*r)) return true;
    return false;
}

float IdleEarnings::CycleSeconds(const RideManager& ride) const {
    const float stored = engine::Prefs::GetFloat(
        StoreKeys::Compose(StoreKeys::kIdleCyclePrefix, ride.GetGameObject().Name()), 0.0f);
    // A stored value that is not a sensible length of time counts as untimed.
    return std::isfinite(stored) && stored >= 1.0f ? stored : unmeasuredCycleSeconds;
}

double IdleEarnings::AwayRate() const {
    double perSecond = 0.0;
    for (const Station& s : stations_) {
        const RideManager* r = s.ride.Get();
        if (!r || !Earns(*r)) continue;
        // A fare of 25 with 4 seats and a 20 second cycle adds 25 x 4 / 20 = 5 per second; an
        // efficiency of 0.5 then leaves 2.5.
        perSecond += static_cast<double>(r->Fare()) * r->currentSeats / CycleSeconds(*r);
    }
    return perSecond * efficiency;
}

float IdleEarnings::SmallestFare() const {
    float smallest = 0.0f;
    for (const Station& s : stations_) {
        const RideManager* r = s.ride.Get();
        if (!r || !Earns(*r) || r->Fare() <= 0) continue;
        const float fare = static_cast<float>(r->Fare());
        if (smallest == 0.0f || fare < smallest) smallest = fare;
    }
    return smallest > 0.0f ? smallest : 1.0f;
}

float IdleEarnings::Pending() const {
    const float p = engine::Prefs::GetFloat(kPendingKey, 0.0f);
    return std::isfinite(p) && p > 0.0f ? p : 0.0f;
}

void IdleEarnings::Return() {
    const int now = NowStamp();
    nextStamp_ = engine::WallClock::Now() + static_cast<int64_t>(stampSeconds);
    if (!engine::Prefs::HasKey(kLastSeenKey)) {
        if (AnyManaged()) engine::Log::Info("while away: nothing earned, no last-seen time was stored");
        engine::Prefs::SetInt(kLastSeenKey, now);
        engine::Prefs::Save();
        ShowPanel();
        return;
    }
    const int seen = engine::Prefs::GetInt(kLastSeenKey, now);
    if (now < seen) {
        // The clock was set back, or the stored time lies ahead: this start
        // earns nothing, and the stored time stays, so the same stretch of
        // the calendar cannot pay twice.
        if (AnyManaged())
            engine::Log::Info("while away: nothing earned, the clock reads " +
                              std::to_string(static_cast<int64_t>(seen) - now) +
                              " s before the last time the game was seen");
        ShowPanel();
        return;
    }
    // Subtracted as doubles, since two int stamps can lie further apart than an int can hold. At
    // 2.5 per second, 3601 seconds below the cap give 9002.5, floored to 9002.
    const double away = std::min<double>(static_cast<double>(now) - seen, maxAwaySeconds);
    const float earned = static_cast<float>(std::floor(AwayRate() * away));
    // One save: the amount and the moved stamp reach the disk together.
    if (earned > 0.0f) engine::Prefs::SetFloat(kPendingKey, Pending() + earned);
    engine::Prefs::SetInt(kLastSeenKey, now);
    engine::Prefs::Save();
    ShowPanel();
}

void IdleEarnings::StoreLastSeen() {
    const int now = NowStamp();
    for (Station& s : stations_) {
        // Positive only when Update has timed a cycle since the last store. Clearing it makes the
        // next blend start from the stored value.
        if (s.cycle <= 0.0f) continue;
        engine::Prefs::SetFloat(s.cycleKey, s.cycle);
        s.cycle = 0.0f;
    }
    // The stamp only moves forward, so storing after the clock was set back cannot reopen time
    // that was already paid.
    if (now > engine::Prefs::GetInt(kLastSeenKey, std::numeric_limits<int>::min()))
        engine::Prefs::SetInt(kLastSeenKey, now);
    engine::Prefs::Save();
}

void IdleEarnings::Update() {
    const double t = GetWorld().GetTime().time;
    for (Station& s : stations_) {
        RideManager* r = s.ride.Get();
        if (!r) continue;
        const bool running = r->rideStart;
        // Acts on the change from stopped to running. A cycle is timed only if this start and the
        // previous one were both managed, so an unmanaged start breaks the chain.
        if (running && !s.wasRunning) {
            const bool managed = r->hasManager();
            // One managed cycle: from a self-started run to the next one.
            if (managed && s.lastStartManaged && s.lastStart >= 0.0) {
                const float timed = static_cast<float>(t - s.lastStart);
                const float before = s.cycle > 0.0f ? s.cycle : engine::Prefs::GetFloat(s.cycleKey, 0.0f);
                // With 20 s before and 30 s timed, the value moves from 20 by kCycleBlend of the
                // 10 s gap. Without a usable earlier value the new timing is taken whole.
                s.cycle =
                    std::isfinite(before) && before >= 1.0f ? before + (timed - before) * kCycleBlend : timed;
            }
            s.lastStart = t;
            s.lastStartManaged = managed;
        }
        s.wasRunning = running;
    }
    if (engine::WallClock::Now() >= nextStamp_) {
        nextStamp_ = engine::WallClock::Now() + static_cast<int64_t>(stampSeconds);
        StoreLastSeen();
    }
}

// Storing on pause also puts the latest cycle timings into Prefs, where Return reads them on
// resume.
void IdleEarnings::OnApplicationPause(bool paused) {
    if (paused)
        StoreLastSeen();
    else
        Return();
}

void IdleEarnings::OnApplicationQuit() {
    StoreLastSeen();
}

void IdleEarnings::ShowPanel() {
    engine::GameObject* p = panel.Get();
    const float pending = Pending();
    // A smaller amount stays pending and can grow over later absences until it reaches one fare.
    if (pending < SmallestFare()) return;
    if (engine::Text* text = txtEarned.Get()) {
        const SmallCurrency c = TorvMethods::GetSmallCurrency(pending, MidpointRounding::ToEven, false, 2);
        text->SetText("While you were away your managers earned $" + c.number + c.unit);
    }
    if (p) p->SetActive(true);
}

void IdleEarnings::BtnCollectIdle() {
    // Read before the stored amount is cleared, as this is the sum credited below; a second press
    // finds zero and adds nothing.
    const float pending = Pending();
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
    if (pending <= 0.0f) return;
    // Emptied before the credit: both reach the disk in the credit's save,
    // and should they ever not, the amount is lost rather than paid twice.
    engine::Prefs::SetFloat(kPendingKey, 0.0f);
    MoneyManager::instance()->AddMoney(pending);
    SoundManager::instance()->Collect();
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Success);
}
