// The video player's costs, on clips made here with the promo tools' encoder (VP8 in WebM, a
// moving picture so every frame carries change):
// - BM_DecodeFrame/<w>/<h>: one picture decoded and converted to RGBA on the calling thread (what
//   the player's worker does per picture), for the promo clips' 360 x 360 and a wider 540 x 300.
// - BM_MainThreadFrameWithVideo: one frame of an engine whose video player plays a looping clip
//   into a render texture that a raw image shows on a software renderer; the timed part is what
//   the main thread does (the engine frame with the player's hand-over, plus the upload and draw
//   of the picture). Frames are paced at 60 a second of real time so the worker runs beside them.
//   BM_MainThreadFrameWithoutVideo is the same frame with nothing playing.
// The decode benchmarks' time is the time of one picture; the frame benchmarks' counters are
// p50_ms, p99_ms, max_ms (of the timed part) and shown (pictures handed over).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "bench/FrameBench.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InstallUI.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"
#include "engine/video/RenderTexture.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "tools/promo-video/VideoEncoder.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path =
        fs::temp_directory_path() / ("kestrun-video-bench-" + std::to_string(std::random_device{}()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Three seconds of a drifting gradient with a moving disc.
std::string MakeClip(const Folder& folder, int w, int h) {
    std::string path =
        (folder.path / ("clip-" + std::to_string(w) + "x" + std::to_string(h) + ".webm")).string();
    if (fs::exists(path)) return path;
    promovideo::EncoderOptions o;
    o.width = w;
    o.height = h;
    auto encoder = promovideo::VideoEncoder::Create(path, o);
    if (!encoder) return "";
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int f = 0; f < 90; ++f) {
        float cx = w * (0.2f + 0.6f * f / 90.f), cy = h * 0.5f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < h * h / 16.f;
                p[0] = disc ? 255 : static_cast<std::uint8_t>((x + f * 3) & 255);
                p[1] = disc ? 80 : static_cast<std::uint8_t>((y * 2 + f) & 255);
                p[2] = disc ? 200 : static_cast<std::uint8_t>((x + y) / 4 & 255);
                p[3] = 255;
            }
        if (!encoder->AddFrame(px.data(), w * 4)) return "";
    }
    return encoder->Finish() ? path : "";
}

Folder& SharedFolder() {
    static Folder folder;
    return folder;
}

void BM_DecodeFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::string clip = MakeClip(SharedFolder(), w, h);
    std::string why;
    auto decoder = clip.empty() ? nullptr : engine::VideoDecoder::Open(clip, &why);
    if (!decoder) {
        state.SkipWithError(("no clip: " + why).c_str());
        return;
    }
    engine::VideoFrame frame;
    for (auto _ : state) {
        if (!decoder->DecodeNext(frame)) {
            state.PauseTiming();
            decoder->Rewind();
            state.ResumeTiming();
            decoder->DecodeNext(frame);
        }
    }
}
BENCHMARK(BM_DecodeFrame)->Args({360, 360})->Args({540, 300})->Unit(benchmark::kMillisecond);

void RunFrames(benchmark::State& state, bool withVideo) {
    std::string clip = MakeClip(SharedFolder(), 360, 360);
    if (clip.empty()) {
        state.SkipWithError("no clip");
        return;
    }
    engine::Screen::SetSize(540, 960);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        state.SkipWithError("no software renderer");
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    long shown = 0;
    benchsupport::FrameTimes frames;
    {
        engine::Engine engine;
        engine::InstallInputAndUI(engine);
        engine::RectTransform* root = engine::RectTransform::Create("Canvas");
        root->gameObject()->AddComponent<engine::Canvas>();
        engine::RectTransform* rect = engine::RectTransform::Create("Picture", root->transform());
        rect->SetSizeDelta({520, 520});
        auto* raw = rect->gameObject()->AddComponent<engine::RawImage>();
        auto texture = std::make_shared<engine::RenderTexture>();
        engine::VideoPlayer* player = nullptr;
        if (withVideo) {
            raw->SetTexture(texture);
            player = engine::GameObject::Create("Screen")->AddComponent<engine::VideoPlayer>();
            player->targetTexture = texture;
            player->isLooping = true;
            player->SetFilePath(clip);
            player->Play();
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (texture->frameCount() == 0 && std::chrono::steady_clock::now() < until) {
                engine.Frame(1.f / 60.f);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        engine::Graphics g(renderer);
        engine::UIRenderer* ui = engine.GetSystem<engine::UIRenderer>();
        benchsupport::RealTimePacer pacer;
        for (auto _ : state) {
            frames.Time([&] {
                engine.Frame(1.f / 60.f);
                // The upload happens when the picture is drawn: a canvas pass with only the raw image.
                ui->DrawCanvases(g);
            });
            pacer.Wait();
        }
        shown = player ? player->framesShown() : 0;
        engine.Shutdown();
    }
    engine::Graphics::ReleaseRenderer(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    frames.Report(state, true);
    state.counters["shown"] = static_cast<double>(shown);
    if (withVideo)
        std::printf(
            "RATIO main-thread frame while a 360x360 clip plays, p99: %.3f ms (goal: well inside 16.7 ms)\n",
            frames.Percentile(99));
}

void BM_MainThreadFrameWithVideo(benchmark::State& state) {
    RunFrames(state, true);
}
void BM_MainThreadFrameWithoutVideo(benchmark::State& state) {
    RunFrames(state, false);
}
// 300 frames: five seconds of real time per run.
BENCHMARK(BM_MainThreadFrameWithVideo)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_MainThreadFrameWithoutVideo)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunHeadless(argc, argv);
}
