#include "rides/IdleEarnings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/MoneySum.h"
#include "core/StoredProperty.h"
#include "core/TorvMethods.h"
#include "economy/MoneyManager.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/WallClock.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Text.h"
#include "rides/RideManager.h"
#include "ui/SoundManager.h"
#include "ui/ZentGameEvents.h"

PARK_REGISTER_COMPONENT(IdleEarnings);

void IdleEarnings::RegisterFields(engine::TypeBuilder<IdleEarnings>& t) {
    PARK_FIELD(t, efficiency).Range(0.0, 1.0);
    PARK_FIELD(t, maxAwaySeconds).Range(0.0, 30.0 * 24 * 3600);
    PARK_FIELD(t, stampSeconds).Range(1.0, 3600.0);
    PARK_FIELD(t, unmeasuredCycleSeconds).Range(1.0, 3600.0);
    PARK_FIELD(t, minAwaySeconds).Range(0.0, 24.0 * 3600);
    PARK_FIELD(t, frameGapSeconds).Range(1.0, 24.0 * 3600);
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

// Calendar seconds (Unix) as stored: from kEpochUnixSeconds, within 32 bits.
int ToStamp(int64_t unixSeconds) {
    const int64_t s = unixSeconds - IdleEarnings::kEpochUnixSeconds;
    return static_cast<int>(
        std::clamp<int64_t>(s, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max()));
}
int64_t FromStamp(int stamp) {
    return static_cast<int64_t>(stamp) + IdleEarnings::kEpochUnixSeconds;
}
}  // namespace

int IdleEarnings::NowStamp() {
    return ToStamp(engine::WallClock::KeepableNow());
}

std::string IdleEarnings::AwayText(double seconds) {
    const int64_t minutes = std::max<int64_t>(1, static_cast<int64_t>(std::floor(seconds / 60.0)));
    if (minutes < 60) return std::to_string(minutes) + " min";
    const int64_t hours = minutes / 60;
    if (hours >= 48) return std::to_string(hours / 24) + " days";
    const int64_t rest = minutes % 60;
    return std::to_string(hours) + " h" + (rest > 0 ? " " + std::to_string(rest) + " min" : "");
}

void IdleEarnings::FindStations() {
    stations_.clear();
    for (RideManager* ride : GetWorld().FindObjectsOfType<RideManager>(true)) {
        Station s;
        s.ride = ride;
        s.cycleKey = StoreKeys::Compose(StoreKeys::kIdleCyclePrefix, ride->GetGameObject().Name());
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

float IdleEarnings::TimedCycle(float stored) {
    // No managed cycle is shorter than the station's own steps after a run
    // (unloading, cool-down, the start once full): a stored value below that
    // is no timing.
    return std::isfinite(stored) && stored >= RideManager::kShortestManagedCycle ? stored : 0.0f;
}

float IdleEarnings::CycleSeconds(const RideManager& ride) const {
    const float timed = TimedCycle(engine::Prefs::GetFloat(
        StoreKeys::Compose(StoreKeys::kIdleCyclePrefix, ride.GetGameObject().Name()), 0.0f));
    return timed > 0.0f ? timed : unmeasuredCycleSeconds;
}

double IdleEarnings::AwayRate() const {
    double perSecond = 0.0;
    for (const Station& s : stations_) {
        const RideManager* r = s.ride.Get();
        if (!r || !Earns(*r)) continue;
        perSecond += static_cast<double>(r->Fare()) * r->currentSeats / CycleSeconds(*r);
    }
    return perSecond * efficiency;
}

double IdleEarnings::MostWaiting() const {
    double perSecond = 0.0;
    for (const Station& s : stations_) {
        const RideManager* r = s.ride.Get();
        if (!r || !Earns(*r)) continue;
        const double shortest = std::min<double>(RideManager::kShortestManagedCycle, unmeasuredCycleSeconds);
        perSecond += static_cast<double>(r->Fare()) * r->currentSeats / shortest;
    }
    return std::floor(perSecond * efficiency * maxAwaySeconds);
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
    if (!std::isfinite(p) || !(p > 0.0f)) return 0.0f;
    const double most = MostWaiting();
    if (p <= most) return p;
    if (!warnedPending_) {
        warnedPending_ = true;
        engine::Log::Warning("store: '" + kPendingKey + "' holds " + std::to_string(p) +
                             ", more than the managed rides could earn while away; it reads as " +
                             std::to_string(static_cast<int64_t>(most)));
    }
    return static_cast<float>(most);
}

void IdleEarnings::Return() {
    const int64_t now = engine::WallClock::Now();
    nextStamp_ = now + static_cast<int64_t>(stampSeconds);
    if (!engine::Prefs::HasKey(kLastSeenKey) && seen_ == 0) {
        if (AnyManaged()) engine::Log::Info("while away: nothing earned, no last-seen time was stored");
        engine::Prefs::SetInt(kLastSeenKey, NowStamp());
        engine::Prefs::Save();
        seen_ = now;
        return;
    }
    // This run's own last sight of the game counts first: the stored time
    // is never later than the real one, and a simulated clock runs ahead.
    const int stored = engine::Prefs::GetInt(kLastSeenKey, ToStamp(now));
    const int64_t seen = std::max(FromStamp(stored), seen_);
    seen_ = now;
    if (now < seen) {
        if (static_cast<double>(seen - now) > maxAwaySeconds) {
            // Far ahead: a clock once set ahead, or a tampered file. Waiting
            // for the calendar to catch up would pay nothing for years.
            engine::Log::Info("while away: the last-seen time lies " + std::to_string(seen - now) +
                              " s ahead of the clock; it is taken as now");
            engine::Prefs::SetInt(kLastSeenKey, NowStamp());
            engine::Prefs::Save();
            return;
        }
        // The clock was set back a little: this start earns nothing, and
        // the stored time stays, so the same stretch of the calendar cannot
        // pay twice.
        if (AnyManaged())
            engine::Log::Info("while away: nothing earned, the clock reads " + std::to_string(seen - now) +
                              " s before the last time the game was seen");
        return;
    }
    const double awayFor = static_cast<double>(now - seen);
    lastAway_ = now - seen;
    const double away = std::min<double>(awayFor, maxAwaySeconds);
    const float earned = static_cast<float>(std::floor(AwayRate() * away));
    if (earned > 0.0f) {
        // More than could ever wait (a waiting sum left uncollected over many
        // absences) is the player's all the same: it goes to the balance.
        float waiting = MoneySum::Add(Pending(), earned);
        const float most = static_cast<float>(MostWaiting());
        const float over = waiting > most ? waiting - most : 0.0f;
        waiting -= over;
        engine::Prefs::SetFloat(kPendingKey, waiting);
        engine::Prefs::SetInt(kLastSeenKey, std::max(stored, NowStamp()));
        // One save: the amount and the moved stamp reach the disk together.
        if (over > 0.0f)
            MoneyManager::instance()->AddMoney(over);
        else
            engine::Prefs::Save();
    } else {
        engine::Prefs::SetInt(kLastSeenKey, std::max(stored, NowStamp()));
        engine::Prefs::Save();
    }
    if (awayFor >= minAwaySeconds) ShowPanel(awayFor);
}

void IdleEarnings::StoreLastSeen() {
    const int now = NowStamp();
    seen_ = engine::WallClock::Now();
    for (Station& s : stations_) {
        if (s.cycle <= 0.0f) continue;
        engine::Prefs::SetFloat(s.cycleKey, s.cycle);
        s.cycle = 0.0f;
    }
    if (now > engine::Prefs::GetInt(kLastSeenKey, std::numeric_limits<int>::min()))
        engine::Prefs::SetInt(kLastSeenKey, now);
    engine::Prefs::Save();
}

void IdleEarnings::Update() {
    const int64_t now = engine::WallClock::Now();
    // Many seconds since the last frame, with no trip to the background:
    // the game was away all the same (suspended, or frozen by the browser).
    if (seen_ != 0 && static_cast<double>(now - seen_) > frameGapSeconds) Return();
    seen_ = now;
    const double t = GetWorld().GetTime().time;
    for (Station& s : stations_) {
        RideManager* r = s.ride.Get();
        if (!r) continue;
        const bool running = r->rideStart;
        if (running && !s.wasRunning) {
            const bool managed = r->hasManager();
            // One managed cycle: from a self-started run to the next one.
            if (managed && s.lastStartManaged && s.lastStart >= 0.0) {
                const float timed = static_cast<float>(t - s.lastStart);
                const float before =
                    s.cycle > 0.0f ? s.cycle : TimedCycle(engine::Prefs::GetFloat(s.cycleKey, 0.0f));
                s.cycle = before > 0.0f ? before + (timed - before) * kCycleBlend : timed;
            }
            s.lastStart = t;
            s.lastStartManaged = managed;
        }
        s.wasRunning = running;
    }
    if (now >= nextStamp_) {
        nextStamp_ = now + static_cast<int64_t>(stampSeconds);
        StoreLastSeen();
    }
}

void IdleEarnings::OnApplicationPause(bool paused) {
    if (paused)
        StoreLastSeen();
    else
        Return();
}

void IdleEarnings::OnApplicationQuit() {
    StoreLastSeen();
}

void IdleEarnings::ShowPanel(double awaySeconds) {
    engine::GameObject* p = panel.Get();
    const float pending = Pending();
    if (pending < SmallestFare()) return;
    if (engine::Text* text = txtEarned.Get()) {
        const SmallCurrency c = TorvMethods::GetSmallCurrency(pending, MidpointRounding::ToEven, false, 2);
        // A line each, so that none breaks in the middle.
        const std::string away = "Away " + AwayText(awaySeconds) + "\n";
        if (awaySeconds > maxAwaySeconds)
            text->SetText(away + "Managers work up to " + AwayText(maxAwaySeconds) + "\nThey earned $" +
                          c.number + c.unit);
        else
            text->SetText(away + "Your managers earned $" + c.number + c.unit);
    }
    if (p) p->SetActive(true);
}

void IdleEarnings::BtnCollectIdle() {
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
