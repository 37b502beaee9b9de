#include "app/RunReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/SvgChart.h"
#include "core/StoredProperty.h"
#include "economy/MoneyManager.h"
#include "platform/core/FileIo.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "rides/RideManager.h"
#include "rides/UnLockNewPart.h"
#include "visitors/ParkUser.h"

namespace {
// "$950", "$12.5K", "$1.13M": an amount as the chart's labels show it (the
// same in every locale, like the rest of the report).
std::string ShortDollars(double amount) {
    char buf[32];
    if (amount >= 1e6)
        std::snprintf(buf, sizeof buf, "$%.2fM", amount / 1e6);
    else if (amount >= 1e3)
        std::snprintf(buf, sizeof buf, "$%.1fK", amount / 1e3);
    else
        std::snprintf(buf, sizeof buf, "$%.0f", amount);
    return buf;
}
}  // namespace

namespace {
// Every other element, from the first: what a buffer keeps when it is full
// and its values are taken half as often from then on.
template <class T>
void KeepEveryOther(std::vector<T>& v) {
    size_t kept = 0;
    for (size_t i = 0; i < v.size(); i += 2) v[kept++] = v[i];
    v.resize(kept);
}
}  // namespace

void RunReport::Begin(const engine::World& world, uint64_t seed) {
    summary_ = {};
    summary_.seed = seed;
    rideKeys_.clear();
    areaKeys_.clear();
    upgradeKeys_.clear();
    for (const RideManager* ride : world.FindObjectsOfType<RideManager>(true)) {
        if (ride->isBuiltRequire)
            rideKeys_.push_back(StoreKeys::Compose(StoreKeys::kBuiltPrefix, ride->GetGameObject().Name()));
        upgradeKeys_.push_back(
            StoreKeys::Compose(StoreKeys::kSeatUpgradesPrefix, ride->GetGameObject().Name()));
    }
    lastPending_ = engine::Prefs::GetFloat(StoreKeys::kIdlePending, 0.0f);
    for (const UnLockNewPart* area : world.FindObjectsOfType<UnLockNewPart>(true))
        areaKeys_.push_back(StoreKeys::Compose(StoreKeys::kBuiltPart2Prefix, area->GetGameObject().Name()));
    cpuMs_.clear();
    cpuMsSum_ = 0.0;
    cpuEvery_ = 1;
    sampleEvery_ = 1;
    balancePoints_.clear();
    levelPoints_.clear();
    frame_ = 0;
    Sample(world);
    AddChartPoint();
}

void RunReport::Reach(const char* name, double seconds) {
    for (const Milestone& m : summary_.milestones)
        if (m.name == name) return;
    summary_.milestones.push_back({name, seconds});
}

void RunReport::Milestones(double t) {
    milestoneSaves_ = engine::Prefs::SaveCalls();
    int built = 0;
    for (const std::string& key : rideKeys_) built += engine::Prefs::GetInt(key, 0) != 0 ? 1 : 0;
    bool area2 = false;
    for (const std::string& key : areaKeys_) area2 = area2 || engine::Prefs::GetInt(key, 0) != 0;
    const int managers = engine::Prefs::GetInt(StoreKeys::kCurrentManagerIndex, 0);
    // Summed wide over the values a ride can hold, so a tampered count
    // neither wraps the sum nor outweighs the others.
    int64_t upgrades = 0;
    for (const std::string& key : upgradeKeys_)
        upgrades += std::clamp(engine::Prefs::GetInt(key, 0), 0, StoreRanges::kMaxSeats);
    if (upgrades > 0) Reach("first_upgrade", t);
    summary_.seatUpgrades = upgrades;
    if (built > 0) Reach("first_ride", t);
    if (managers > 0) Reach("first_manager", t);
    if (area2) Reach("area2", t);
    if (!rideKeys_.empty() && built == static_cast<int>(rideKeys_.size())) Reach("all_rides", t);
    summary_.ridesBuilt = built;
    summary_.managers = managers;
    summary_.area2Unlocked = area2;
}

void RunReport::Sample(const engine::World& world) {
    const double t = world.GetTime().time;
    const double balance = engine::Prefs::GetFloat(StoreKeys::kCurrentMoney, MoneyManager::kStartingMoney);
    const int level = engine::Prefs::GetInt(StoreKeys::kCurrentLevel, 1);
    Milestones(t);
    summary_.balance = balance;
    summary_.level = level;
    endBalance_ = {static_cast<float>(t), static_cast<float>(balance)};
    endLevel_ = {static_cast<float>(t), static_cast<float>(level)};
}

void RunReport::AddChartPoint() {
    if (balancePoints_.size() == kMaxChartPoints) {
        KeepEveryOther(balancePoints_);
        KeepEveryOther(levelPoints_);
        sampleEvery_ *= 2;
        // The point that made the buffer full was taken off the new pace.
        if (frame_ % sampleEvery_ != 0) return;
    }
    balancePoints_.push_back(endBalance_);
    levelPoints_.push_back(endLevel_);
}

void RunReport::Away(double atSeconds, double forSeconds) {
    summary_.away.push_back({atSeconds, forSeconds});
}

double RunReport::ChartTime(double playSeconds) const {
    double t = playSeconds;
    for (const Summary::Away& a : summary_.away)
        if (a.atSeconds <= playSeconds) t += a.forSeconds;
    return t;
}

void RunReport::AfterFrame(const engine::World& world, double cpuSeconds) {
    ++frame_;
    // A collection empties the waiting amount; looked at every frame, since
    // the panel may be answered within a frame or two.
    const float pending = engine::Prefs::GetFloat(StoreKeys::kIdlePending, 0.0f);
    if (lastPending_ > 0.0f && !(pending > 0.0f)) {
        const double t = world.GetTime().time;
        summary_.idleCollections.push_back({t, lastPending_});
        Reach("first_idle_collect", t);
    }
    lastPending_ = pending;
    // A milestone is a stored key, and every key the game writes is saved
    // at once: looked at in the frame of any save, it is seen in the frame
    // it was reached.
    if (engine::Prefs::SaveCalls() != milestoneSaves_) Milestones(world.GetTime().time);
    const float ms = static_cast<float>(cpuSeconds * 1000.0);
    cpuMsSum_ += ms;
    if (frame_ % cpuEvery_ == 0) {
        if (cpuMs_.size() == kMaxCpuSamples) {
            KeepEveryOther(cpuMs_);
            cpuEvery_ *= 2;
        }
        if (frame_ % cpuEvery_ == 0) cpuMs_.push_back(ms);
    }
    if (frame_ % sampleEvery_ == 0) {
        Sample(world);
        AddChartPoint();
    }
}

void RunReport::Finish(const engine::World& world, const engine::SettingsStore& store,
                       const std::string& stateHash) {
    // The chart's last point shows the end of the run.
    Sample(world);
    summary_.simulatedSeconds = world.GetTime().time;
    summary_.frames = frame_;
    summary_.visitors = 0;
    for (const ParkUser* user : world.FindObjectsOfType<ParkUser>(true)) (void)user, ++summary_.visitors;
    summary_.events.clear();
    for (const engine::StoredEvent& e : store.Events()) ++summary_.events[e.kind];
    if (!cpuMs_.empty()) {
        summary_.cpuMsMean = cpuMsSum_ / static_cast<double>(std::max<int64_t>(frame_, 1));
        std::vector<float> sorted = cpuMs_;
        const size_t k =
            std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(0.99 * sorted.size())) - 1);
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
        summary_.cpuMsP99 = sorted[k];
        const size_t mid = sorted.size() / 2;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(mid), sorted.end());
        summary_.cpuMsMedian = sorted[mid];
    }
    summary_.stateHash = stateHash;
}

std::string RunReport::Json() const {
    const Summary& s = summary_;
    engine::JsonWriter j;
    j.BeginObject();
    j.Key("seed").Int(static_cast<int64_t>(s.seed));
    j.Key("simulatedSeconds").Number(s.simulatedSeconds);
    j.Key("frames").Int(s.frames);
    j.Key("balance").Number(s.balance);
    j.Key("level").Int(s.level);
    j.Key("ridesBuilt").Int(s.ridesBuilt);
    j.Key("managers").Int(s.managers);
    j.Key("area2Unlocked").Bool(s.area2Unlocked);
    j.Key("visitors").Int(s.visitors);
    j.Key("seatUpgrades").Int(s.seatUpgrades);
    j.Key("events").BeginObject();
    for (const auto& [kind, count] : s.events) j.Key(kind).Int(count);
    j.EndObject();
    j.Key("milestones").BeginArray();
    for (const Milestone& m : s.milestones) {
        j.BeginObject();
        j.Key("name").String(m.name);
        j.Key("seconds").Number(m.seconds);
        j.EndObject();
    }
    j.EndArray();
    j.Key("away").BeginArray();
    for (const Summary::Away& a : s.away) {
        j.BeginObject();
        j.Key("atSeconds").Number(a.atSeconds);
        j.Key("forSeconds").Number(a.forSeconds);
        j.EndObject();
    }
    j.EndArray();
    j.Key("idleCollections").BeginArray();
    for (const Summary::Collection& c : s.idleCollections) {
        j.BeginObject();
        j.Key("seconds").Number(c.seconds);
        j.Key("amount").Number(c.amount);
        j.EndObject();
    }
    j.EndArray();
    j.Key("cpuMsPerFrame").BeginObject();
    j.Key("mean").Number(s.cpuMsMean);
    j.Key("median").Number(s.cpuMsMedian);
    j.Key("p99").Number(s.cpuMsP99);
    j.EndObject();
    j.Key("stateHash").String(s.stateHash);
    j.EndObject();
    return j.Text() + "\n";
}

std::string RunReport::Svg() const {
    SvgChart chart;
    chart.title = "Idle Park run, seed " + std::to_string(summary_.seed);
    chart.xLabel =
        summary_.away.empty() ? "simulated time (seconds)" : "simulated time (seconds, play and away)";
    chart.leftLabel = "balance (dollars)";
    chart.rightLabel = "level";
    chart.rightMinStep = 1.0;
    auto onChart = [this](std::vector<engine::Vector2> points) {
        for (engine::Vector2& p : points) p.x = static_cast<float>(ChartTime(p.x));
        return points;
    };
    auto withEnd = [](std::vector<engine::Vector2> points, engine::Vector2 end) {
        if (points.empty() || points.back().x < end.x) points.push_back(end);
        return points;
    };
    chart.series.push_back(
        {"balance", "#1f77b4", SvgChart::Axis::Left, false, onChart(withEnd(balancePoints_, endBalance_))});
    chart.series.push_back(
        {"level", "#ff7f0e", SvgChart::Axis::Right, true, onChart(withEnd(levelPoints_, endLevel_))});
    for (const Milestone& m : summary_.milestones) chart.markers.push_back({ChartTime(m.seconds), m.name});
    for (const Summary::Away& a : summary_.away) {
        const double from = ChartTime(a.atSeconds) - a.forSeconds;
        chart.bands.push_back({from, from + a.forSeconds, "away " + SvgChart::TickText(a.forSeconds) + " s"});
    }
    for (const Summary::Collection& c : summary_.idleCollections)
        chart.markers.push_back({ChartTime(c.seconds), "collected " + ShortDollars(c.amount)});
    return chart.Render();
}

std::string RunReport::ChartPath(const std::string& reportPath) {
    const size_t slash = reportPath.find_last_of('/');
    const size_t dot = reportPath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return reportPath.substr(0, dot) + ".svg";
    return reportPath + ".svg";
}

engine::Status RunReport::Write(const std::string& path) const {
    if (engine::Status written = engine::WriteFileAtomically(path, Json()); !written) return written;
    return engine::WriteFileAtomically(ChartPath(path), Svg());
}
