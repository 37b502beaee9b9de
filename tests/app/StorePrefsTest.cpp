#include "app/StorePrefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

std::string FreshDir(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / ("store_prefs_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    return dir.string();
}

// What a later start of the game would read from the file right now.
struct OnDisk {
    int built;
    int level;
    uint64_t saves;
};
OnDisk ReadBack(const std::string& dir) {
    auto store = engine::SettingsStore::Open(dir);
    return {store->GetInt("BuiltFerris", 0), store->GetInt("CurrentLevel", 1), store->SaveCount()};
}

}  // namespace

// A purchase saves the ride's flag and then the level; a crash between the
// two saves must not leave the ride built at the old level.
TEST(StorePrefs, HeldSavesOfAFrameReachTheDiskTogether) {
    const std::string dir = FreshDir("held");
    auto store = engine::SettingsStore::Open(dir);
    ASSERT_TRUE(store->IsPersistent());
    StorePrefs prefs(*store, nullptr);

    prefs.HoldSaves();
    prefs.SetInt("BuiltFerris", 1);
    EXPECT_FALSE(prefs.Save());  // not durable yet, and not claimed to be
    OnDisk mid = ReadBack(dir);
    EXPECT_EQ(mid.built, 0);
    EXPECT_EQ(mid.saves, 0u);
    prefs.SetInt("CurrentLevel", 2);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("BuiltFerris", 0), 1);  // reads see the writes at once

    EXPECT_TRUE(prefs.FlushHeld());
    OnDisk after = ReadBack(dir);
    EXPECT_EQ(after.built, 1);
    EXPECT_EQ(after.level, 2);
    EXPECT_EQ(after.saves, 1u);  // one transaction for both
}

TEST(StorePrefs, SavesOutsideAFrameAreDurableAtOnceAndAnEmptyFrameWritesNothing) {
    const std::string dir = FreshDir("direct");
    auto store = engine::SettingsStore::Open(dir);
    StorePrefs prefs(*store, nullptr);
    prefs.SetInt("BuiltFerris", 1);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(ReadBack(dir).built, 1);

    prefs.HoldSaves();
    EXPECT_TRUE(prefs.FlushHeld());
    EXPECT_EQ(store->SaveCount(), 1u);
    // The hold ended with the flush: the next save is immediate again.
    prefs.SetInt("CurrentLevel", 2);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(ReadBack(dir).level, 2);
}
