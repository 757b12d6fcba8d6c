// Building boards of growing size from a level file: the time per tile should stay flat (the load
// is linear in the tile count). Boards are walls and floor in a pattern that makes many outlines.
#include <benchmark/benchmark.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "game/JsonSet_.h"
#include "game/scenes/PlayScene.h"

namespace fs = std::filesystem;
namespace {

// A data folder whose level file holds "Level1" with about `tiles` tiles in one layer.
fs::path MakeBoard(int tiles) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tiles))));
    // Written as text: building it through ordered_json would itself be quadratic.
    std::string layer = "{";
    int n = 0;
    for (int y = 0; y < side && n < tiles; ++y)
        for (int x = 0; x < side && n < tiles; ++x, ++n) {
            // Wall rings of 3x3 cells around single floor cells: one outline per ring.
            const bool wall = (x % 4 != 1) || (y % 4 != 1);
            layer += (n ? ",\"t" : "\"t") + std::to_string(n) + "\":{\"Position\":[" + std::to_string(x) +
                     "," + std::to_string(y) + ",0],\"SpriteName\":\"" + (wall ? "Wall_Cyan" : "Floor_Cyan") +
                     "\"}";
        }
    layer += "}";
    const std::string placement =
        R"({"StrikerPosition":[1.5,1.5,0],"TargetPosition":[5.5,5.5,0],"ObstacleArr":{"a":{},"b":{}},)"
        R"("CameraSize":10,"GridPosition":[0,0,0],"GridRotation":[0,0,0],"GridScale":[1,1,1]})";
    fs::path folder = fs::temp_directory_path() / ("kestrun-board-bench-" + std::to_string(tiles) + "-" +
                                                   std::to_string(std::random_device{}()));
    fs::create_directories(folder / "Json");
    std::ofstream(folder / "Json" / "save.json")
        << "{\"Level1\":{\"tiles\":{\"layers\":{\"l\":" << layer << "}},\"placement\":" << placement << "}}";
    return folder;
}

void BM_LoadBoardOfTiles(benchmark::State& state) {
    const int tiles = static_cast<int>(state.range(0));
    const fs::path folder = MakeBoard(tiles);
    engine::Application::SetDataPath(folder.string());
    engine::Debug::SetLevel(engine::LogLevel::Error);
    {
        engine::Engine engine;
        engine.AddSystem(std::make_unique<engine::Physics2D>());
        engine.RegisterScene("PlayScene", game::PlayScene::Build);
        for (auto _ : state) {
            state.PauseTiming();
            engine.LoadSceneNow("PlayScene");
            auto* loader = engine::GameObject::Find("Grid")->GetComponent<JsonSet_>();
            loader->sceneName_ = "Level1";
            state.ResumeTiming();
            loader->Load();
            // The colliders are built with the first physics step.
            engine.Frame(1.f / 60);
        }
    }
    state.counters["tiles"] = tiles;
    // Seconds per tile: flat when the load is linear.
    state.counters["per_tile"] =
        benchmark::Counter(static_cast<double>(tiles),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_LoadBoardOfTiles)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
