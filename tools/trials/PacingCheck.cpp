// pacing-check: reads the reports (--report) of autoplay runs and checks the
// park's pacing targets, one line a run, for the pacing trial.
//
//   pacing-check plain REPORT...   runs played without a break
//   pacing-check away REPORT...    runs with absences (--away-at/--away-every)
//
// Targets, each checked only when the run was long enough to reach it:
//   milestones      first_ride <= 30 s, first_manager <= 300 s,
//                   area2 <= 1,800 s, all_rides <= 5,400 s of play
//   longest gap     no stretch of play without a purchase longer than
//                   600 s from minute 5 on (the one open at the end too)
//   idle money      plain runs: the balance never above 5 times the price of
//                   the cheapest purchase on offer from minute 5 on
//   away pays       away runs: each collection of what the managers earned
//                   covers the cheapest purchase on offer then, and a
//                   purchase follows within 60 s of play
//
// Prints a header and one row a report (its figures and "ok" or what
// failed), and "FAILED REPORT: why" for each miss. Exit status: 0 when every
// target held, 1 when one did not, 2 for bad arguments or an unreadable
// report.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

constexpr double kSettleSeconds = 300.0;
constexpr double kLongestGap = 600.0;
constexpr double kIdleRatio = 5.0;
constexpr double kBuyAfterCollect = 60.0;

struct Milestone {
    const char* name;
    double limit;
};
constexpr Milestone kMilestones[] = {
    {"first_ride", 30}, {"first_manager", 300}, {"area2", 1800}, {"all_rides", 5400}};

double MilestoneAt(const nlohmann::json& report, const char* name) {
    for (const auto& m : report["milestones"])
        if (m["name"] == name) return m["seconds"].get<double>();
    return -1.0;
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", s);
    return buf;
}

// Checks one report; prints its row and its misses; true when all held.
bool Check(const std::string& path, bool away) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const nlohmann::json r = nlohmann::json::parse(text, nullptr, false);
    if (!in || r.is_discarded() || !r.is_object()) {
        std::printf("FAILED %s: not a report that can be read\n", path.c_str());
        return false;
    }
    std::vector<std::string> misses;
    const double played = r.value("simulatedSeconds", 0.0);
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.1f h", played / 3600.0);
    std::string row = std::to_string(r.value("seed", 0)) + "\t" + (away ? "away" : "plain") + "\t" + hours;
    for (const Milestone& m : kMilestones) {
        const double at = MilestoneAt(r, m.name);
        row += "\t" + (at < 0 ? std::string("-") : Seconds(at));
        if (at > m.limit || (at < 0 && played >= m.limit))
            misses.push_back(std::string(m.name) + (at < 0 ? " not reached" : " at " + Seconds(at) + " s") +
                             " (target " + Seconds(m.limit) + " s)");
    }
    const nlohmann::json& gap = r["longestGapBetweenPurchases"];
    const double longest = gap.value("seconds", 0.0);
    row += "\t" + Seconds(longest) + " (" + Seconds(gap.value("fromSeconds", 0.0)) + ")";
    if (played > kSettleSeconds && longest > kLongestGap)
        misses.push_back("no purchase for " + Seconds(longest) + " s from " +
                         Seconds(gap.value("fromSeconds", 0.0)) + " s (target " + Seconds(kLongestGap) + ")");
    const nlohmann::json& idle = r["balanceToCheapestPrice"];
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", idle.value("ratio", 0.0));
    row += std::string("\t") + ratio;
    if (!away && idle.value("ratio", 0.0) > kIdleRatio)
        misses.push_back(std::string("balance ") + ratio + " times the cheapest purchase at " +
                         Seconds(idle.value("atSeconds", 0.0)) + " s (" + idle.value("kind", "") + " " +
                         idle.value("name", "") + ", target " + Seconds(kIdleRatio) + ")");
    if (away) {
        const auto& collections = r["idleCollections"];
        size_t paid = 0;
        for (const auto& c : collections) {
            const double at = c["seconds"].get<double>(), amount = c["amount"].get<double>();
            const double cheapest = c.value("cheapestPrice", -1.0);
            bool bought = false;
            for (const auto& p : r["purchases"]) {
                const double t = p["seconds"].get<double>();
                bought = bought || (t >= at && t <= at + kBuyAfterCollect);
            }
            if (cheapest >= 0 && amount >= cheapest && bought)
                ++paid;
            else
                misses.push_back("the collection at " + Seconds(at) + " s ($" + Seconds(amount) +
                                 ", cheapest $" + Seconds(cheapest) + ") bought nothing within " +
                                 Seconds(kBuyAfterCollect) + " s");
        }
        row += "\t" + std::to_string(paid) + "/" + std::to_string(collections.size());
        if (collections.empty() && !r["away"].empty()) misses.push_back("an absence, and nothing collected");
    } else {
        row += "\t-";
    }
    row += "\t" + std::to_string(r["purchases"].size());
    row += misses.empty() ? "\tok" : "\tFAILED";
    std::printf("%s\n", row.c_str());
    for (const std::string& m : misses) std::printf("FAILED %s: %s\n", path.c_str(), m.c_str());
    return misses.empty();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if (argc < 3 || (kind != "plain" && kind != "away")) {
        std::fprintf(stderr, "usage: pacing-check plain|away REPORT...\n");
        return 2;
    }
    bool all = true;
    for (int i = 2; i < argc; ++i) all = Check(argv[i], kind == "away") && all;
    return all ? 0 : 1;
}
