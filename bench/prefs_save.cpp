// Cost of one PlayerPrefs Save with 100 keys of mixed types: the game saves after every change, so this
// is paid on every coin credit and level record. It includes the fsync of the file and its folder,
// so the figure depends on the disk under the temp folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/FileUtil.h"
#include "engine/PlayerPrefs.h"

namespace {

// state.range(0) == 0 skips the fsyncs, leaving the encoding, the write and the rename: the part that
// does not depend on the disk.
void BM_PrefsSave100Keys(benchmark::State& state) {
    namespace fs = std::filesystem;
    engine::FileOps ops = engine::FileOps::System();
    if (state.range(0) == 0) ops.fsync = [](int) { return 0; };
    engine::ScopedFileOps scopedOps(ops);
    std::string pattern = (fs::temp_directory_path() / "kestrun-prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temp folder");
        return;
    }
    engine::PlayerPrefs::Store store;
    store.Open(pattern + "/prefs.json");
    // Shaped like the game's own keys: level records as JSON text, counters and volumes.
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 3) {
            case 0:
                store.SetInt("Counter" + n, i * 37);
                break;
            case 1:
                store.SetFloat("Volume" + n, static_cast<float>(i) / 7.f);
                break;
            default:
                store.SetString("Level" + n, R"({"levelNo":)" + n + R"(,"stars":2,"TotalCoins":0})");
                break;
        }
    }
    int coins = 0;
    for (auto _ : state) {
        store.SetInt("Coins", ++coins);  // a change, or Save has nothing to write
        if (!store.Save()) {
            state.SkipWithError("Save failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    store.Close();
    std::error_code ec;
    fs::remove_all(pattern, ec);
}
BENCHMARK(BM_PrefsSave100Keys)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
