/*
 * Collects the figures of one run and writes them as JSON with an SVG chart beside it. Begin takes
 * a baseline of what is already owned, AfterFrame compares the world and the stored keys with it
 * after each frame, and Finish closes the open figures; Json, Svg and Write only read the result,
 * so they belong after Finish. Save counters spare the frames without a save the search for
 * purchases and milestones. Long runs stay within fixed buffers by halving the sampling pace
 * whenever a buffer is full.
 */
#include "app/RunReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/SvgChart.h"
#include "core/StoredProperty.h"
#include "economy/MoneyManager.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/World.h"
#include "rides/HireManager.h"
#include "rides/RideManager.h"
#include "rides/UnLockNewPart.h"
#include "runtime/FileIo.h"
#include "runtime/JsonWriter.h"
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
    // Works in place, since the write position never passes the read position. Five elements keep
    // those at 0, 2 and 4, so an odd count keeps the larger half.
    size_t kept = 0;
    for (size_t i = 0; i < v.size(); i += 2) v[kept++] = v[i];
    v.resize(kept);
}
}  // namespace

// Resets the state of an earlier run and notes what is owned now. The key lists must be filled
// before the Sample at the end, because it counts milestones from them. Milestones that a saved
// game has already reached are therefore entered at the starting time, unlike its purchases, which
// are left out.
void RunReport::Begin(const engine::World& world, uint64_t seed) {
    summary_ = {};
    summary_.seed = seed;
    rideKeys_.clear();
    areaKeys_.clear();
    upgradeKeys_.clear();
    for (const RideManager* ride : world.FindObjectsOfType<RideManager>(true)) {
        // A ride that needs no building is left out here, so it counts neither as built nor
        // towards all_rides.
        if (ride->isBuiltRequire)
            rideKeys_.push_back(StoreKeys::Compose(StoreKeys::kBuiltPrefix, ride->GetGameObject().Name()));
        upgradeKeys_.push_back(
            StoreKeys::Compose(StoreKeys::kSeatUpgradesPrefix, ride->GetGameObject().Name()));
    }
    // Starting from the stored amount lets a collection in the very first frame be noticed.
    lastPending_ = engine::Prefs::GetFloat(StoreKeys::kIdlePending, 0.0f);
    areaWatch_.clear();
    for (UnLockNewPart* area : world.FindObjectsOfType<UnLockNewPart>(true)) {
        areaKeys_.push_back(StoreKeys::Compose(StoreKeys::kBuiltPart2Prefix, area->GetGameObject().Name()));
        areaWatch_.push_back({area, area->isBuiltPart2()});
    }
    // What was bought before this run (a saved game) is no purchase of it.
    rideWatch_.clear();
    for (RideManager* ride : world.FindObjectsOfType<RideManager>(true))
        rideWatch_.push_back(
            {ride, ride->isBuilt(), ride->hasManager(), ride->SeatUpgrades(), ride->Level()});
    managersSeen_ = engine::Prefs::GetInt(StoreKeys::kCurrentManagerIndex, 0);
    summary_.purchases.reserve(512);
    summary_.balanceToCheapest.name.reserve(64);
    // Stands for no purchase yet; the maximum with kSettleSeconds then makes the first gap start
    // at the settle time.
    lastPurchase_ = -1.0;
    purchaseSaves_ = engine::Prefs::SaveCalls();
    offers_.Learn(world);
    cheapest_.reset();
    lookAgain_ = true;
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

// Keeps only the first time for a name, so callers may report the same milestone again and again.
void RunReport::Reach(const char* name, double seconds) {
    for (const Milestone& m : summary_.milestones)
        if (m.name == name) return;
    summary_.milestones.push_back({name, seconds});
}

void RunReport::Milestones(double t) {
    // The count is noted before the keys are read, so AfterFrame calls this again only after a
    // further save. It is kept apart from purchaseSaves_ because the two checks run at different
    // points and each must see every save.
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
    // Without the test for an empty list, a park with no rides to build would reach this at once,
    // as 0 equals 0.
    if (!rideKeys_.empty() && built == static_cast<int>(rideKeys_.size())) Reach("all_rides", t);
    summary_.ridesBuilt = built;
    summary_.managers = managers;
    summary_.area2Unlocked = area2;
}

// Refreshes the summary and the two end points but adds nothing to the chart. AddChartPoint copies
// those end points, so it must run after this.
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
    // With room for 5 points, frames 0 to 4 fill the buffer. At frame 5 it keeps 0, 2 and 4, the
    // pace becomes 2, and frame 5 is dropped; frame 6 is the next one stored. Both buffers are
    // thinned together so that their points keep matching.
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

// Turns play time into chart time by adding each absence that began at or before it. With 600 s
// away at 60 s, 30 stays 30, 60 becomes 660 and 90 becomes 690. The comparison uses play time, not
// the growing sum, because absences are recorded in play time.
double RunReport::ChartTime(double playSeconds) const {
    double t = playSeconds;
    for (const Summary::Away& a : summary_.away)
        if (a.atSeconds <= playSeconds) t += a.forSeconds;
    return t;
}

void RunReport::Bought(double seconds, PurchaseKind kind, std::string name, int64_t price) {
    summary_.purchases.push_back({seconds, kind, std::move(name), price});
    // Time before kSettleSeconds never counts as waiting. Further purchases in the same frame add
    // no gap, since their time is not past the last one, and of equal gaps the earliest stays.
    const double from = std::max(lastPurchase_, kSettleSeconds);
    if (seconds > from && seconds - from > summary_.longestGap.seconds)
        summary_.longestGap = {seconds - from, from, seconds, false};
    lastPurchase_ = seconds;
}

// Compares each watched object with its last known state, records every difference as a purchase
// at time t and moves the watch forward, so nothing is recorded twice. Returns whether anything
// was added.
bool RunReport::WatchPurchases(double t) {
    const size_t before = summary_.purchases.size();
    purchaseSaves_ = engine::Prefs::SaveCalls();
    for (RideWatch& w : rideWatch_) {
        const RideManager* ride = w.ride.Get();
        if (!ride) continue;
        const std::string& name = ride->GetGameObject().Name();
        if (!w.built && ride->isBuilt()) {
            w.built = true;
            // A ride that needs no building is marked as built but never recorded as bought.
            if (ride->isBuiltRequire) Bought(t, PurchaseKind::Ride, name, ride->rideBuildCost);
        }
        // Each step is a purchase of its own with its own price: going from 1 to 3 records the
        // costs at 1 and 2. An index past the list is priced at 0, and so is a negative one, which
        // turns into a huge size_t.
        for (const int seats = ride->SeatUpgrades(); w.seats < seats; ++w.seats) {
            const size_t k = static_cast<size_t>(w.seats);
            Bought(t, PurchaseKind::Seat, name,
                   k < ride->seatUpgradeCosts.size() ? ride->seatUpgradeCosts[k] : 0);
        }
        // The price asked for is that of the level being left, so a rise from 2 to 3 uses
        // LevelPrice(2). A negative answer is recorded as 0.
        for (const int level = ride->Level(); w.level < level; ++w.level)
            Bought(t, PurchaseKind::Level, name, std::max<int64_t>(0, ride->LevelPrice(w.level)));
    }
    const int managers = engine::Prefs::GetInt(StoreKeys::kCurrentManagerIndex, 0);
    if (managers > managersSeen_) {
        // The ride the hire went to: the one whose manager key it set.
        std::string to;
        for (RideWatch& w : rideWatch_)
            if (const RideManager* ride = w.ride.Get(); ride && !w.managed && ride->hasManager()) {
                // Marking the ride keeps a later hire from being credited to it again.
                w.managed = true;
                to = ride->GetGameObject().Name();
            }
        // The price depends on how many were hired before, so it is read before the counter moves
        // on: the step from 2 to 3 uses PriceOfHire(2).
        for (; managersSeen_ < managers; ++managersSeen_)
            Bought(t, PurchaseKind::Manager, to, HireManager::PriceOfHire(managersSeen_));
    }
    for (AreaWatch& w : areaWatch_) {
        const UnLockNewPart* area = w.area.Get();
        if (!area || w.unlocked || !area->isBuiltPart2()) continue;
        w.unlocked = true;
        Bought(t, PurchaseKind::Area, area->GetGameObject().Name(), area->cost);
    }
    return summary_.purchases.size() != before;
}

// Keeps the cheapest offer for the frames that follow, as looking at every zone is too much work
// for each frame.
void RunReport::LookAtOffers(engine::World& world) {
    cheapest_ = offers_.Cheapest(world);
    lookAgain_ = false;
}

void RunReport::AfterFrame(engine::World& world, double cpuSeconds) {
    ++frame_;
    const double now = world.GetTime().time;
    // A purchase is a stored key, saved at once: looked for in the frame of
    // any save.
    if (engine::Prefs::SaveCalls() != purchaseSaves_ && WatchPurchases(now)) lookAgain_ = true;
    // Begin sets the flag, so the first frame looks at once. After that a purchase forces a look,
    // and the regular interval catches offers that appear or vanish without one. This comes before
    // the code below that reads cheapest_.
    if (lookAgain_ || frame_ % kOfferLookFrames == 0) LookAtOffers(world);
    // The price must be above 0 because it is the divisor below.
    if (now >= kSettleSeconds && cheapest_ && cheapest_->price > 0) {
        const double balance =
            engine::Prefs::GetFloat(StoreKeys::kCurrentMoney, MoneyManager::kStartingMoney);
        // Tells how many times over the cheapest offer could be paid: 3000 in hand against a price
        // of 1000 gives 3. Only the highest value of the run is kept, with its circumstances.
        const double ratio = balance / static_cast<double>(cheapest_->price);
        RunReport::Summary::IdleMoney& m = summary_.balanceToCheapest;
        // A balance that is no finite number (a tampered save) is no money lying idle.
        if (std::isfinite(ratio) && ratio > m.ratio) {
            m.ratio = ratio;
            m.atSeconds = now;
            m.balance = balance;
            m.price = static_cast<double>(cheapest_->price);
            m.kind = cheapest_->kind;
            // The offer's name is only a view, so it is copied to outlast the next look.
            m.name.assign(cheapest_->name);
        }
    }
    // A collection empties the waiting amount; looked at every frame, since
    // the panel may be answered within a frame or two.
    const float pending = engine::Prefs::GetFloat(StoreKeys::kIdlePending, 0.0f);
    // Written as a negated comparison so that a value that is not a number also counts as emptied.
    // The amount collected is the one seen in the frame before, since the stored one is already
    // gone.
    if (lastPending_ > 0.0f && !(pending > 0.0f)) {
        const double t = world.GetTime().time;
        // A price of -1 marks a collection made while no offer was known.
        summary_.idleCollections.push_back(
            {t, lastPending_, cheapest_ ? static_cast<double>(cheapest_->price) : -1.0});
        Reach("first_idle_collect", t);
    }
    lastPending_ = pending;
    // A milestone is a stored key, and every key the game writes is saved
    // at once: looked at in the frame of any save, it is seen in the frame
    // it was reached.
    if (engine::Prefs::SaveCalls() != milestoneSaves_) Milestones(world.GetTime().time);
    const float ms = static_cast<float>(cpuSeconds * 1000.0);
    // The sum takes in every frame, while the samples below may skip some; so the mean stays exact
    // and only the median and the 99th percentile are estimates on long runs.
    cpuMsSum_ += ms;
    if (frame_ % cpuEvery_ == 0) {
        // When the buffer is full the pace doubles, and the frame is then tested against the new
        // pace. With room for 4, frames 1 to 4 are held; frame 5 leaves 1 and 3 and is itself
        // skipped, and frame 6 is stored.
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

// Call it once the last frame has been played and before any output. It adds no chart point; Svg
// appends the end point itself.
void RunReport::Finish(const engine::World& world, const engine::SettingsStore& store, size_t hapticsPlayed,
                       const std::string& stateHash) {
    // The chart's last point shows the end of the run.
    Sample(world);
    summary_.simulatedSeconds = world.GetTime().time;
    // The stretch since the last purchase counts too: a park that stops
    // offering anything shows as one long open stretch.
    const double from = std::max(lastPurchase_, kSettleSeconds);
    const double end = summary_.simulatedSeconds;
    Summary::Gap& gap = summary_.longestGap;
    if (end > from && end - from > gap.seconds) gap = {end - from, from, end, true};
    summary_.frames = frame_;
    summary_.visitors = 0;
    for (const ParkUser* user : world.FindObjectsOfType<ParkUser>(true)) (void)user, ++summary_.visitors;
    summary_.events.clear();
    for (const engine::StoredEvent& e : store.Events()) ++summary_.events[e.kind];
    // The haptic entry is made only when some were played, so a run without them adds no zero to
    // the report.
    if (hapticsPlayed > 0) summary_.events["haptic"] += static_cast<int>(hapticsPlayed);
    if (!cpuMs_.empty()) {
        summary_.cpuMsMean = cpuMsSum_ / static_cast<double>(std::max<int64_t>(frame_, 1));
        std::vector<float> sorted = cpuMs_;
        // The rank is rounded up and then made an index: 250 samples give 247.5, then 248, then
        // index 247. A single sample gives index 0.
        const size_t k = std::min(
            sorted.size() - 1, static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1);
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
        summary_.cpuMsP99 = sorted[k];
        const size_t mid = sorted.size() / 2;
        // The vector was only reordered by the first selection, so a second one on it is still
        // right. For an even count this takes the upper of the two middle values: index 2 of 4.
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(mid), sorted.end());
        summary_.cpuMsMedian = sorted[mid];
    }
    summary_.stateHash = stateHash;
}

// Reads nothing but the summary, so values change only through the calls that fill it. Numbers
// stay in play time here; only the chart adds the time away.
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
        j.Key("cheapestPrice").Number(c.cheapestPrice);
        j.EndObject();
    }
    j.EndArray();
    j.Key("purchases").BeginArray();
    for (const Summary::Purchase& p : s.purchases) {
        j.BeginObject();
        j.Key("seconds").Number(p.seconds);
        j.Key("kind").String(PurchaseKindName(p.kind));
        j.Key("name").String(p.name);
        j.Key("price").Int(p.price);
        j.EndObject();
    }
    j.EndArray();
    j.Key("longestGapBetweenPurchases").BeginObject();
    j.Key("seconds").Number(s.longestGap.seconds);
    j.Key("fromSeconds").Number(s.longestGap.fromSeconds);
    j.Key("toSeconds").Number(s.longestGap.toSeconds);
    j.Key("open").Bool(s.longestGap.open);
    j.EndObject();
    j.Key("balanceToCheapestPrice").BeginObject();
    j.Key("ratio").Number(s.balanceToCheapest.ratio);
    j.Key("atSeconds").Number(s.balanceToCheapest.atSeconds);
    j.Key("balance").Number(s.balanceToCheapest.balance);
    j.Key("price").Number(s.balanceToCheapest.price);
    j.Key("kind").String(PurchaseKindName(s.balanceToCheapest.kind));
    j.Key("name").String(s.balanceToCheapest.name);
    j.EndObject();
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
    // Adds the end of the run unless the last stored point already lies there. It must run before
    // onChart, while both times are still play time; an end left in play time could fall before
    // shifted points.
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
        // ChartTime already includes this absence, so its length is taken off to find where the
        // band starts: 600 s away at 60 s gives 660, and the band runs from 60 to 660.
        const double from = ChartTime(a.atSeconds) - a.forSeconds;
        chart.bands.push_back({from, from + a.forSeconds, "away " + SvgChart::TickText(a.forSeconds) + " s"});
    }
    for (const Summary::Collection& c : summary_.idleCollections)
        chart.markers.push_back({ChartTime(c.seconds), "collected " + ShortDollars(c.amount)});
    // One row of ticks per kind of purchase, along the bottom.
    static constexpr const char* kKindColors[kPurchaseKinds] = {"#d62728", "#2ca02c", "#9467bd", "#8c564b",
                                                                "#17becf"};
    // Colors and row names are indexed by the number of the PurchaseKind, so both must keep the
    // order of that enum. A kind without purchases still gets its row, with no ticks.
    static constexpr const char* kKindRows[kPurchaseKinds] = {
        "rides bought", "managers hired", "areas unlocked", "seats added", "levels raised"};
    for (int k = 0; k < kPurchaseKinds; ++k) {
        SvgChart::TickRow row{kKindRows[k], kKindColors[k], {}};
        for (const Summary::Purchase& p : summary_.purchases)
            if (static_cast<int>(p.kind) == k) row.xs.push_back(ChartTime(p.seconds));
        chart.tickRows.push_back(std::move(row));
    }
    return chart.Render();
}

std::string RunReport::ChartPath(const std::string& reportPath) {
    const size_t slash = reportPath.find_last_of('/');
    const size_t dot = reportPath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return reportPath.substr(0, dot) + ".svg";
    return reportPath + ".svg";
}

// The report goes first and its failure ends the call, so no chart is written without a report. If
// the chart fails, the report already written stays.
engine::Status RunReport::Write(const std::string& path) const {
    if (engine::Status written = engine::WriteFileAtomically(path, Json()); !written) return written;
    return engine::WriteFileAtomically(ChartPath(path), Svg());
}
