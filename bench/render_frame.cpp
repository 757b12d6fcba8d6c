// Cost of one rendered frame offscreen (software renderer) at 540 x 960: a board of about 250
// tiles in two layers, a moving ball with its trail, the target, two obstacles, the backdrop and
// a spark burst, with and without the glow pass. Each benchmark iteration is one Engine::Frame;
// repetitions give the spread of the mean, and the p99_ms counter is the 99th percentile of the
// single frames of a run.
//
// The art is the build's generated sprites when they exist, else a small set painted here.
// Extra options (before the benchmark's own):
//   --art=DIR          a generated folder (holding sprites/manifest.json) to draw with
//   --screenshot=FILE  render the scene for a moment, save the frame as PNG and exit
//   --windowed         with --screenshot: draw in a real window with the default (GPU) renderer
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/FrameBench.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tilemap/Tilemap.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Chosen once in main, before any scene is built; BM_RenderFrame and Screenshot both hand it to
// Application before they look up a sprite.
std::string g_art;        // generated folder in use
bool g_windowed = false;  // screenshot through a real window

// --- Stand-in art, only when the build has no generated sprites --------------------------------

void Paint(const fs::path& file, int w, int h, const std::function<SDL_Color(float, float)>& fn) {
    // RGBA32 means the byte order R, G, B, A on any machine, the same order as the fields of
    // SDL_Color, so a pixel can be copied as four raw bytes.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The painter gets the pixel's centre as a fraction of the image, never exactly 0 or
            // 1: in a 64-pixel row the first u is 0.5 / 64 = 0.0078.
            SDL_Color c = fn((x + 0.5f) / w, (y + 0.5f) / h);
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &c, 4);
        }
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

// The clamp has to come before the cast, since converting an out-of-range float to a byte is
// undefined and the painters do go over 1 (an edge of 1.2 times a channel of 1). Fractions are
// cut, so 0.5 gives 127.
Uint8 U8(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255);
}

std::string PaintStandInArt() {
    fs::path dir = fs::temp_directory_path() / "kestrun-render-bench-art";
    fs::create_directories(dir / "sprites");
    // An opaque tile with a bright rim. The distance e to the nearest side is a fraction of the
    // image, and the light falls off as exp(-40e) down to the level inner: with inner 0.25, the
    // outermost pixel of a 64-pixel tile gets about 0.73 + 0.25 = 0.98 and the middle about 0.25.
    auto frame = [](float r, float g, float b, float inner) {
        return [=](float u, float v) {
            float e = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            float edge = std::exp(-e * 40) + inner;
            return SDL_Color{U8(r * edge), U8(g * edge), U8(b * edge), 255};
        };
    };
    // A round spot of one colour whose alpha fades from the centre to nothing at the circle
    // touching the sides. A larger sharp gives a tighter core: halfway out, 2 leaves an alpha of
    // 0.25 and 0.4 leaves 0.76. The max keeps the base from going negative in the corners, where
    // pow with a fractional exponent would give NaN.
    auto disc = [](float r, float g, float b, float sharp) {
        return [=](float u, float v) {
            float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
            float a = std::clamp(std::pow(std::max(0.f, 1 - d), sharp), 0.f, 1.f);
            return SDL_Color{U8(r), U8(g), U8(b), U8(a)};
        };
    };
    Paint(dir / "sprites/Wall_Cyan.png", 64, 64, frame(0.2f, 0.9f, 1, 0.25f));
    Paint(dir / "sprites/Wall_Magenta.png", 64, 64, frame(1, 0.3f, 0.9f, 0.25f));
    Paint(dir / "sprites/Floor_Cyan.png", 64, 64, frame(0.05f, 0.15f, 0.3f, 0.2f));
    Paint(dir / "sprites/Striker1_Free.png", 64, 64, disc(0.6f, 1, 1, 0.6f));
    Paint(dir / "sprites/Target.png", 96, 96, disc(1, 0.3f, 0.5f, 0.4f));
    Paint(dir / "sprites/ObstacleRight.png", 112, 48, frame(1, 0.6f, 0.2f, 0.3f));
    Paint(dir / "sprites/Spark.png", 32, 32, disc(1, 1, 1, 2));
    // The strip varies only across its width, as a bell curve in alpha that is full on the centre
    // line and close to zero at both long sides.
    Paint(dir / "sprites/Trail1_Free.png", 128, 16, [](float, float v) {
        float a = std::exp(-std::pow((v - 0.5f) * 5, 2));
        return SDL_Color{255, 255, 255, U8(a)};
    });
    // Names and pixel sizes repeat the Paint calls above, so change both together. The stream is a
    // temporary that closes at the end of this statement, so the manifest is complete on disk
    // before the folder is returned.
    std::ofstream(dir / "sprites/manifest.json") << R"({"sprites":[
 {"name":"Wall_Cyan","kind":"tile","w":64,"h":64,"ppu":64,"collider":"solid"},
 {"name":"Wall_Magenta","kind":"tile","w":64,"h":64,"ppu":64,"collider":"solid"},
 {"name":"Floor_Cyan","kind":"tile","w":64,"h":64,"ppu":64,"collider":"none"},
 {"name":"Striker1_Free","kind":"striker","w":64,"h":64,"ppu":64},
 {"name":"Target","kind":"piece","w":96,"h":96,"ppu":64},
 {"name":"ObstacleRight","kind":"piece","w":112,"h":48,"ppu":64},
 {"name":"Spark","kind":"fx","w":32,"h":32,"ppu":1},
 {"name":"Trail1_Free","kind":"trail","w":128,"h":16,"ppu":64,"colorStart":[90,240,255,255],"colorEnd":[30,90,255,0]}
]})";
    return dir.string();
}

// --- The scene ---------------------------------------------------------------------------------

TilePtr MakeTile(const std::string& sprite) {
    // A missing sprite falls back to the cyan wall, though the tile keeps the name asked for. The
    // collider type follows the sprite actually used, and a tile left with no sprite at all gets
    // none.
    auto t = std::make_shared<Tile>();
    t->name = sprite;
    t->sprite = SpriteLibrary::Find(sprite);
    if (!t->sprite) t->sprite = SpriteLibrary::Find("Wall_Cyan");
    t->colliderType = t->sprite && t->sprite->solid ? TileColliderType::Grid : TileColliderType::None;
    return t;
}

// One name serves as both the object's name and the sprite to look up, which is why the halo code
// can later find the object called Target.
SpriteRenderer* AddSprite(const std::string& name, Vec3 at, float turnZ, int order,
                          Color color = Color::white()) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles({0, 0, turnZ});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = SpriteLibrary::Find(name);
    r->color = color;
    r->blend = BlendMode::Additive;
    r->sortingOrder = order;
    return r;
}

// The ball's path: a long bank shot from the bottom towards the target.
Vec3 BallAt(float t) {
    // s runs from 0 to 1 every 4 seconds, then the ball jumps back to the start. Meanwhile y
    // climbs from -9.5 to 6.5 and x makes one and a half sine swings: at t = 1, s is 0.25 and the
    // ball is near (2.26, -5.5).
    float s = std::fmod(t, 4.f) / 4.f;
    return {3.2f * std::sin(s * 2 * kPi * 1.5f), -9.5f + 16.f * s, 0};
}

class BoardScene {
  public:
    // If the display does not open, the constructor returns early with error set and the pointers
    // still null, so callers must check error before Step or any other use.
    explicit BoardScene(bool glow, bool headless = true) {
        auto d = std::make_unique<Display>();
        std::string why;
        if (!d->Open(540, 960, "render bench", headless, &why)) {
            error = why;
            return;
        }
        display = engine.AddSystem(std::move(d));
        render = engine.AddSystem(std::make_unique<RenderSystem>(*display));
        render->glowEnabled = glow;
        // A fixed seed starts each scene from the same random state, so runs with and without glow
        // can be compared.
        Random::InitState(42);

        GameObject* camGo = GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 0, -10});
        auto* cam = camGo->AddComponent<Camera>();
        cam->orthographicSize = 12.5f;
        cam->backgroundColor = {0.02f, 0.02f, 0.07f, 1};

        // Board: 11 x 23 cells centred on the origin: floor, decoration and wall layers.
        GameObject* board = GameObject::Create("Board");
        // Builds one tile layer as a child of the board, so moving the board at the end shifts all
        // three layers together.
        auto layer = [&](int n, int order, float glowIntensity) {
            GameObject* go = GameObject::Create("TileMap " + std::to_string(n));
            go->transform()->SetParent(board->transform(), false);
            auto* r = go->AddComponent<TilemapRenderer>();
            r->blend = BlendMode::Additive;
            r->sortingOrder = order;
            r->glowIntensity = glowIntensity;
            return go->AddComponent<Tilemap>();
        };
        Tilemap* floor = layer(1, 0, 0.25f);
        Tilemap* decor = layer(2, 0, 0.5f);
        Tilemap* walls = layer(3, 1, 1);
        TilePtr floorTile = MakeTile("Floor_Cyan"), wall = MakeTile("Wall_Cyan"),
                inner = MakeTile("Wall_Magenta");
        // Looked up first because MakeTile would replace a missing sprite with a wall. The painted
        // set has no Deco_Dots, so its decoration layer stays empty.
        TilePtr deco = SpriteLibrary::Find("Deco_Dots") ? MakeTile("Deco_Dots") : nullptr;
        const int W = 11, H = 23;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool edge = x == 0 || y == 0 || x == W - 1 || y == H - 1;
                if (edge) {
                    walls->SetTile({x, y, 0}, wall);
                } else {
                    floor->SetTile({x, y, 0}, floorTile);
                    // Spreads decoration over roughly one inner cell in 23 without random numbers;
                    // cell (1, 13) gets one, as 7 + 39 = 46.
                    if (deco && (x * 7 + y * 3) % 23 == 0) decor->SetTile({x, y, 0}, deco);
                }
            }
        // These go on the wall layer above floor tiles already placed, so each of these cells
        // holds two tiles.
        for (int x = 1; x <= 4; ++x) walls->SetTile({x, 8, 0}, inner);
        for (int x = 6; x <= 9; ++x) walls->SetTile({x, 15, 0}, inner);
        for (int y = 11; y <= 13; ++y) walls->SetTile({5, y, 0}, inner);
        board->transform()->SetPosition({-W / 2.f, -H / 2.f, 0});
        // Counts tiles rather than cells: 189 floor, 64 border and 11 inner ones make 264 before
        // any decoration.
        tiles = floor->tileCount() + decor->tileCount() + walls->tileCount();

        if (SpriteLibrary::Find("Backdrop") == nullptr) render->backdropSprite.clear();
        AddSprite("Target", {0, 9, 0}, 0, 2);
        AddSprite(SpriteLibrary::Find("ObstacleRight") ? "ObstacleRight" : "Target", {2.5f, 1.5f, 0}, 0, 2);
        // The painted set has no ObstacleLeft, so there the right-hand sprite is drawn for both
        // obstacles.
        AddSprite(SpriteLibrary::Find("ObstacleLeft") ? "ObstacleLeft" : "ObstacleRight", {-2.5f, 5.5f, 0}, 0,
                  2);

        ballRenderer = AddSprite("Striker1_Free", BallAt(0), 0, 4);
        ball = ballRenderer->gameObject();
        trail = ball->AddComponent<TrailRenderer>();
        trail->material = SpriteLibrary::GetMaterial("Trail1_Free");
        trail->startWidth = 0.55f;
        trail->endWidth = 0.05f;
        trail->time = 0.7f;
        trail->sortingOrder = 3;

        // A soft halo under the ball and the target when the art has one.
        if (SpritePtr halo = SpriteLibrary::Find("Glow")) {
            for (auto [parent, size, colour] :
                 {std::tuple{ball, 1.8f, Color{0.3f, 0.9f, 1, 0.8f}},
                  std::tuple{GameObject::Find("Target"), 2.6f, Color{1, 0.3f, 0.7f, 0.7f}}}) {
                GameObject* go = GameObject::Create("Halo");
                go->transform()->SetParent(parent->transform(), false);
                // Scales the halo to the wanted width whatever the size of its art: a sprite 3.6
                // units wide needs 0.5 to become 1.8.
                float scale = size / halo->size().x;
                go->transform()->SetLocalScale({scale, scale, 1});
                auto* r = go->AddComponent<SpriteRenderer>();
                r->sprite = halo;
                r->color = colour;
                r->blend = BlendMode::Additive;
                r->sortingOrder = 2;
            }
        }

        // Sparks off the inner face of the left wall, where the ball bounced.
        GameObject* burstGo = GameObject::Create("Sparks");
        burstGo->transform()->SetPosition({-4.45f, -5.2f, 0});
        burstGo->transform()->SetEulerAngles({0, 0, -90});  // up points away from the wall
        sparks = burstGo->AddComponent<ParticleSystem>();
        sparks->sprite = SpriteLibrary::Find("Spark");
        sparks->burstCount = 40;
        sparks->coneAngle = 150;
        sparks->speed = {2, 7};
        sparks->lifetime = {0.5f, 1.1f};
        sparks->startSize = 0.6f;
        sparks->endSize = 0.1f;
        sparks->velocityStretch = 0.06f;
        sparks->drag = 2.5f;
        sparks->startColor = {0.85f, 1, 1, 1};
        sparks->endColor = {0.1f, 0.5f, 1, 0};
        sparks->sortingOrder = 5;
    }

    // Advances the scene by a fixed 1/60 s however long the drawing takes, so frame n shows the
    // same ball position on any machine. The ball is moved before Frame so that this frame already
    // uses the new place.
    void Step() {
        ++frame;
        ball->transform()->SetPosition(BallAt(frame / 60.f));
        // A new burst whenever fewer than 15 sparks are left keeps particles in the measured load
        // for the whole run.
        if (sparks->particleCount() < 15) sparks->Emit(40);
        engine.Frame(1.f / 60.f);
    }

    // Owns the display and the render system, which were moved into it; the raw pointers below
    // only borrow them and must not outlive it.
    Engine engine;
    Display* display = nullptr;
    RenderSystem* render = nullptr;
    GameObject* ball = nullptr;
    SpriteRenderer* ballRenderer = nullptr;
    TrailRenderer* trail = nullptr;
    ParticleSystem* sparks = nullptr;
    int tiles = 0;
    long frame = 0;
    std::string error;
};

void BM_RenderFrame(benchmark::State& state) {
    // The path must be set and the library reset before the scene is built, because the
    // constructor looks up its sprites straight away. The benchmark library may call this function
    // several times, and every call builds a fresh scene.
    Application::SetGeneratedPath(g_art);
    SpriteLibrary::Reset();
    BoardScene scene(state.range(0) != 0);
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    // Sixty steps are one second of scene time, longer than the trail's 0.7, so the loop does not
    // measure a trail that is still growing.
    for (int i = 0; i < 60; ++i) scene.Step();  // trail and burst in their steady state
    benchsupport::FrameTimes frames;
    for (auto _ : state) frames.Time([&] { scene.Step(); });
    state.counters["p99_ms"] = frames.Percentile(99);
    state.counters["tiles"] = scene.tiles;
    // This count and the particle count are read once after the loop, so they describe the last
    // frame, not an average.
    state.counters["trail_points"] = scene.trail->positionCount();
    state.counters["particles"] = scene.sparks->particleCount();
}
// The extra "max" statistic is taken over the repetitions, so it is the slowest of ten mean frame
// times and not the slowest single frame; p99_ms covers single frames.
BENCHMARK(BM_RenderFrame)
    ->ArgName("glow")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(10)
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

int Screenshot(const std::string& file) {
    Application::SetGeneratedPath(g_art);
    SpriteLibrary::Reset();
    BoardScene scene(true, !g_windowed);
    if (!scene.error.empty()) {
        std::fprintf(stderr, "no display: %s\n", scene.error.c_str());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(scene.display->renderer(), &info);
    // 75 steps are 1.25 s, which puts the ball near (0.62, -4.5) with a trail behind it.
    for (int i = 0; i < 75; ++i) scene.Step();
    std::string why;
    if (!scene.display->SaveScreenshot(file, &why)) {
        std::fprintf(stderr, "screenshot failed: %s\n", why.c_str());
        return 1;
    }
    std::printf("wrote %s (art from %s, %s renderer)\n", file.c_str(), g_art.c_str(), info.name);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool windowed = false;
    // A separate first pass, since the video driver has to be settled before SDL starts. The last
    // argument of setenv is 0, so a driver already set in the environment is kept.
    for (int i = 1; i < argc; ++i) windowed = windowed || std::strcmp(argv[i], "--windowed") == 0;
    if (!windowed) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string screenshot;
    std::vector<char*> rest;
    // Starts at 0 so that the program name stays first in rest, as the benchmark library expects.
    // The options handled here are left out, or they would be reported as unrecognized below.
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--art=", 0) == 0) {
            g_art = a.substr(6);
        } else if (a == "--windowed") {
            g_windowed = true;
        } else if (a.rfind("--screenshot=", 0) == 0) {
            screenshot = a.substr(13);
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (g_art.empty()) {
        std::error_code ec;
        g_art = fs::exists(fs::path(KESTRUN_GENERATED_DIR) / "sprites" / "manifest.json", ec)
                    ? KESTRUN_GENERATED_DIR
                    : PaintStandInArt();
    }
    // Leaves before the benchmark library is initialized, so benchmark options have no effect on a
    // screenshot run.
    if (!screenshot.empty()) return Screenshot(screenshot);
    int n = static_cast<int>(rest.size());
    // Initialize removes the flags it knows and lowers n to match; whatever is left besides the
    // program name is an error.
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
