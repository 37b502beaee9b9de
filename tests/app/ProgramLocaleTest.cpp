// The program under a comma-decimal locale: the money texts a player reads
// use its symbols, while the scene files, the store, the report, the
// recording and --dump-state are written and read exactly as under "C".
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "core/MoneyText.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

std::vector<std::string> Texts(const nlohmann::json& state) {
    std::vector<std::string> out;
    for (const auto& t : state["texts"]) out.push_back(t["text"].get<std::string>());
    return out;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

}  // namespace

TEST(ProgramLocale, MoneyTextsFollowTheLocaleAndTheFilesStayInC) {
    if (!MoneyText::IsLocaleInstalled("de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (tools/test generates it when run as root)";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const fs::path dir = fs::path(::testing::TempDir()) / ("park_locale_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string recording = (dir / "run.rec").string();

    // A played minute with a purchase: floats in the store, the stick's
    // steps in the recording, fractions in the report and the state.
    ASSERT_EQ(RunProgram({"--headless", "--quiet", "--autoplay", "--seconds", "60", "--seed", "4",
                          "--data-dir", (dir / "data").string(), "--record", recording, "--report",
                          (dir / "run.json").string(), "--dump-state", (dir / "state.json").string()}),
              0);
    EXPECT_EQ(MoneyText::CurrentNumberSymbols().decimalSeparator, ",");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    EXPECT_EQ(std::locale().name(), "C");

    const nlohmann::json state = ReadJson(dir / "state.json");
    const std::vector<std::string> texts = Texts(state);
    EXPECT_TRUE(Holds(texts, "$0,42M")) << state["texts"].dump();  // a price in millions
    EXPECT_FALSE(Holds(texts, "$0.42M"));
    EXPECT_LT(state["balance"].get<double>(), 15000.0);  // something was bought
    const nlohmann::json report = ReadJson(dir / "run.json");
    EXPECT_EQ(report["balance"].get<double>(), state["balance"].get<double>());
    EXPECT_GT(report["simulatedSeconds"].get<double>(), 59.9);

    // The recording plays back to the same state, and the stored game
    // reopens with the same balance.
    ASSERT_EQ(RunProgram({"--replay", recording, "--quiet", "--dump-state", (dir / "replay.json").string()}),
              0);
    const nlohmann::json replay = ReadJson(dir / "replay.json");
    EXPECT_EQ(replay["keeper"], state["keeper"]);
    EXPECT_EQ(replay["balance"], state["balance"]);
    ASSERT_EQ(RunProgram({"--headless", "--quiet", "--frames", "1", "--data-dir", (dir / "data").string(),
                          "--dump-state", (dir / "reopened.json").string()}),
              0);
    // But for the last-seen time: a reading of the real clock at each quit.
    nlohmann::json reopened = ReadJson(dir / "reopened.json")["store"], stored = state["store"];
    EXPECT_TRUE(reopened.contains("IdleLastSeen"));
    reopened.erase("IdleLastSeen");
    stored.erase("IdleLastSeen");
    EXPECT_EQ(reopened, stored);
    fs::remove_all(dir);
    unsetenv("LC_ALL");
    MoneyText::UseNumberSymbols({});
}
