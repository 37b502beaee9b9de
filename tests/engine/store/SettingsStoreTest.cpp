#include "store/SettingsStore.h"

#include "engine/runtime/Log.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScribbledStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::SettingsStore;
using engine::StoreValueType;

namespace {

// Warnings logged since the test began, joined one per line.
std::string Warnings() {
    std::string text;
    for (const engine::LogLine& line : engine::Log::Recent()) {
        if (line.level == engine::LogLevel::Warning) text += line.text + "\n";
    }
    return text;
}

size_t CountWarnings(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files moved aside as damaged, "settings.db.corrupt-<stamp>" without the
// companion "-wal"/"-shm" files.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// A second connection to the file, to craft hostile content and to look at
// what a save really left on disk.
class RawDb {
public:
    explicit RawDb(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
    ~RawDb() { sqlite3_close(db_); }
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // First column of the first row as text; empty when there is no row.
    std::string Query(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               ("store_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::Log::ClearRecent();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path File() const { return dir_ / "settings.db"; }

    fs::path dir_;
};

TEST_F(SettingsStoreTest, ValuesSurviveRestartWithTheirTypes) {
    {
        auto store = SettingsStore::Open(dir_.string());
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->SaveCount(), 0u);
        store->SetInt("CurrentLevel", 7);
        store->SetInt("Min", std::numeric_limits<int>::min());
        store->SetFloat("CurrentMoney", 16777217.0f);  // rounds to 2^24 as a float
        store->SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
        store->SetFloat("Big", std::numeric_limits<float>::infinity());
        EXPECT_TRUE(store->Save());
        store->SetInt("CurrentLevel", 8);  // overwritten before the next save
        EXPECT_TRUE(store->Save());
        EXPECT_EQ(store->SaveCount(), 2u);
    }
    auto store = SettingsStore::Open(dir_.string());
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 8);
    EXPECT_EQ(store->GetInt("Min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetFloat("CurrentMoney", 15000.0f), 16777216.0f);
    EXPECT_EQ(store->GetFloat("Tiny", 1.0f), std::numeric_limits<float>::denorm_min());
    EXPECT_TRUE(std::isinf(store->GetFloat("Big", 0.0f)));
    // Read with the other type, a key gives the default but still exists.
    EXPECT_EQ(store->GetFloat("CurrentLevel", 2.5f), 2.5f);
    EXPECT_EQ(store->GetInt("CurrentMoney", 3), 3);
    EXPECT_TRUE(store->HasKey("CurrentMoney"));
    EXPECT_FALSE(store->HasKey("IsSound"));
    EXPECT_EQ(store->GetInt("IsSound", 1), 1);
    // The counter goes on from the file, and each save stores it.
    EXPECT_EQ(store->SaveCount(), 2u);
    store->SetInt("CurrentLevel", 9);
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(store->SaveCount(), 3u);

    auto entries = store->Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].key, "Big");
    EXPECT_EQ(entries[1].key, "CurrentLevel");
    EXPECT_EQ(entries[1].type, StoreValueType::Int);
    EXPECT_EQ(entries[1].intValue, 9);
    EXPECT_EQ(entries[2].key, "CurrentMoney");
    EXPECT_EQ(entries[2].type, StoreValueType::Float);
    EXPECT_EQ(entries[4].key, "Tiny");
}

TEST_F(SettingsStoreTest, WhatSaveReportsIsInTheFileAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build's SQLite has no write-ahead log (emscripten has no shared memory "
                    "mapping for its -shm file)";
#endif
    // A second connection sees exactly what the store reported as saved, as a
    // program reading the file after the game was killed would.
    auto store = SettingsStore::Open(dir_.string());
    store->SetInt("IsHaptic", 0);
    store->SetFloat("CurrentMoney", 250.5f);
    store->AppendEvent("haptic", "Success", "{}");
    ASSERT_TRUE(store->Save());
    store->SetInt("IsHaptic", 1);  // not saved yet

    RawDb raw(File());
    EXPECT_EQ(raw.Query("SELECT value FROM settings WHERE key = 'IsHaptic'"), "0");
    EXPECT_EQ(raw.Query("SELECT value FROM settings WHERE key = 'CurrentMoney'"), "250.5");
    EXPECT_EQ(raw.Query("SELECT value FROM meta WHERE key = 'save_count'"), "1");
    EXPECT_EQ(raw.Query("SELECT name FROM events"), "Success");
    EXPECT_EQ(raw.Query("PRAGMA journal_mode"), "wal");
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(raw.Query("SELECT value FROM settings WHERE key = 'IsHaptic'"), "1");
    EXPECT_EQ(raw.Query("SELECT value FROM meta WHERE key = 'save_count'"), "2");
}

TEST_F(SettingsStoreTest, MemoryOnlyStoreWorksButNeverClaimsDurability) {
    auto store = SettingsStore::Open("");
    EXPECT_FALSE(store->IsPersistent());
    store->SetInt("CurrentManagerIndex", 3);
    store->AppendEvent("analytics.design", "Ferris", "{\"value\":1.0}");
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(store->SaveCount(), 0u);
    EXPECT_EQ(store->GetInt("CurrentManagerIndex", 0), 3);
    ASSERT_EQ(store->Events().size(), 1u);
    EXPECT_EQ(store->Events()[0].name, "Ferris");
}

TEST_F(SettingsStoreTest, DirectoryThatIsARegularFileFallsBackToMemoryWithOneWarning) {
    const fs::path notADir = dir_ / "plain-file";
    WriteBytes(notADir, "not a directory");
    engine::Log::ClearRecent();
    auto store = SettingsStore::Open(notADir.string());
    store->SetInt("CurrentLevel", 2);
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->Save());
    const std::string log = Warnings();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 2);
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_NE(log.find((notADir / "settings.db").string()), std::string::npos) << log;
    EXPECT_EQ(ReadBytes(notADir), "not a directory");
}

// A directory the game may not write: read-only for a normal user by its
// mode; for root (CI) by a read-only mount, since root ignores modes.
TEST_F(SettingsStoreTest, ReadOnlyDirectoryFallsBackToMemoryWithOneWarning) {
    const fs::path ro = dir_ / "read-only";
    fs::create_directories(ro);
    bool mounted = false;
    if (::geteuid() == 0) {
        if (::mount("tmpfs", ro.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a read-only filesystem: " << std::strerror(errno);
        mounted = true;
    } else {
        fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    }
    engine::Log::ClearRecent();
    auto store = SettingsStore::Open(ro.string());
    store->SetInt("CurrentLevel", 3);
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->Save());
    const std::string log = Warnings();
    if (mounted)
        ::umount2(ro.c_str(), MNT_DETACH);
    else
        fs::permissions(ro, fs::perms::owner_all);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 3);
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_NE(log.find((ro / "settings.db").string()), std::string::npos) << log;
}

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideAndAFreshOneTakesOver) {
    std::mt19937 random(1234);
    std::string noise(8192, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xff);

    // A real database cut short: the header is sound, pages are missing. And
    // one with stray bytes over its middle.
    std::string truncated, scribbledSchema;
    {
        const fs::path scratch = dir_ / "scratch";
        auto store = SettingsStore::Open(scratch.string());
        for (int i = 0; i < 400; ++i)
            store->SetInt("RideNumber" + std::to_string(i) + std::string(80, 'x'), i);
        ASSERT_TRUE(store->Save());
        store.reset();
        std::string full = ReadBytes(scratch / "settings.db");
        ASSERT_GT(full.size(), 16384u);
        truncated = full.substr(0, full.size() / 2);
        scribbledSchema = full;
        ASSERT_TRUE(scribbled::ScribbleSchema(scribbledSchema));
    }
    // SQLite does not call that one malformed: it reads a length from the
    // stray bytes and says "string or blob too big".
    {
        WriteBytes(dir_ / "probe.db", scribbledSchema);
        RawDb raw(dir_ / "probe.db");
        EXPECT_EQ(raw.Exec("PRAGMA journal_mode=WAL"), SQLITE_TOOBIG);
    }

    struct Case {
        const char* name;
        std::string bytes;
        bool withLog;  // a stale write-ahead log beside it, moved along
    };
    const Case cases[] = {
        {"random bytes", noise, true},
        {"truncated database", truncated, false},
        {"header only", std::string("SQLite format 3\0", 16), false},
        {"scribbled middle", scribbledSchema, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteBytes(File(), c.bytes);
        if (c.withLog) WriteBytes(dir_ / "settings.db-wal", "stale log");

        engine::Log::ClearRecent();
        auto store = SettingsStore::Open(dir_.string());
        const std::string log = Warnings();
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(CountWarnings(log), 1u) << log;
        EXPECT_NE(log.find("damaged"), std::string::npos) << log;

        // The old bytes are kept, never deleted.
        auto copies = CorruptCopies(dir_);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadBytes(copies[0]), c.bytes);
        EXPECT_NE(log.find(copies[0].string()), std::string::npos) << log;
        if (c.withLog) {
            EXPECT_EQ(ReadBytes(copies[0].string() + "-wal"), "stale log");
        }

        EXPECT_FALSE(store->HasKey("RideNumber0" + std::string(80, 'x')));
        store->SetInt("CurrentLevel", 4);
        EXPECT_TRUE(store->Save());
        store.reset();
        EXPECT_EQ(SettingsStore::Open(dir_.string())->GetInt("CurrentLevel", 1), 4);
    }
}

TEST_F(SettingsStoreTest, ZeroByteFileIsAnEmptyStoreNotDamage) {
    WriteBytes(File(), "");
    engine::Log::ClearRecent();
    auto store = SettingsStore::Open(dir_.string());
    const std::string log = Warnings();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(CountWarnings(log), 0u) << log;
    EXPECT_TRUE(CorruptCopies(dir_).empty());
    store->SetFloat("CurrentMoney", 1.5f);
    EXPECT_TRUE(store->Save());
    store.reset();
    EXPECT_EQ(SettingsStore::Open(dir_.string())->GetFloat("CurrentMoney", 0.0f), 1.5f);
}

TEST_F(SettingsStoreTest, HostileValuesFallBackPerKey) {
    {
        RawDb raw(File());
        ASSERT_EQ(raw.Exec("CREATE TABLE settings(key TEXT PRIMARY KEY, type INTEGER, value);"
                           "INSERT INTO settings VALUES('GoodInt', 1, 42);"
                           "INSERT INTO settings VALUES('GoodFloat', 2, 2.5);"
                           "INSERT INTO settings VALUES('TextValue', 1, 'lots');"
                           "INSERT INTO settings VALUES('BlobValue', 2, x'00ff');"
                           "INSERT INTO settings VALUES('NullValue', 1, NULL);"
                           "INSERT INTO settings VALUES('UnknownType', 7, 1);"
                           "INSERT INTO settings VALUES('TextType', 'int', 1);"
                           "INSERT INTO settings VALUES('TooBigInt', 1, 1099511627776);"
                           "INSERT INTO settings VALUES('TooBigFloat', 2, 1e300);"
                           "INSERT INTO settings VALUES('IntAsFloat', 2, 3);"
                           "INSERT INTO settings VALUES(NULL, 1, 5);"),
                  SQLITE_OK);
    }
    engine::Log::ClearRecent();
    auto store = SettingsStore::Open(dir_.string());
    const std::string log = Warnings();
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_TRUE(CorruptCopies(dir_).empty());
    EXPECT_EQ(store->GetInt("GoodInt", 0), 42);
    EXPECT_EQ(store->GetFloat("GoodFloat", 0.0f), 2.5f);
    for (const char* key : {"TextValue", "NullValue", "UnknownType", "TextType", "TooBigInt"}) {
        EXPECT_EQ(store->GetInt(key, -1), -1) << key;
        EXPECT_FALSE(store->HasKey(key)) << key;
    }
    for (const char* key : {"BlobValue", "TooBigFloat", "IntAsFloat"}) {
        EXPECT_EQ(store->GetFloat(key, -1.0f), -1.0f) << key;
    }
    // Writing a spoiled key repairs it.
    store->SetInt("TextValue", 5);
    ASSERT_TRUE(store->Save());
    store.reset();
    store = SettingsStore::Open(dir_.string());
    EXPECT_EQ(store->GetInt("TextValue", 0), 5);
    EXPECT_EQ(store->GetInt("GoodInt", 0), 42);
}

// A well-formed value of the other type under a key (written by something
// else than the game): the key reads as its default, the player hears of it
// once however often it is read, and the other keys keep their values.
TEST_F(SettingsStoreTest, KeyStoredWithTheOtherTypeReadsAsDefaultWithOneWarning) {
    {
        auto store = SettingsStore::Open(dir_.string());
        store->SetFloat("CurrentLevel", 7.0f);
        store->SetInt("CurrentMoney", 99);
        store->SetInt("IsSound", 0);
        ASSERT_TRUE(store->Save());
    }
    engine::Log::ClearRecent();
    auto store = SettingsStore::Open(dir_.string());
    EXPECT_EQ(CountWarnings(Warnings()), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
        EXPECT_EQ(store->GetFloat("CurrentMoney", 15000.0f), 15000.0f);
    }
    EXPECT_EQ(store->GetInt("IsSound", 1), 0);
    const std::string log = Warnings();
    EXPECT_EQ(CountWarnings(log), 2u) << log;
    EXPECT_NE(log.find("'CurrentLevel'"), std::string::npos) << log;
    EXPECT_NE(log.find("'CurrentMoney'"), std::string::npos) << log;
}

TEST_F(SettingsStoreTest, ForeignTableLayoutIsKeptAside) {
    {
        RawDb raw(File());
        ASSERT_EQ(
            raw.Exec("CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('a', 'b');"),
            SQLITE_OK);
    }
    engine::Log::ClearRecent();
    auto store = SettingsStore::Open(dir_.string());
    const std::string log = Warnings();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_EQ(CorruptCopies(dir_).size(), 1u);
    store->SetInt("CurrentLevel", 2);
    EXPECT_TRUE(store->Save());
}

TEST_F(SettingsStoreTest, LockedFileIsLeftAloneAndTheGameRunsFromMemory) {
    {
        auto store = SettingsStore::Open(dir_.string());
        store->SetInt("CurrentLevel", 6);
        ASSERT_TRUE(store->Save());
    }
    RawDb holder(File());
    ASSERT_EQ(holder.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"), SQLITE_OK);

    engine::Log::ClearRecent();
    auto store = SettingsStore::Open(dir_.string());
    const std::string log = Warnings();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_NE(log.find("locked"), std::string::npos) << log;
    EXPECT_TRUE(CorruptCopies(dir_).empty());
    store->SetInt("CurrentLevel", 1);
    EXPECT_FALSE(store->Save());
    store.reset();

    holder.Exec("ROLLBACK; PRAGMA locking_mode=NORMAL;");
    EXPECT_EQ(holder.Query("SELECT value FROM settings WHERE key = 'CurrentLevel'"), "6");
}

// A save that does not reach the disk says why, naming the file: a store
// kept in memory, one on a folder that cannot be written, and one whose file
// another program holds. The log has one line per cause, however often the
// save is tried.
TEST_F(SettingsStoreTest, ASaveThatDoesNotReachTheDiskSaysWhereAndWhy) {
    auto memory = SettingsStore::Open("");
    memory->SetInt("CurrentLevel", 2);
    const engine::Status inMemory = memory->Save();
    EXPECT_FALSE(inMemory.Ok());
    EXPECT_EQ(inMemory.Error(), "the settings are kept in memory only");

    {
        ReadOnlyFolder folder(dir_ / "read-only");
        if (folder.Problem().empty()) {
            auto store = SettingsStore::Open(folder.Path().string());
            store->SetInt("CurrentLevel", 3);
            const engine::Status saved = store->Save();
            EXPECT_FALSE(saved.Ok());
            EXPECT_EQ(saved.Error(), "saving to '" + (folder.Path() / "settings.db").string() +
                                         "' is off; the settings are kept in memory");
        }  // (a machine that cannot make one skips this case)
    }

    auto store = SettingsStore::Open(dir_.string());
    store->SetInt("CurrentLevel", 4);
    ASSERT_TRUE(store->Save());
    RawDb holder(File());
    ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE;"), SQLITE_OK);
    engine::Log::ClearRecent();
    store->SetInt("CurrentLevel", 5);
    const engine::Status first = store->Save();
    const engine::Status again = store->Save();
    const std::string log = Warnings();
    EXPECT_FALSE(first.Ok());
    EXPECT_EQ(first.Error().rfind("could not save settings to '" + File().string() + "': ", 0), 0u)
        << first.Error();
    EXPECT_NE(first.Error().find("locked"), std::string::npos) << first.Error();
    EXPECT_EQ(again.Error(), first.Error());
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    holder.Exec("ROLLBACK;");
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(store->GetInt("CurrentLevel", 0), 5);
}

TEST_F(SettingsStoreTest, EventsKeepTheirOrderAcrossSavesAndRestarts) {
    {
        auto store = SettingsStore::Open(dir_.string());
        store->AppendEvent("haptic", "Selection", "{}");
        store->AppendEvent("attribution", "Lvl_Start_1", "{\"1\":\"val\"}");
        // Pending events are visible before they are saved.
        ASSERT_EQ(store->Events().size(), 2u);
        EXPECT_EQ(store->EventCount(), 2u);
        ASSERT_TRUE(store->Save());
        store->AppendEvent("review", "RequestReviewFlow", "{\"error\":\"NoError\"}");
        // Closing writes what is still pending.
    }
    auto store = SettingsStore::Open(dir_.string());
    store->AppendEvent("haptic", "Success", "{}");
    auto events = store->Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(store->EventCount(), 4u);  // stored and pending
    const char* names[] = {"Selection", "Lvl_Start_1", "RequestReviewFlow", "Success"};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].id, static_cast<int64_t>(i + 1));
        EXPECT_EQ(events[i].name, names[i]);
    }
    EXPECT_EQ(events[1].kind, "attribution");
    EXPECT_EQ(events[1].payload, "{\"1\":\"val\"}");
}

TEST_F(SettingsStoreTest, TheFileKeepsTheNewestEventsOnly) {
    const int64_t cap = SettingsStore::kMaxStoredEvents;
    {
        auto store = SettingsStore::Open(dir_.string());
        for (int batch = 0; batch < 3; ++batch) {
            for (int64_t i = 0; i < cap / 2 + 1; ++i) store->AppendEvent("design", "RideStarted", "{}");
            ASSERT_TRUE(store->Save());
        }
        EXPECT_EQ(store->EventCount(), static_cast<size_t>(cap));
    }
    auto store = SettingsStore::Open(dir_.string());
    const std::vector<engine::StoredEvent> events = store->Events();
    ASSERT_EQ(events.size(), static_cast<size_t>(cap));
    // The oldest went; the rest keep their order and numbers.
    const int64_t appended = 3 * (cap / 2 + 1);
    EXPECT_EQ(events.front().id, appended - cap + 1);
    EXPECT_EQ(events.back().id, appended);
    store->AppendEvent("haptic", "Success", "{}");
    EXPECT_EQ(store->Events().back().id, appended + 1);
}

// A tampered file whose newest event has the largest id (2^63 - 1) leaves
// SQLite no next id but random ones, and trimming the oldest by id then
// cut the table to a handful: the store renumbers the events 1, 2, ... in
// their order at open, and a session of play keeps all of them.
TEST_F(SettingsStoreTest, EventIdsAtTheLimitAreRenumberedAndNoneIsLost) {
    {
        auto store = SettingsStore::Open(dir_.string());
        for (int i = 0; i < 1000; ++i) store->AppendEvent("design", "Event" + std::to_string(i), "{}");
        ASSERT_TRUE(store->Save());
    }
    {
        RawDb raw(File());
        ASSERT_EQ(raw.Exec("UPDATE events SET id = 9223372036854775807 WHERE id = 1000"), SQLITE_OK);
        ASSERT_EQ(raw.Exec("UPDATE events SET id = 9223372036854775000 WHERE id = 999"), SQLITE_OK);
    }
    {
        auto store = SettingsStore::Open(dir_.string());
        for (int save = 0; save < 100; ++save) {
            store->AppendEvent("haptic", "Selection", "{}");
            ASSERT_TRUE(store->Save());
        }
    }
    auto store = SettingsStore::Open(dir_.string());
    const std::vector<engine::StoredEvent> events = store->Events();
    ASSERT_EQ(events.size(), 1100u);
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].id, static_cast<int64_t>(i + 1));
    EXPECT_EQ(events[998].name, "Event998");  // the tampered ones kept their places
    EXPECT_EQ(events[999].name, "Event999");
    EXPECT_EQ(events[1000].name, "Selection");
    EXPECT_EQ(CountWarnings(Warnings()), 0u);
}

TEST_F(SettingsStoreTest, KilledMidRunKeepsEverySaveItReported) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "forks; node's program cannot";
#endif
    // A child saves in a loop and reports each save that returned true; it is
    // killed without warning part way. Every reported save must be in the
    // file, with the value written in the same save.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        auto store = SettingsStore::Open(dir_.string());
        for (int i = 1; i < 1000000; ++i) {
            store->SetInt("Counter", i);
            store->AppendEvent("test", "tick", "{}");
            if (!store->Save()) ::_exit(3);
            const uint64_t reported = store->SaveCount();
            if (::write(pipeFds[1], &reported, sizeof reported) != sizeof reported) ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    uint64_t lastReported = 0;
    while (lastReported < 40 &&
           ::read(pipeFds[0], &lastReported, sizeof lastReported) == sizeof lastReported) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with status " << status;

    auto store = SettingsStore::Open(dir_.string());
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_GE(store->SaveCount(), lastReported);
    EXPECT_EQ(static_cast<uint64_t>(store->GetInt("Counter", 0)), store->SaveCount());
    EXPECT_EQ(store->Events().size(), store->SaveCount());
}

// Two programs on one file (a second copy of the game the lock did not stop,
// a tool): the file numbers the events as they are written, so neither
// copy's saves fail on the other's ids, and every event is kept.
TEST_F(SettingsStoreTest, TwoStoresOnOneFileNeverShareAnEventId) {
    auto first = SettingsStore::Open(dir_.string());
    auto second = SettingsStore::Open(dir_.string());
    ASSERT_TRUE(first->IsPersistent());
    ASSERT_TRUE(second->IsPersistent());
    for (int i = 0; i < 5; ++i) {
        first->AppendEvent("test", "first", "{}");
        first->SetInt("First", i);
        EXPECT_TRUE(first->Save()) << i;
        second->AppendEvent("test", "second", "{}");
        second->AppendEvent("test", "second", "{}");
        second->SetInt("Second", i);
        EXPECT_TRUE(second->Save()) << i;
    }
    first.reset();
    second.reset();
    auto store = SettingsStore::Open(dir_.string());
    const std::vector<engine::StoredEvent> events = store->Events();
    ASSERT_EQ(events.size(), 15u);
    for (size_t i = 1; i < events.size(); ++i) EXPECT_LT(events[i - 1].id, events[i].id);
    EXPECT_EQ(store->GetInt("First", -1), 4);
    EXPECT_EQ(store->GetInt("Second", -1), 4);
}

// The log beside the file is folded back and cut short as the game plays, so
// the store needs little more than its own size on disk.
TEST_F(SettingsStoreTest, WriteAheadLogStaysSmall) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build's SQLite has no write-ahead log (emscripten has no shared memory "
                    "mapping for its -shm file)";
#endif
    auto store = SettingsStore::Open(dir_.string());
    const std::string payload(100, 'p');
    uintmax_t largest = 0;
    // Each save writes a few pages of 4 KiB: the values, the events, the count.
    for (int i = 0; i < 200; ++i) {
        for (int e = 0; e < 4; ++e)
            store->AppendEvent("design", "RideStarted", "{\"p\":\"" + payload + "\"}");
        store->SetFloat("CurrentMoney", static_cast<float>(i));
        ASSERT_TRUE(store->Save()) << i;
        std::error_code ec;
        largest = std::max(largest, fs::file_size(dir_ / "settings.db-wal", ec));
    }
    // Without the bound SQLite lets it reach about 4 MiB before folding it.
    EXPECT_LT(largest, 600u * 1024u);
    EXPECT_GT(largest, 0u);
}

TEST_F(SettingsStoreTest, APipeInTheFilesPlaceNeitherBlocksNorIsTouched) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system makes no named pipe (emscripten's mkfifo writes a regular file)";
#endif
    for (const char* name : {"settings.db", "settings.db-wal"}) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0644), 0);
        engine::Log::ClearRecent();
        auto store = SettingsStore::Open(dir_.string());
        const std::string log = Warnings();
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_EQ(CountWarnings(log), 1u) << log;
        EXPECT_NE(log.find("is a named pipe"), std::string::npos) << log;
        store->SetInt("CurrentLevel", 2);
        EXPECT_FALSE(store->Save());
        EXPECT_TRUE(fs::is_fifo(dir_ / name));
    }
}

// A small filesystem of its own, so the disk really fills up. Needs the right
// to mount (root outside a locked-down container); skipped otherwise.
class SettingsStoreFullDiskTest : public SettingsStoreTest {
protected:
    void SetUp() override {
        SettingsStoreTest::SetUp();
        mountPoint_ = dir_ / "small";
        fs::create_directories(mountPoint_);
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=256k") != 0) {
            GTEST_SKIP() << "cannot mount a small filesystem: " << std::strerror(errno);
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
        SettingsStoreTest::TearDown();
    }
    // Fills the filesystem to the last byte.
    void Fill() {
        std::ofstream filler(mountPoint_ / "filler", std::ios::binary);
        const std::string chunk(4096, 'f');
        while (filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
        }
        filler.close();
        std::ofstream tail(mountPoint_ / "filler-tail", std::ios::binary);
        while (tail.put('f')) tail.flush();
    }
    void Unfill() {
        fs::remove(mountPoint_ / "filler");
        fs::remove(mountPoint_ / "filler-tail");
    }

    fs::path mountPoint_;
    bool mounted_ = false;
};

TEST_F(SettingsStoreFullDiskTest, FailedSavesKeepValuesWarnOnceAndRetry) {
    auto store = SettingsStore::Open((mountPoint_ / "park").string());
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("CurrentLevel", 2);
    ASSERT_TRUE(store->Save());

    Fill();
    // Far more than the log file already holds, so the save needs new space.
    for (int i = 0; i < 300; ++i) store->SetInt("Built" + std::to_string(i) + std::string(200, 'r'), 1);
    store->SetInt("CurrentLevel", 3);
    engine::Log::ClearRecent();
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->Save());
    const std::string log = Warnings();
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_EQ(store->SaveCount(), 1u);
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 3);
    {
        RawDb raw(mountPoint_ / "park" / "settings.db");
        EXPECT_EQ(raw.Query("SELECT value FROM settings WHERE key = 'CurrentLevel'"), "2");
        EXPECT_EQ(raw.Query("SELECT value FROM meta WHERE key = 'save_count'"), "1");
    }

    Unfill();
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(store->SaveCount(), 2u);
    store.reset();
    store = SettingsStore::Open((mountPoint_ / "park").string());
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 3);
    EXPECT_EQ(store->GetInt("Built299" + std::string(200, 'r'), 0), 1);
}

// A volume of 1 MiB: far more saves than the log would need space for
// without its bound all reach the disk.
TEST_F(SettingsStoreFullDiskTest, SavesKeepLandingOnASmallVolume) {
    ASSERT_EQ(::umount2(mountPoint_.c_str(), MNT_DETACH), 0);
    ASSERT_EQ(::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=1m"), 0);
    auto store = SettingsStore::Open((mountPoint_ / "park").string());
    ASSERT_TRUE(store->IsPersistent());
    const std::string payload(100, 'p');
    engine::Log::ClearRecent();
    for (int i = 0; i < 400; ++i) {
        for (int e = 0; e < 4; ++e)
            store->AppendEvent("design", "RideStarted", "{\"p\":\"" + payload + "\"}");
        store->SetInt("CurrentLevel", i);
        ASSERT_TRUE(store->Save()) << "save " << i << ": " << Warnings();
    }
    EXPECT_EQ(CountWarnings(Warnings()), 0u);
}

// The progress on a volume with no room left (or, below, one mounted
// read-only) is read and played from; only saving is off, and the one
// warning says why.
TEST_F(SettingsStoreFullDiskTest, AFullVolumeIsReadWithSavingOff) {
    {
        auto store = SettingsStore::Open((mountPoint_ / "park").string());
        store->SetInt("CurrentLevel", 5);
        store->SetFloat("CurrentMoney", 1234.5f);
        ASSERT_TRUE(store->Save());
    }
    Fill();
    engine::Log::ClearRecent();
    auto store = SettingsStore::Open((mountPoint_ / "park").string());
    const std::string log = Warnings();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 5);
    EXPECT_EQ(store->GetFloat("CurrentMoney", 15000.0f), 1234.5f);
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_NE(log.find("the disk is full"), std::string::npos) << log;
    EXPECT_NE(log.find("saving is off"), std::string::npos) << log;
}

TEST_F(SettingsStoreFullDiskTest, AReadOnlyVolumeIsReadWithSavingOff) {
    const fs::path park = mountPoint_ / "park";
    // Closed cleanly (the file alone), and left by a crash (its log and
    // index beside it).
    for (bool crashed : {false, true}) {
        SCOPED_TRACE(crashed ? "after a crash" : "closed cleanly");
        ::mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT, "size=256k");
        fs::remove_all(park);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = SettingsStore::Open(park.string());
            store->SetInt("CurrentLevel", crashed ? 7 : 5);
            if (!store->Save()) ::_exit(3);
            if (crashed) ::_exit(0);  // no close: the log stays
            store.reset();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(fs::exists(park / "settings.db-wal"), crashed);
        ASSERT_EQ(::mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        engine::Log::ClearRecent();
        auto store = SettingsStore::Open(park.string());
        const std::string log = Warnings();
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_EQ(store->GetInt("CurrentLevel", 1), crashed ? 7 : 5);
        EXPECT_EQ(CountWarnings(log), 1u) << log;
        EXPECT_NE(log.find("read-only"), std::string::npos) << log;
        store->SetInt("CurrentLevel", 8);
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(store->GetInt("CurrentLevel", 1), 8);
    }
}

TEST_F(SettingsStoreFullDiskTest, OpeningOnAFullDiskRunsFromMemory) {
    Fill();
    engine::Log::ClearRecent();
    auto store = SettingsStore::Open((mountPoint_ / "park").string());
    const std::string log = Warnings();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    store->SetInt("CurrentLevel", 2);
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 2);
}

}  // namespace
