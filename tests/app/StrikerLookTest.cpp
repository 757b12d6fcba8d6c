// The ball's bought look, seen as a player sees it: the frame the game draws, headless.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "support/TempDir.h"

namespace {

// The shot's glow lies under the ball while it moves; the ball must still show its own look.
TEST(StrikerLook, ABoughtLookStaysVisibleWhileTheBallMoves) {
    testsupport::TempDir dir;
    auto options = [&](const std::string& name) {
        std::filesystem::create_directories(dir.path() / name);
        std::ofstream(dir.file(name + "/prefs.json"))
            << R"({"FirstOpen":2,"HelpShown":1,"Purchased_Striker":"-Striker3_200","Selected_Striker":"Striker3_200"})";
        app::Options o;
        o.dataDir = dir.file(name);
        o.headless = true;
        o.scene = "PlayScene";
        o.level = 2;
        return o;
    };
    // Where the ball rests on the 540 x 960 screen (pixels from the top left).
    int bx = 0, by = 0;
    {
        app::AppSession session(options("probe"));
        ASSERT_TRUE(session.ok()) << session.error();
        session.Step(2);
        engine::Vec3 p = engine::Camera::main()->WorldToScreenPoint(
            engine::GameObject::FindWithTag("Striker")->transform()->position());
        bx = static_cast<int>(std::lround(p.x));
        by = 960 - static_cast<int>(std::lround(p.y));
    }
    // A gentle shot straight up, released on frame 13: on frame 15 the ball has moved about a
    // pixel and the shot's glow is on.
    std::ofstream(dir.file("nudge.txt")) << "screen 540x960\n@10 drag " << bx << ",600 -> " << bx
                                         << ",590 frames 1 -> " << bx << ",578 frames 2\n";
    auto shot = [&](const std::string& name, bool nudge) {
        app::Options o = options(name);
        o.frames = 15;
        o.screenshot = dir.file(name + ".png");
        if (nudge) o.scriptFile = dir.file("nudge.txt");
        app::AppSession session(o);
        EXPECT_TRUE(session.ok()) << session.error();
        EXPECT_EQ(session.Run(), 0);
        return o.screenshot;
    };
    SDL_Surface* rest = IMG_Load(shot("rest", false).c_str());
    SDL_Surface* moving = IMG_Load(shot("moving", true).c_str());
    ASSERT_NE(rest, nullptr);
    ASSERT_NE(moving, nullptr);
    SDL_Surface* a = SDL_ConvertSurfaceFormat(rest, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(moving, SDL_PIXELFORMAT_RGBA32, 0);
    // The striped ball is red and orange where a washed-out one is white: count the pixels of
    // the middle of the ball (it moves a few pixels up at most) whose red stands well above blue.
    auto coloured = [&](SDL_Surface* s) {
        int n = 0;
        for (int y = by - 9; y <= by + 5; ++y)
            for (int x = bx - 7; x <= bx + 7; ++x) {
                auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
                if (p[0] - p[2] > 60) ++n;
            }
        return n;
    };
    const int atRest = coloured(a), inMotion = coloured(b);
    ASSERT_GT(atRest, 40) << "the look shows at rest";
    EXPECT_GT(inMotion, atRest / 2) << "and still shows while the ball moves";
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    SDL_FreeSurface(rest);
    SDL_FreeSurface(moving);
}

}  // namespace
