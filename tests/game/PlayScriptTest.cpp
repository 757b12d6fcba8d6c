// Whole sessions driven by input scripts through the real input path: a recorded three-shot
// session on a board with sliders replays identically, and the shipped one-shot script finishes
// level 1 from a fresh install with the progress and the analytics event it should leave.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/script/InputScript.h"
#include "engine/script/ScriptRecorder.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/Obstacle.h"
#include "support/TempDir.h"
#include "tests/game/PlayFixture.h"

using engine::Vec2;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A one-drag script: press at `from`, move 10 pixels along the drag so the drag begins there
// (the origin of the shot), then on to `to` in 12 frames and release.
std::string OneDrag(Vec2 from, Vec2 to, long frame = 30) {
    Vec2 dir = (to - from).normalized();
    Vec2 begin = from + dir * 10;
    char line[160];
    std::snprintf(line, sizeof line, "@%ld drag %.0f,%.0f -> %.0f,%.0f frames 1 -> %.0f,%.0f frames 12\n",
                  frame, from.x, from.y, begin.x, begin.y, to.x, to.y);
    return line;
}

// Tries one-shot drags from `press` in a fan of directions around `aim` (degrees, screen axes)
// and lengths, each in a fresh headless run of `level`, and returns the first script that
// reaches the goal with one move. A small search, until the level tools bring a solver.
std::optional<std::string> FindOneShotWin(int level, Vec2 press, float aim, std::vector<float> lengths) {
    for (float spread = 0; spread <= 30; spread += 2.5f)
        for (float sign : {1.f, -1.f}) {
            float a = (aim + sign * spread) * engine::kDeg2Rad;
            for (float length : lengths) {
                std::string script =
                    "screen 540x960\n" + OneDrag(press, press + Vec2{std::cos(a), std::sin(a)} * length);
                playtest::PlayRun run(level);
                run.PlayScript(engine::InputScript::Parse(script));
                for (int frame = 0; frame < 30 + 13 + 180 && CheckCollision::GameCounter == 0; ++frame)
                    run.Frames(1);
                if (CheckCollision::GameCounter > 0 && DragFromAnywhere::MovesCount == 1) return script;
            }
            if (spread == 0) break;
        }
    return std::nullopt;
}

// Striker positions, frame by frame.
std::vector<Vec2> Track(playtest::PlayRun& run, int frames) {
    std::vector<Vec2> out;
    out.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        run.Frames(1);
        out.push_back(run.StrikerPosition());
    }
    return out;
}

TEST(PlayScript, ARecordedThreeShotSessionOnABoardWithSlidersReplaysIdentically) {
    // Level 6: two sliders going opposite ways across a gate.
    const std::string written = "screen 540x960\n" + OneDrag({270, 500}, {300, 330}, 30) +
                                OneDrag({270, 500}, {180, 380}, 230) + OneDrag({200, 600}, {330, 420}, 430);
    const int frames = 700;

    std::string recorded;
    std::vector<Vec2> first;
    {
        playtest::PlayRun run(6);
        auto* recorder = run.engine().AddSystem(std::make_unique<engine::ScriptRecorder>(run.input()));
        run.PlayScript(engine::InputScript::Parse(written));
        first = Track(run, frames);
        EXPECT_EQ(DragFromAnywhere::MovesCount, 3);
        recorded = recorder->ToText();
    }
    std::vector<std::vector<Vec2>> replays;
    for (int i = 0; i < 2; ++i) {
        playtest::PlayRun run(6);
        run.PlayScript(engine::InputScript::Parse(recorded, "recorded session"));
        replays.push_back(Track(run, frames));
        EXPECT_EQ(DragFromAnywhere::MovesCount, 3);
    }
    for (const auto& replay : replays) {
        ASSERT_EQ(replay.size(), first.size());
        for (int f = 0; f < frames; ++f) {
            ASSERT_EQ(replay[f], first[f]) << "frame " << f + 2;
        }
    }
    // The session did something: each shot moved the ball.
    EXPECT_GT(Vec2::Distance(first[200], first[0]), 1);
    EXPECT_GT(Vec2::Distance(first[400], first[200]), 1);
    EXPECT_GT(Vec2::Distance(first[650], first[400]), 1);
}

TEST(PlayScript, ASmallSearchFindsOneShotWins) {
    struct Case {
        int level;
        Vec2 press;
        float aim;  // screen degrees of the pull
    } cases[] = {
        {1, {246, 600}, -90},  // the ball sits at screen x 246: pull straight down
        {3, {270, 600}, -110},
    };
    for (const auto& c : cases) {
        auto win = FindOneShotWin(c.level, c.press, c.aim, {160, 200, 240, 280});
        ASSERT_TRUE(win) << "level " << c.level;
        std::printf("level %d one-shot win:\n%s", c.level, win->c_str());
    }
}

TEST(PlayScript, TheOneShotScriptFinishesLevelOneFromAFreshInstall) {
    testsupport::TempDir data;                  // empty data folder: a new install
    engine::Application::SetDebugBuild(false);  // analytics sends only outside development builds
    {
        playtest::PlayRun run(1, /*withHub=*/true, data.str());
        auto script =
            engine::InputScript::Load(std::string(KESTRUN_RESOURCE_DIR) + "/scripts/level1-one-shot.txt");
        ASSERT_TRUE(script);
        run.PlayScript(std::move(*script));
        run.Seconds(6);
        EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
        EXPECT_EQ(CheckCollision::GameCounter, 1);
        ASSERT_NE(run.Goal(), nullptr);
        EXPECT_TRUE(run.Goal()->VictoryScreen->activeSelf());
    }
    engine::Application::ResetRunState();

    auto prefs = nlohmann::json::parse(ReadFile(data.file("prefs.json")));
    EXPECT_EQ(prefs["Level1"], R"({"levelNo":1,"stars":3,"TotalCoins":0})");
    EXPECT_EQ(prefs["Coins"], 100);
    EXPECT_EQ(prefs["LastLevel"], 2);
    EXPECT_EQ(prefs["HelpShown"], 1);

    std::ifstream events(data.file("analytics/events.jsonl"));
    ASSERT_TRUE(events) << "no analytics log";
    int completed = 0;
    for (std::string line; std::getline(events, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || e.value("event", "") != "Level Completed") continue;
        ++completed;
        EXPECT_EQ(e["params"], nlohmann::json({{"Action", "1"}}));
    }
    EXPECT_EQ(completed, 1);
}

}  // namespace
