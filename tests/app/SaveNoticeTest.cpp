// The line about the saved game, as the player sees it on the real park: a
// damaged saved game is kept aside and said so for a while; a store that
// cannot save, or a save that fails, is said so for as long as it lasts;
// what the browser page reports takes the same line.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/GameSession.h"
#include "audio/RecordingAudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Prefs.h"
#include "store/SettingsStore.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScribbledStore.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveNoticeOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Audio::Install(&audio);
        dir = fs::path(::testing::TempDir()) /
              ("park_savenotice_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        engine::Audio::Install(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    CommandLine Options(const fs::path& dataDir) const {
        CommandLine o;
        o.headless = true;
        o.quiet = true;
        o.seed = 4;
        o.dataDir = dataDir.string();
        o.scene = std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json";
        return o;
    }
    // The text of the save notice the park draws, or "" when none shows.
    static std::string OnScreen(const GameSession& session) {
        const nlohmann::json state = nlohmann::json::parse(session.StateJson());
        for (const auto& t : state["texts"])
            if (t["path"] == "/Hud/SaveNotice/Text") return t["text"];
        return {};
    }

    engine::RecordingAudioBackend audio;
    fs::path dir;
};

// A saved game SQLite calls "string or blob too big" is damage like any
// other: kept aside byte for byte, a fresh one started, and the player told
// for a while; the next start has nothing to say.
TEST_F(SaveNoticeOnScreen, ADamagedSavedGameIsKeptAsideAndSaidSo) {
    const fs::path data = dir / "data";
    {
        auto store = engine::SettingsStore::Open(data.string());
        store->SetInt("CurrentLevel", 3);
        store->SetFloat("CurrentMoney", 4321.5f);
        ASSERT_TRUE(store->Save());
    }
    std::string bytes = ReadBytes(data / "settings.db");
    ASSERT_TRUE(scribbled::ScribbleSchema(bytes));
    std::ofstream(data / "settings.db", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    {
        GameSession session(Options(data));
        ASSERT_EQ(session.Setup(), 0);
        ASSERT_EQ(session.RunHeadless(30), 0);
        EXPECT_NE(OnScreen(session).find("damaged"), std::string::npos) << OnScreen(session);
        EXPECT_NE(OnScreen(session).find("kept aside"), std::string::npos) << OnScreen(session);
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos) {
                ++aside;
                EXPECT_EQ(ReadBytes(entry.path()), bytes);
            }
        }
        EXPECT_EQ(aside, 1);
        // It goes after a while; the game saves on into the fresh file.
        ASSERT_EQ(session.RunHeadless(static_cast<int64_t>(SaveNotice::kDamagedSeconds * 60) + 60), 0);
        EXPECT_EQ(OnScreen(session), "");
        EXPECT_GT(session.SaveCount(), 0u);
    }
    GameSession again(Options(data));
    ASSERT_EQ(again.Setup(), 0);
    ASSERT_EQ(again.RunHeadless(30), 0);
    EXPECT_EQ(OnScreen(again), "");
}

// Saving that stops shows one line for as long as it lasts: a store that
// cannot be made (here the data directory is a file), and saves that fail
// while another program holds the file (they work again once it lets go).
TEST_F(SaveNoticeOnScreen, SavingThatStopsIsSaidForAsLongAsItLasts) {
    std::ofstream(dir / "not-a-directory") << "x";
    {
        GameSession session(Options(dir / "not-a-directory"));
        ASSERT_EQ(session.Setup(), 0);
        ASSERT_EQ(session.RunHeadless(60 * 30), 0);
        EXPECT_NE(OnScreen(session).find("not being saved"), std::string::npos) << OnScreen(session);
    }

    const fs::path data = dir / "data";
    GameSession session(Options(data));
    ASSERT_EQ(session.Setup(), 0);
    ASSERT_EQ(session.RunHeadless(60), 0);
    EXPECT_EQ(OnScreen(session), "");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The player switches vibration off: its save fails.
    const uint64_t before = session.SaveCount();
    engine::Prefs::SetInt("IsHaptic", 0);
    EXPECT_FALSE(engine::Prefs::Save());
    ASSERT_EQ(session.RunHeadless(60), 0);
    EXPECT_NE(OnScreen(session).find("not being saved right now"), std::string::npos) << OnScreen(session);
    EXPECT_EQ(session.SaveCount(), before);
    // The other program lets go; the next save lands and the line goes.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    engine::Prefs::SetInt("IsHaptic", 1);
    EXPECT_TRUE(engine::Prefs::Save());
    ASSERT_EQ(session.RunHeadless(2), 0);
    EXPECT_EQ(OnScreen(session), "");
    EXPECT_GT(session.SaveCount(), before);
}

// A data folder the game cannot write: the game's save answers that it did
// not save, the log says once where and why, and the player reads the line
// for as long as the game runs.
TEST_F(SaveNoticeOnScreen, AFolderThatCannotBeWrittenIsSaidOnceAndOnScreen) {
    ReadOnlyFolder folder(dir / "read-only");
    if (!folder.Problem().empty()) GTEST_SKIP() << folder.Problem();
    engine::Log::ClearRecent();
    GameSession session(Options(folder.Path()));
    ASSERT_EQ(session.Setup(), 0);
    ASSERT_EQ(session.RunHeadless(60), 0);
    engine::Prefs::SetInt("IsHaptic", 0);
    EXPECT_FALSE(engine::Prefs::Save());
    ASSERT_EQ(session.RunHeadless(60 * 10), 0);
    EXPECT_NE(OnScreen(session).find("not being saved"), std::string::npos) << OnScreen(session);
    int warnings = 0;
    for (const engine::LogLine& line : engine::Log::Recent())
        if (line.level == engine::LogLevel::Warning && line.text.find("store:") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

// What the browser page says of its copies comes before the store's news,
// and goes when the page says the copies land again.
TEST_F(SaveNoticeOnScreen, ThePagesWordTakesTheSameLine) {
    GameSession session(Options(dir / "data"));
    ASSERT_EQ(session.Setup(), 0);
    ASSERT_EQ(session.RunHeadless(10), 0);
    struct Case {
        SaveNotice::PageState state;
        const char* says;
    };
    const Case cases[] = {
        {SaveNotice::PageState::StorageFull, "storage is full"},
        {SaveNotice::PageState::CopiesFailing, "cannot be saved in the browser"},
        {SaveNotice::PageState::StorageCleared, "was cleared"},
        {SaveNotice::PageState::StorageBlocked, "nothing is saved"},
        {SaveNotice::PageState::Unreadable, "could not be read"},
        {SaveNotice::PageState::Saving, ""},
        {SaveNotice::PageState::DamagedKeptAside, "kept aside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        session.BrowserSaveState(c.state);
        ASSERT_EQ(session.RunHeadless(2), 0);
        if (*c.says == 0)
            EXPECT_EQ(OnScreen(session), "");
        else
            EXPECT_NE(OnScreen(session).find(c.says), std::string::npos) << OnScreen(session);
    }
    // The page's news of damage stays its while, then goes.
    session.BrowserSaveState(SaveNotice::PageState::StorageFull);
    ASSERT_EQ(session.RunHeadless(2), 0);
    EXPECT_NE(OnScreen(session).find("storage is full"), std::string::npos);
    session.BrowserSaveState(SaveNotice::PageState::Saving);
    ASSERT_EQ(session.RunHeadless(static_cast<int64_t>(SaveNotice::kDamagedSeconds * 60)), 0);
    EXPECT_EQ(OnScreen(session), "");
}

}  // namespace
