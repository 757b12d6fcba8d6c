#pragma once
// Shared pieces of the render tests: fixture art written into a temporary generated folder, and
// an engine with an offscreen display and a RenderSystem whose frames can be read back.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteLibrary.h"
#include "support/TempDir.h"

namespace rendertest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    int sum() const { return r + g + b; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

/// Writes a w x h PNG whose pixels come from fn(x, y) (y from the top) as RGBA 0..255.
inline void WritePng(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = fn(x, y);
            Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(c.r);
            p[1] = static_cast<Uint8>(c.g);
            p[2] = static_cast<Uint8>(c.b);
            p[3] = static_cast<Uint8>(c.a);
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

/// A generated folder with a small sprite manifest and its pictures; points the engine at it
/// while it lives.
class FixtureArt {
  public:
    static constexpr const char* kManifest = R"({"sprites":[
  {"name":"Wall","kind":"tile","w":16,"h":16,"ppu":16,"pivot":[0.5,0.5],"collider":"solid"},
  {"name":"Floor","kind":"tile","w":16,"h":16,"ppu":16,"pivot":[0.5,0.5],"collider":"none"},
  {"name":"Ball","kind":"striker","w":32,"h":32,"ppu":32,"pivot":[0.5,0.5],"price":0,"body":[0.6,0.6]},
  {"name":"Trail1_Free","kind":"trail","w":32,"h":8,"ppu":32,"pivot":[0.5,0.5],"price":0,
   "colorStart":[255,128,0,255],"colorEnd":[0,0,255,0]},
  {"name":"Trail2_100","kind":"trail","w":32,"h":8,"ppu":32,"price":100},
  {"name":"Panel","kind":"ui","w":24,"h":24,"ppu":1,"pivot":[0,1],"border":[8,6,8,4]},
  {"name":"Missing","kind":"fx","w":10,"h":20,"ppu":10}
]})";

    explicit FixtureArt(const char* manifest = kManifest) : previous_(engine::Application::generatedPath()) {
        std::filesystem::create_directories(dir_.path() / "sprites");
        { std::ofstream(dir_.file("sprites/manifest.json")) << manifest; }
        auto solid = [](Rgba c) { return [c](int, int) { return c; }; };
        WritePng(sprite("Wall"), 16, 16, solid({40, 220, 255, 255}));
        WritePng(sprite("Floor"), 16, 16, solid({20, 40, 80, 255}));
        WritePng(sprite("Ball"), 32, 32, [](int x, int y) {
            float dx = x - 15.5f, dy = y - 15.5f;
            int a = dx * dx + dy * dy < 15 * 15 ? 255 : 0;
            return Rgba{255, 255, 255, a};
        });
        WritePng(sprite("Trail1_Free"), 32, 8, solid({255, 255, 255, 255}));
        WritePng(sprite("Trail2_100"), 32, 8, solid({255, 255, 255, 255}));
        WritePng(sprite("Panel"), 24, 24, solid({200, 200, 200, 255}));
        engine::Application::SetGeneratedPath(dir_.str());
        engine::SpriteLibrary::Reset();
    }
    ~FixtureArt() {
        engine::Application::SetGeneratedPath(previous_);
        engine::SpriteLibrary::Reset();
    }
    std::string sprite(const std::string& name) const { return dir_.file("sprites/" + name + ".png"); }
    const testsupport::TempDir& dir() const { return dir_; }

  private:
    testsupport::TempDir dir_;
    std::string previous_;
};

/// An engine with an offscreen display of w x h pixels, a RenderSystem and one orthographic
/// main camera at (0, 0, -10) showing `size` world units above and below its centre.
class RenderScene {
  public:
    RenderScene(int w, int h, float size = 5) {
        auto d = std::make_unique<engine::Display>();
        std::string why;
        opened = d->Open(w, h, "render-test", true, &why);
        EXPECT_TRUE(opened) << why;
        display = engine.AddSystem(std::move(d));
        render = engine.AddSystem(std::make_unique<engine::RenderSystem>(*display));
        render->backdropSprite.clear();
        engine::GameObject* go = engine::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<engine::Camera>();
        camera->orthographicSize = size;
        camera->backgroundColor = {0, 0, 0, 1};
    }

    /// Runs one frame and keeps its pixels (read back before anything else is drawn).
    void Frame() {
        engine.Frame(1.f / 60.f);
        Capture();
    }
    void Capture() {
        int w = display->width(), h = display->height();
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        ASSERT_EQ(
            SDL_RenderReadPixels(display->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4),
            0)
            << SDL_GetError();
    }
    /// Pixel at (x, y) counted from the BOTTOM left, like screen points.
    Rgba At(int x, int y) const {
        int w = display->width(), h = display->height();
        size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    /// Pixel at a world point, through the main camera.
    Rgba AtWorld(engine::Vec3 world) const {
        engine::Vec3 s = camera->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    engine::Engine engine;
    engine::Display* display = nullptr;
    engine::RenderSystem* render = nullptr;
    engine::Camera* camera = nullptr;
    bool opened = false;
    std::vector<Uint8> pixels;
};

}  // namespace rendertest
