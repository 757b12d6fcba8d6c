// One frame of the busiest level in play, as the app runs it: level 47 (the big hall with two
// sliders), the ball always on the move (a new shot through the real input path whenever the
// last one has ended) and both sliders moving. Benchmarks:
//   BM_SimulationFrame       input, UI events, physics, behaviours, routines, tweens; no display;
//   BM_RenderedFrame         the same plus drawing offscreen at 540 x 960 (software renderer),
//                            diagnostics overlay off (as every run has it unless F3 or --overlay);
//   BM_RenderedFrameOverlay  the same with the diagnostics overlay on;
//   BM_OverlayOffHooks       what an overlay that is off costs a frame: its BeginFrame and EndFrame.
// Each iteration is one Engine::Frame of 1/60 s; the p50_ms and p99_ms counters are percentiles
// of the single frames of a run. Goal for the simulation frame: p99 within 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/App.h"
#include "bench/FrameBench.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/diag/DiagnosticsOverlay.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/DragFromAnywhere.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLevel = 47;

class PlaySession {
  public:
    explicit PlaySession(bool rendered, bool overlay = false) {
        folder_ =
            fs::temp_directory_path() / ("kestrun-play-bench-" + std::to_string(std::random_device{}()));
        app::Options options;
        options.headless = true;
        options.scene = "PlayScene";
        options.level = kLevel;
        options.dataDir = folder_.string();
        options.logLevel = engine::LogLevel::Warning;
        options.overlay = overlay;
        // A screenshot file makes a headless run render offscreen; it is never written here.
        if (rendered) options.screenshot = (folder_ / "unused.png").string();
        session_ = std::make_unique<app::AppSession>(options);
        if (!session_->ok()) return;
        session_->Step(2);
        // The ball should keep moving: the target goes off the board so no shot ends the level.
        if (auto* target = engine::GameObject::FindWithTag("Player"))
            target->transform()->SetPosition({500, 500, 0});
        input_ = session_->engine().GetSystem<engine::InputSystem>();
    }
    ~PlaySession() {
        session_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return session_ && session_->ok() && input_; }

    // One frame; between shots, a 10-frame drag from the screen centre in a turning direction.
    void Step() {
        if (!DragFromAnywhere::StrikerInMovement && dragFrame_ < 0) dragFrame_ = 0;
        if (dragFrame_ >= 0) {
            engine::Vec2 centre{270, 480};
            float a = shot_ * 2.4f;
            engine::Vec2 to = centre + engine::Vec2{std::cos(a), std::sin(a)} * 200;
            engine::Vec2 at = engine::Vec2::Lerp(centre, to, dragFrame_ / 8.f);
            if (dragFrame_ == 0) {
                input_->InjectPress(centre);
            } else if (dragFrame_ <= 8) {
                input_->InjectMove(at);
            } else {
                input_->InjectRelease(to);
                dragFrame_ = -2;  // back to -1 below: wait for the shot to end
                ++shot_;
            }
            ++dragFrame_;
        }
        session_->engine().Frame(1.f / 60.f);
    }
    float BallSpeed() const {
        auto* striker = engine::GameObject::FindWithTag("Striker");
        return striker ? striker->GetComponent<engine::Rigidbody2D>()->velocity().magnitude() : 0;
    }
    int shots() const { return shot_; }

  private:
    fs::path folder_;
    std::unique_ptr<app::AppSession> session_;
    engine::InputSystem* input_ = nullptr;
    int dragFrame_ = -1;
    int shot_ = 0;
};

// p99 of each simulation run, for the summary line.
std::vector<double> g_simulationP99;

void Run(benchmark::State& state, bool rendered, bool overlay = false) {
    PlaySession play(rendered, overlay);
    if (!play.ok()) {
        state.SkipWithError("the play scene did not start");
        return;
    }
    for (int i = 0; i < 120; ++i) play.Step();  // first shot under way, trail grown
    benchsupport::FrameTimes frames;
    double speed = 0;
    for (auto _ : state) {
        frames.Time([&] { play.Step(); });
        speed += play.BallSpeed();
    }
    frames.Report(state);
    if (!rendered && !frames.empty()) g_simulationP99.push_back(frames.Percentile(99));
    state.counters["shots"] = play.shots();
    state.counters["mean_ball_speed"] = frames.empty() ? 0 : speed / frames.count();
}

void BM_SimulationFrame(benchmark::State& state) {
    Run(state, false);
}
void BM_RenderedFrame(benchmark::State& state) {
    Run(state, true);
}
void BM_RenderedFrameOverlay(benchmark::State& state) {
    Run(state, true, true);
}
void BM_OverlayOffHooks(benchmark::State& state) {
    PlaySession play(false);  // the key lookup goes to a live input system
    engine::DiagnosticsOverlay overlay;
    for (auto _ : state) {
        overlay.BeginFrame();
        overlay.EndFrame();
        benchmark::ClobberMemory();
    }
}

// At least 1200 frames (20 s of play, several shots) per run.
BENCHMARK(BM_SimulationFrame)->Unit(benchmark::kMillisecond)->Iterations(1200)->Repetitions(5);
BENCHMARK(BM_RenderedFrame)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);
BENCHMARK(BM_RenderedFrameOverlay)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);
BENCHMARK(BM_OverlayOffHooks);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunHeadless(argc, argv, [] {
        if (g_simulationP99.empty()) return;
        std::sort(g_simulationP99.begin(), g_simulationP99.end());
        std::printf("RATIO simulation frame p99 (median of %zu runs): %.4f ms (goal: keep within 0.08 ms)\n",
                    g_simulationP99.size(), g_simulationP99[g_simulationP99.size() / 2]);
    });
}
