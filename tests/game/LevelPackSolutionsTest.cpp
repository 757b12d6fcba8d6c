// The sample level pack as a player gets it: downloaded from the local promotion server through
// the asset manager and opened on its first level; then every level's stored one-shot solution,
// replayed in the real game, reaches the target with three stars. The pack is made by the build
// from resources/packs/afterglow; its solutions come from tools/level-solver --pack.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/JsonSet_.h"
#include "plugin/AssetManager.h"
#include "support/FramesUntil.h"
#include "support/LocalServer.h"
#include "support/StoredSolutions.h"
#include "support/TempDir.h"
#include "tools/level-solver/LevelRun.h"
#include "tools/promo-server/PromoServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPack = "afterglow";

class Host : public engine::Behaviour {};

struct DownloadedPack {
    bool loaded = false;
    std::vector<std::string> levels;             // the pack's levels, in order
    std::map<std::string, std::string> records;  // level name -> record text, as the manager gave it
    std::string openedLevel;                     // the level the pack's scene opened on
    int requests = 0;                            // GET requests the server saw for the pack
};

// Serves the build's bundles folder on a local server and lets an asset manager of the running
// game download the pack and open its scene. Done once: every test reads the same download.
const DownloadedPack& Download() {
    static const DownloadedPack pack = [] {
        DownloadedPack p;
        testsupport::TempDir content, out, data;
        promo::PromoServerOptions options = testsupport::PlainServerOptions(content, out);
        options.bundlesDir = KESTRUN_BUNDLES_DIR;
        promo::PromoServer server(options);
        if (!server.Start()) return p;

        levelsolver::LevelRun run(1, data.str());
        if (!run.ok()) return p;
        OrvoPlugin::AssetManager manager(server.httpUrl() + "/bundles/");
        bool done = false;
        auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
        host->StartRoutine([](OrvoPlugin::AssetManager& m, bool& d) -> engine::Routine {
            co_await m.DownloadOrLoadBundle(kPack);
            d = true;
        }(manager, done));
        testsupport::StepUntil([&run] { run.Step(); }, [&] { return done; }, 60s);
        p.requests = server.RequestCount(std::string("/bundles/") + kPack);
        auto names = manager.GetAssetNames();
        if (!done || !names) return p;
        p.loaded = true;
        for (const auto& name : *names) {
            auto asset = manager.LoadAsset(name);
            if (!asset || asset->type() != "level") continue;
            p.levels.push_back(name);
            p.records[name] = asset->text();
        }
        manager.LoadSceneFromBundle();
        run.Step(2);
        if (engine::SceneManager::GetActiveScene().name() == "PlayScene" && JsonSet_::PlayingPackLevel())
            p.openedLevel = JsonSet_::PackLevelName();
        return p;
    }();
    return pack;
}

std::optional<testsupport::StoredShot> StoredSolution(int level) {
    return testsupport::ReadStoredSolution(
        std::string(KESTRUN_RESOURCE_DIR) + "/packs/afterglow/solutions.json", level);
}

TEST(LevelPackDownload, TheServedPackLoadsThroughTheAssetManagerAndOpensOnItsFirstLevel) {
    const DownloadedPack& pack = Download();
    ASSERT_TRUE(pack.loaded) << "the pack was not downloaded from /bundles/" << kPack;
    EXPECT_EQ(pack.requests, 1);
    ASSERT_EQ(pack.levels.size(), 5u);
    for (const auto& name : pack.levels) EXPECT_FALSE(pack.records.at(name).empty()) << name;
    EXPECT_EQ(pack.openedLevel, pack.levels.front());
}

class LevelPackSolutionsTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelPackSolutionsTest, StoredShotWinsThreeStars) {
    const int level = GetParam();
    const DownloadedPack& pack = Download();
    ASSERT_TRUE(pack.loaded);
    ASSERT_LE(level, static_cast<int>(pack.levels.size()));
    auto stored = StoredSolution(level);
    ASSERT_TRUE(stored) << "no stored solution for pack level " << level << ": run level-solver --pack";
    ASSERT_TRUE(stored->gesture) << "pack level " << level
                                 << " has no stored gesture: run level-solver --pack";

    const std::string& name = pack.levels[level - 1];
    testsupport::TempDir data;
    levelsolver::LevelRun run(level, data.str(), 1, engine::LogLevel::Error,
                              levelsolver::PackLevel{name, pack.records.at(name)});
    ASSERT_TRUE(run.ok()) << run.error();
    ASSERT_TRUE(JsonSet_::PlayingPackLevel());
    levelsolver::ShotResult result = testsupport::Replay(run, *stored);

    EXPECT_TRUE(result.goal) << name << " (" << stored->name << "): the striker stopped at (" << result.rest.x
                             << ", " << result.rest.y << "), nearest approach " << result.closest;
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_EQ(result.stars, 3);
}

INSTANTIATE_TEST_SUITE_P(Afterglow, LevelPackSolutionsTest, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
