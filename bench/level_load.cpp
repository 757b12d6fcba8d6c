// Starting the largest shipped level as the game does (its record read from the shipped level
// file, parsed, the board built with the physics system running) against parsing that record's
// text alone. The start should cost no more than three parses of its record.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/JsonRecordFile.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/physics/Physics2D.h"
#include "game/JsonSet_.h"
#include "game/scenes/PlayScene.h"

using Json = nlohmann::ordered_json;

namespace {

struct Fixture {
    std::string key;         // record of the largest level
    std::string recordText;  // its text as it stands in the shipped file
    std::string wholeFile;   // the shipped file
    int tiles = 0;

    Fixture() {
        auto text = engine::Resources::LoadText("Json/save");
        if (!text) return;
        wholeFile = *text;
        Json root = Json::parse(wholeFile, nullptr, false);
        if (!root.is_object()) return;
        for (auto it = root.begin(); it != root.end(); ++it) {
            int count = 0;
            for (const auto& layer : it.value().begin().value().begin().value())
                count += static_cast<int>(layer.size());
            if (count > tiles) tiles = count, key = it.key();
        }
        recordText = engine::JsonRecordFile::Read("Json/save", key).text;
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

// Read, parse and build, as the play scene does at start, from the shipped level file.
void BM_LoadLargestLevel(benchmark::State& state) {
    const Fixture& f = Data();
    if (f.key.empty() || f.recordText.empty()) {
        state.SkipWithError("no shipped level file");
        return;
    }
    engine::Debug::SetLevel(engine::LogLevel::Warning);
    engine::Engine engine;
    engine.AddSystem(std::make_unique<engine::Physics2D>());
    engine.RegisterScene("PlayScene", game::PlayScene::Build);
    for (auto _ : state) {
        state.PauseTiming();
        engine.LoadSceneNow("PlayScene");  // a fresh, unbuilt board each time
        auto* loader = engine::GameObject::Find("Grid")->GetComponent<JsonSet_>();
        loader->sceneName_ = f.key;
        state.ResumeTiming();
        if (!loader->Load()) {
            state.SkipWithError("the level was refused");
            return;
        }
    }
    // What was built, so a board that silently came out empty shows.
    int layers = 0;
    for (engine::GameObject* go : engine.activeScene()->AllObjects())
        if (go->name.rfind("TileMap ", 0) == 0 && !go->IsDestroyRequested()) ++layers;
    state.counters["layers"] = layers;
    state.counters["tiles"] = f.tiles;
    state.SetLabel(f.key);
}
BENCHMARK(BM_LoadLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_ParseLargestRecord(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        Json j = Json::parse(f.recordText);
        benchmark::DoNotOptimize(j);
    }
    state.SetLabel(f.key);
}
BENCHMARK(BM_ParseLargestRecord)->Unit(benchmark::kMicrosecond);

// For reference: what each level start cost when it parsed the whole level file.
void BM_ParseWholeLevelFile(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        Json j = Json::parse(f.wholeFile);
        benchmark::DoNotOptimize(j);
    }
    state.counters["bytes"] = static_cast<double>(f.wholeFile.size());
}
BENCHMARK(BM_ParseWholeLevelFile)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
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
        std::printf(
            "RATIO level start from the shipped file / parse of its record (%s): %.2fx (goal: 3x or less)\n",
            Data().key.c_str(), load->second / parse->second);
    benchmark::Shutdown();
    return 0;
}
