// A first run played with the keyboard only, from the input script that ships with the game.
#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/script/InputScript.h"
#include "game/LevelInfo.h"
#include "game/LevelSelector.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

TEST(KeyboardRun, AFirstRunWithTheKeyboardOnlyWinsLevelOneWithThreeStars) {
    const std::string script = std::string(KESTRUN_RESOURCE_DIR) + "/scripts/level1-keyboard.txt";
    auto parsed = engine::InputScript::Load(script);
    ASSERT_TRUE(parsed);
    // A script can load and still count errors, so both are checked before the run relies on it.
    EXPECT_EQ(parsed->errorCount, 0);
    for (const auto& c : parsed->commands)
        EXPECT_EQ(c.kind, engine::ScriptCommand::Kind::Key) << "line " << c.line << " is not a key";

    // The new folder holds no saved progress, and neither a scene nor a level is set, so the game
    // opens as it would for a first-time player and the script has to do the rest.
    testsupport::TempDir dir;
    app::Options o;
    o.headless = true;
    o.dataDir = dir.str();
    o.logLevel = engine::LogLevel::Warning;
    o.scriptFile = script;
    app::AppSession session(o);
    ASSERT_TRUE(session.ok()) << session.error();
    // A name is added only when it differs from the last one, so 520 frames shrink to the order of
    // visits. Going back to HomeScene would add a third entry and fail the comparison, while
    // PlayScene followed by PlayScene still counts once.
    std::vector<std::string> scenes;
    for (int i = 0; i < 520; ++i) {
        session.Step();
        const std::string& name = session.engine().activeScene()->name();
        if (scenes.empty() || scenes.back() != name) scenes.push_back(name);
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"HomeScene", "PlayScene"}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstOpen"), 1);
    auto level1 = LevelInfo::GetLevelInfo(1);
    ASSERT_TRUE(level1);
    EXPECT_EQ(level1->stars, 3);
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 2);  // the next-level button was pressed
}

}  // namespace
