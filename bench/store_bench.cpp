// Cost of one durable settings save, against the plainest durable write a
// preferences file could use: write a small file, fsync it, rename it over
// the old one. Both run in the same temporary directory of the same disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include "bench_figures.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "store/SettingsStore.h"

namespace {

std::filesystem::path BenchDirectory(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("park_store_bench_" + std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_Store_DurableSave(benchmark::State& state) {
    const auto dir = BenchDirectory("store");
    {
        auto store = engine::SettingsStore::Open(dir.string());
        if (!store->IsPersistent()) {
            state.SkipWithError("store could not open its file");
            return;
        }
        // A park's worth of keys, so the save works on a realistic file.
        for (int i = 0; i < 40; ++i) store->SetInt("BuiltRide" + std::to_string(i), 1);
        if (!store->Save()) {
            state.SkipWithError("the first save failed");
            return;
        }
        int money = 15000;
        for (auto _ : state) {
            store->SetFloat("CurrentMoney", static_cast<float>(++money));
            if (!store->Save()) state.SkipWithError("save failed");
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Store_DurableSave)->UseRealTime();

void BM_Store_Baseline_WriteFsyncRename(benchmark::State& state) {
    const auto dir = BenchDirectory("baseline");
    const std::string target = (dir / "settings.txt").string();
    const std::string temporary = target + ".tmp";
    char text[64];
    int money = 15000;
    for (auto _ : state) {
        const int length = std::snprintf(text, sizeof text, "CurrentMoney=%d\n", ++money);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, text, static_cast<size_t>(length)) != length || ::fsync(fd) != 0) {
            state.SkipWithError("write failed");
        }
        if (fd >= 0) ::close(fd);
        if (std::rename(temporary.c_str(), target.c_str()) != 0) state.SkipWithError("rename failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Store_Baseline_WriteFsyncRename)->UseRealTime();

}  // namespace

BENCH_FIGURE("store", "durable save of one changed key", "BM_Store_DurableSave/real_time",
             "BM_Store_Baseline_WriteFsyncRename/real_time", "write + fsync + rename of a small file", "us");
