#include "store/DirectoryLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using engine::DirectoryLock;

// One holder at a time; the next one hears who holds it, and gets it once
// the first lets go.
TEST(DirectoryLock, OneHolderAtATime) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP()
        << "emscripten's flock and fcntl locks always succeed: node gives the program no real file locks";
#endif
    const fs::path dir = fs::path(::testing::TempDir()) / ("lock_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Result<DirectoryLock> first = DirectoryLock::Acquire(dir.string());
    ASSERT_TRUE(first) << first.Error();
    EXPECT_TRUE(first->Held());

    engine::Result<DirectoryLock> second = DirectoryLock::Acquire(dir.string());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.Error(), "another copy of the game (process " + std::to_string(::getpid()) +
                                  ") is using '" + dir.string() + "'");

    first->Release();
    engine::Result<DirectoryLock> third = DirectoryLock::Acquire(dir.string());
    ASSERT_TRUE(third) << third.Error();
    EXPECT_TRUE(third->Held());
    fs::remove_all(dir);
}

// A lock file that could be another file is refused before anything is
// written to it: a hard link (to the saved game, say), or a file of another
// user. The lock's own text is never cut short either: the holder's id is
// written over its start.
TEST(DirectoryLock, ALockFileThatCouldBeAnotherFileIsRefusedUntouched) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's file system makes no hard links (link fails with EMLINK)";
#endif
    const fs::path dir = fs::path(::testing::TempDir()) / ("lock_links_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string save(4096, 'S');
    { std::ofstream(dir / "settings.db", std::ios::binary) << save; }
    fs::create_hard_link(dir / "settings.db", dir / DirectoryLock::kFileName);
    engine::Result<DirectoryLock> linked = DirectoryLock::Acquire(dir.string());
    ASSERT_FALSE(linked);
    EXPECT_NE(linked.Error().find("has 2 names"), std::string::npos) << linked.Error();
    std::ifstream in(dir / "settings.db", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), save);

    fs::remove(dir / DirectoryLock::kFileName);
    { std::ofstream(dir / DirectoryLock::kFileName) << std::string(64, 'x'); }
    engine::Result<DirectoryLock> plain = DirectoryLock::Acquire(dir.string());
    ASSERT_TRUE(plain) << plain.Error();
    EXPECT_EQ(fs::file_size(dir / DirectoryLock::kFileName), 64u);
    plain->Release();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / DirectoryLock::kFileName).c_str(), 12345, 12345), 0);
        engine::Result<DirectoryLock> foreign = DirectoryLock::Acquire(dir.string());
        ASSERT_FALSE(foreign);
        EXPECT_NE(foreign.Error().find("belongs to another user"), std::string::npos) << foreign.Error();
    }
    fs::remove_all(dir);
}
