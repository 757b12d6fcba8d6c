// Level packs: a bundle of scenes opens the play scene on its first level, and playing it moves
// no saved progress.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/JsonRecordFile.h"
#include "engine/Scene.h"
#include "game/JsonSet_.h"
#include "game/LevelInfo.h"
#include "plugin/AssetManager.h"
#include "support/BundleFiles.h"
#include "tests/game/PlayFixture.h"

namespace {

// Carries the download coroutine in OpenPack and adds no behaviour of its own.
class Host : public engine::Behaviour {};

// Loads the bundle file from the device with a manager and opens its scene.
void OpenPack(playtest::PlayRun& run, const testsupport::ZipFiles& files) {
    namespace fs = std::filesystem;
    fs::path folder =
        fs::path(engine::Application::persistentDataPath()) / OrvoPlugin::AssetManager::kFolderName;
    fs::create_directories(folder);
    testsupport::WriteZip((folder / "pack").string(), files);
    // Nothing here serves this address, so the pack has to come from the file written above.
    OrvoPlugin::AssetManager manager("http://127.0.0.1:1/");
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    // The manager is a local of this function, so the routine has to finish within the two frames
    // that follow. The check on the asset names confirms the bundle is loaded before its scene is
    // opened.
    host->StartRoutine(manager.DownloadOrLoadBundle("pack"));
    run.Frames(2);
    ASSERT_TRUE(manager.GetAssetNames());
    manager.LoadSceneFromBundle();
    run.Frames(2);
}

// Builds a two-level pack. The given text becomes Pack1, the first entry and so the level the
// scene opens on; Pack2 is only a minimal second entry.
testsupport::ZipFiles PackOf(const std::string& firstRecord) {
    return {{"manifest.json", R"({"name":"pack","kind":"scenes","entries":[
               {"name":"Pack1","type":"level","path":"1.json"},
               {"name":"Pack2","type":"level","path":"2.json"}]})"},
            {"1.json", firstRecord},
            {"2.json", R"({"a":{},"b":{}})"}};
}

TEST(LevelPack, OpensThePlaySceneOnItsFirstLevelAndSavesNoProgress) {
    engine::Vec2 level7Start;
    {
        // The scope ends this run before the one on level 3 starts; only the striker's start
        // position is kept, as the mark of level 7's layout.
        playtest::PlayRun reference(7);
        level7Start = reference.StrikerPosition();
    }
    playtest::PlayRun run(3);
    ASSERT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), 3);
    // With a balance other than zero, both a payout and a reset would show in the later check for
    // 40.
    engine::PlayerPrefs::SetInt("Coins", 40);
    std::string record = engine::JsonRecordFile::Read("Json/save", "Level7").text;
    ASSERT_FALSE(record.empty());

    const engine::Vec2 level3Start = run.StrikerPosition();
    // If both levels started the striker at the same point, the position checks after opening the
    // pack would pass even with level 3 still on the board.
    ASSERT_TRUE(level3Start.x != level7Start.x || level3Start.y != level7Start.y);

    OpenPack(run, PackOf(record));
    EXPECT_TRUE(JsonSet_::PlayingPackLevel());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "PlayScene");
    EXPECT_EQ(run.StrikerPosition().x, level7Start.x);
    EXPECT_EQ(run.StrikerPosition().y, level7Start.y);

    // Completing it pays nothing and moves neither "LastLevel" nor the numbered level's record.
    run.Body()->SetPosition(engine::GameObject::FindWithTag("Player")->transform()->position().xy());
    run.Frames(2);
    EXPECT_TRUE(CheckCollision::IsGameOver);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 40);
    EXPECT_FALSE(LevelInfo::GetLevelInfo(3));
    EXPECT_EQ(run.Goal()->EARNED_COINS, 0);
}

TEST(LevelPack, ALevelThatCannotBeBuiltGoesBackToTheLevelSelection) {
    playtest::PlayRun run(2);
    // This record parses as JSON but holds a single text value, not a level's parts.
    OpenPack(run, PackOf(R"({"only":"one part"})"));
    run.Frames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "LevelScene");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), 2);
}

}  // namespace
