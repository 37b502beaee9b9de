#include "app/RunProbes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "store/SettingsStore.h"
#include "store/StoreDigest.h"

namespace {

std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

}  // namespace

// The kill and fault trials trust these lines: one per save that reached the
// disk, naming the count and the values it holds, and none otherwise.
TEST(RunProbes, ReportsExactlyTheSavesThatReachedTheDisk) {
    const std::string dir =
        (std::filesystem::path(::testing::TempDir()) / ("run_probes_" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    auto store = engine::SettingsStore::Open(dir);
    ASSERT_TRUE(store->IsPersistent());
    CommandLine options;
    options.logSaves = true;
    std::FILE* out = std::tmpfile();
    RunProbes probes(options, *store, out);

    store->SetInt("CurrentLevel", 2);
    probes.AfterSave(store->Save());
    const std::string digest = engine::StoreDigest::Hex(engine::StoreDigest::Of(store->Entries()));
    probes.AfterSave(store->Save());                      // nothing new: no second line
    probes.AfterSave(engine::Status::Fail("disk full"));  // a failed save is never reported
    EXPECT_EQ(ReadAll(out), "save 1 " + digest + "\n");

    auto memory = engine::SettingsStore::Open("");
    RunProbes memoryProbes(options, *memory, out);
    memory->SetInt("CurrentLevel", 3);
    memoryProbes.AfterSave(memory->Save());  // memory is never durable
    EXPECT_EQ(ReadAll(out), "save 1 " + digest + "\n");
    std::fclose(out);
}
