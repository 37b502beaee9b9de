#include "platform/store/DirectoryLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using engine::DirectoryLock;

// One holder at a time; the next one hears who holds it, and gets it once
// the first lets go.
TEST(DirectoryLock, OneHolderAtATime) {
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
