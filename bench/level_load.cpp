// Building the largest shipped level (read the file, parse it, build the board) against parsing
// the same record alone. The board build should cost no more than the parse: load within 3x parse.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "game/JsonSet_.h"
#include "game/scenes/PlayScene.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

struct Fixture {
    std::string key;            // record of the largest level
    std::string recordFile;     // a level file holding only that record
    std::string shippedFolder;  // the packaged resources
    int tiles = 0;
    fs::path folder;

    Fixture() {
        shippedFolder = engine::Application::dataPath();
        auto text = engine::Resources::LoadText("Json/save");
        Json root = text ? Json::parse(*text, nullptr, false) : Json();
        if (!root.is_object()) return;
        for (auto it = root.begin(); it != root.end(); ++it) {
            int count = 0;
            for (const auto& layer : it.value().begin().value().begin().value())
                count += static_cast<int>(layer.size());
            if (count > tiles) tiles = count, key = it.key();
        }
        Json only = Json::object();
        only[key] = root[key];
        recordFile = only.dump();
        folder =
            fs::temp_directory_path() / ("kestrun-level-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder / "Json");
        std::ofstream(folder / "Json" / "save.json") << recordFile;
    }
    ~Fixture() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

// Read, parse and build, as the play scene does at start, from a file that holds `key`.
void LoadBoard(benchmark::State& state, const std::string& dataFolder) {
    const Fixture& f = Data();
    if (f.key.empty()) {
        state.SkipWithError("no shipped level file");
        return;
    }
    engine::Application::SetDataPath(dataFolder);
    engine::Debug::SetLevel(engine::LogLevel::Warning);
    engine::Engine engine;
    engine.RegisterScene("PlayScene", game::PlayScene::Build);
    for (auto _ : state) {
        state.PauseTiming();
        engine.LoadSceneNow("PlayScene");  // a fresh, unbuilt board each time
        auto* loader = engine::GameObject::Find("Grid")->GetComponent<JsonSet_>();
        loader->sceneName_ = f.key;
        state.ResumeTiming();
        loader->Load();
    }
    state.counters["tiles"] = f.tiles;
    state.SetLabel(f.key);
}

void BM_LoadLargestLevel(benchmark::State& state) {
    LoadBoard(state, Data().folder.string());
}
BENCHMARK(BM_LoadLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_ParseLargestRecord(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        Json j = Json::parse(f.recordFile);
        benchmark::DoNotOptimize(j);
    }
    state.SetLabel(f.key);
}
BENCHMARK(BM_ParseLargestRecord)->Unit(benchmark::kMicrosecond);

// For reference: the same level out of the whole shipped file, which the game parses every time.
void BM_LoadLargestLevelFromShippedFile(benchmark::State& state) {
    LoadBoard(state, Data().shippedFolder);
}
BENCHMARK(BM_LoadLargestLevelFromShippedFile)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto load = reporter.times.find("BM_LoadLargestLevel");
    auto parse = reporter.times.find("BM_ParseLargestRecord");
    if (load != reporter.times.end() && parse != reporter.times.end() && parse->second > 0)
        std::printf("load / parse of %s: %.2fx (aim: 3x or less)\n", Data().key.c_str(),
                    load->second / parse->second);
    benchmark::Shutdown();
    return 0;
}
