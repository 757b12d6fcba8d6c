// The asset-bundle manager: loading a bundle kept on the device, downloading one from a local
// server with progress, refusing names and downloads that are not bundles, assets, scenes, unloading.
#include "plugin/AssetManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "HubFixture.h"
#include "engine/Time.h"
#include "plugin/PluginManager.h"
#include "support/BundleFiles.h"
#include "support/LocalServer.h"
#include "tools/promo-server/PromoServer.h"

using namespace std::chrono_literals;
using OrvoPlugin::AssetManager;
namespace fs = std::filesystem;

namespace {

// Serves bundles from a temporary content folder through a local server and runs the manager's
// routines on a real hub. The data folder is new for each test, so a bundle is on the device only
// if the test put it there or downloaded it.
class AssetManagerTest : public testsupport::HubFixture {
  protected:
    void SetUp() override {
        // The base class goes first because it creates the engine that StartHub needs below.
        HubFixture::SetUp();
        fs::create_directories(content.path() / "packs");
        // "pack" holds assets and "levels" holds scenes. "broken" starts with the ZIP signature
        // but is no archive, so looking at the first bytes alone would not be enough to refuse it.
        testsupport::WriteZip(content.file("packs/pack"), testsupport::AssetBundleFiles("pack"));
        testsupport::WriteZip(content.file("packs/levels"), testsupport::SceneBundleFiles());
        std::ofstream(content.file("packs/broken"), std::ios::binary) << "PK\x03\x04 not really";
        server = std::make_unique<promo::PromoServer>(testsupport::PlainServerOptions(content, out));
        std::string why;
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // server and the hub without checking them again.
        ASSERT_TRUE(server->Start(&why)) << why;
        hub = StartHub();
    }
    void TearDown() override {
        // The opener is static and would outlive the test, together with its references to the
        // test's local variables, so it is cleared here.
        AssetManager::SetSceneOpener(nullptr);
        server.reset();
        HubFixture::TearDown();
    }

    /// Runs the manager's download routine on the hub until it ends (a safety limit, not a timing check).
    bool Run(AssetManager& manager, const std::string& name) {
        bool done = false;
        // The lambda captures nothing and gets its data as parameters. A coroutine keeps its
        // parameters in its own frame, while captures would live in the temporary lambda object
        // and be gone after the first suspension. The manager and the flag are passed by
        // reference, so they must outlive the routine; the name is a copy.
        hub->StartRoutine([](AssetManager& m, std::string n, bool& d) -> engine::Routine {
            co_await m.DownloadOrLoadBundle(n);
            d = true;
        }(manager, name, done));
        // True means that the routine ended, not that a bundle was loaded. Refused names and
        // failed downloads end it normally too, so the tests look at GetAssetNames for the
        // outcome.
        return RunUntil([&] { return done; });
    }
    fs::path Folder() const { return dir.path() / AssetManager::kFolderName; }
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> names;
        // The folder must exist, because directory_iterator throws otherwise. The names are sorted
        // since the iteration order is unspecified.
        for (const auto& e : fs::directory_iterator(Folder())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir content, out;
    std::unique_ptr<promo::PromoServer> server;
    // Borrowed: the hub belongs to the engine's scene and is gone once the base class resets the
    // engine.
    OrvoPlugin::PluginManager* hub = nullptr;
};

TEST_F(AssetManagerTest, ABundleOnTheDeviceLoadsWithoutARequestOrProgress) {
    fs::create_directories(Folder());
    testsupport::WriteZip((Folder() / "pack").string(), testsupport::AssetBundleFiles("pack"));
    auto manager = hub->GetAssetManager(server->httpUrl() + "/packs/");
    int events = 0;
    manager->downloadProgress.Add([&](int) { ++events; });
    ASSERT_TRUE(Run(*manager, "pack"));
    EXPECT_EQ(server->TotalRequests(), 0);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(manager->uri(), server->httpUrl() + "/packs/");  // only a download attempt changes it
    ASSERT_TRUE(manager->GetAssetNames());
    EXPECT_EQ(manager->GetAssetNames()->size(), 4u);
}

TEST_F(AssetManagerTest, ADownloadRaisesOneProgressValuePerFrameThenSavesAndLoads) {
    // The slow path draws the reply out, so the download lasts several frames and at least three
    // progress values can be demanded.
    auto manager = hub->GetAssetManager(server->httpUrl() + "/fault/slow:400/packs/");
    std::vector<std::pair<long, int>> events;  // frame, percent
    manager->downloadProgress.Add([&](int p) { events.emplace_back(engine::Time::frameCount(), p); });
    long startFrame = engine::Time::frameCount();
    ASSERT_TRUE(Run(*manager, "pack"));
    EXPECT_EQ(server->RequestCount("/fault/slow:400/packs/pack"), 1);
    ASSERT_GE(events.size(), 3u);
    // Starts at 1 because each entry is compared with the one before it. Frame numbers must rise
    // by exactly one, while the percentage may stay the same from one frame to the next.
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_EQ(events[i].first, events[i - 1].first + 1) << "one value per frame, none skipped";
        EXPECT_GE(events[i].second, events[i - 1].second);
    }
    EXPECT_EQ(events.front().first, startFrame);  // the first look comes with the start
    EXPECT_GE(events.front().second, 0);
    // The last value has an upper bound but need not be 100, so listeners should not take 100 as
    // the sign that the download is done.
    EXPECT_LE(events.back().second, 100);
    ASSERT_TRUE(manager->GetAssetNames());
    EXPECT_EQ(manager->bundle()->name(), "pack");
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"pack"});  // kept, no temporary file left

    // The next manager finds it on the device.
    auto again = hub->GetAssetManager(server->httpUrl() + "/packs/");
    ASSERT_TRUE(Run(*again, "pack"));
    // Still the one request of the first manager, so the second one loaded the saved file.
    EXPECT_EQ(server->TotalRequests(), 1);
    EXPECT_TRUE(again->GetAssetNames());
}

TEST_F(AssetManagerTest, ASecondDownloadOnOneManagerAsksForBasePlusBothNames) {
    auto manager = hub->GetAssetManager(server->httpUrl() + "/packs/");
    // A manager appends the name to its uri and keeps the result. The first run makes
    // /packs/missing of it, and the second appends to that and asks for /packs/missingpack. It
    // fails although "pack" is on the server, so use a new manager for each download.
    ASSERT_TRUE(Run(*manager, "missing"));
    EXPECT_FALSE(manager->GetAssetNames());
    ASSERT_TRUE(Run(*manager, "pack"));
    EXPECT_EQ(server->RequestCount("/packs/missing"), 1);
    EXPECT_EQ(server->RequestCount("/packs/missingpack"), 1);
    EXPECT_EQ(manager->uri(), server->httpUrl() + "/packs/missingpack");
    EXPECT_FALSE(manager->GetAssetNames());
}

TEST_F(AssetManagerTest, IsBundlePresentCreatesTheMissingFolder) {
    auto manager = hub->GetAssetManager("http://127.0.0.1:1/");
    // Getting a manager does not create the folder; the query below does so as a side effect.
    ASSERT_FALSE(fs::exists(Folder()));
    EXPECT_FALSE(manager->IsBundlePresent("pack"));
    EXPECT_TRUE(fs::is_directory(Folder()));
    // One character is enough for the file to count as present: the check goes by the name and
    // does not look at the content.
    std::ofstream(Folder() / "pack") << "x";
    EXPECT_TRUE(manager->IsBundlePresent("pack"));
    EXPECT_FALSE(manager->IsBundlePresent("Pack"));  // exact, case-sensitive
}

TEST_F(AssetManagerTest, ADownloadThatIsNoBundleIsNotKeptAndIsTriedAgain) {
    for (const char* name : {"broken", "empty"}) {
        // Opening in append mode creates "empty" with zero bytes and leaves the content of
        // "broken" as SetUp wrote it.
        std::ofstream(content.file(std::string("packs/") + name), std::ios::binary | std::ios::app);
        auto first = hub->GetAssetManager(server->httpUrl() + "/packs/");
        ASSERT_TRUE(Run(*first, name));
        EXPECT_FALSE(first->GetAssetNames()) << name;
        // The refused download leaves neither a bundle nor a temporary file. The folder itself
        // must exist by now, or the listing would throw.
        EXPECT_TRUE(FolderFiles().empty()) << name;
        auto second = hub->GetAssetManager(server->httpUrl() + "/packs/");
        ASSERT_TRUE(Run(*second, name));
        // Two requests show that the second manager went back to the server and did not find a
        // refused file on the device.
        EXPECT_EQ(server->RequestCount(std::string("/packs/") + name), 2) << name;
    }
}

TEST_F(AssetManagerTest, BundleNamesWithAFolderPartAreRefusedWithoutARequest) {
    // A valid bundle outside the bundle folder, where an escaping name would point.
    testsupport::WriteZip((dir.path() / "outside").string(), testsupport::AssetBundleFiles("outside"));
    // Covers a parent path, a subfolder, the two dot names, an empty name and a backslash, which
    // is a separator on Windows but an ordinary character in POSIX file names.
    for (const char* name : {"../outside", "sub/pack", "..", ".", "", "a\\b"}) {
        auto manager = hub->GetAssetManager(server->httpUrl() + "/packs/");
        ASSERT_TRUE(Run(*manager, name));
        EXPECT_FALSE(manager->GetAssetNames()) << name;
        // The uri is still the base, so the name is refused before it is appended.
        EXPECT_EQ(manager->uri(), server->httpUrl() + "/packs/") << name;
    }
    EXPECT_EQ(server->TotalRequests(), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "sub"));
}

TEST_F(AssetManagerTest, AssetsComeByNameAndGoWithTheBundle) {
    auto manager = hub->GetAssetManager(server->httpUrl() + "/packs/");
    EXPECT_FALSE(manager->GetAssetNames());
    EXPECT_EQ(manager->LoadAsset("Hello"), nullptr);  // no bundle, no earlier request
    ASSERT_TRUE(Run(*manager, "pack"));

    auto text = manager->LoadAsset("Hello");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hello bundle");
    bool loaded = false;
    hub->StartRoutine([](AssetManager& m, bool& l) -> engine::Routine {
        co_await m.CheckLoadingDone();
        l = true;
    }(*manager, loaded));
    // The asset was usable right after LoadAsset, so a routine waiting for that load has to end
    // within two frames.
    Frame(2);
    EXPECT_TRUE(loaded);

    auto clip = manager->LoadAsset("Ping")->audioClip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frequency(), 44100);
    auto sprite = manager->LoadAsset("Ball")->sprite();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 4);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_TRUE(fs::exists(sprite->path));
    // The asset itself is found; asking it for the wrong kind gives null and does not throw.
    EXPECT_EQ(manager->LoadAsset("Ping")->sprite(), nullptr);  // not a sprite
    EXPECT_EQ(manager->LoadAsset("Nope"), nullptr);

    manager->UnloadAssets();
    EXPECT_FALSE(manager->GetAssetNames());
    // The test still holds the asset, so unloading cannot free the object. It is marked as not
    // loaded and its text becomes empty, which code that keeps an asset has to expect.
    EXPECT_FALSE(text->loaded());
    EXPECT_EQ(text->text(), "");
}

TEST_F(AssetManagerTest, ABundleOfScenesOpensItsFirstLevelAndABundleOfAssetsNothing) {
    std::vector<std::string> opened;
    AssetManager::SetSceneOpener([&](std::shared_ptr<const engine::Bundle> b, const std::string& scene) {
        // Records the bundle and the scene instead of opening anything, in the form
        // "levels:Pack1".
        opened.push_back(b->name() + ":" + scene);
    });
    auto assets = hub->GetAssetManager(server->httpUrl() + "/packs/");
    assets->LoadSceneFromBundle();  // nothing loaded: nothing happens
    ASSERT_TRUE(Run(*assets, "pack"));
    assets->LoadSceneFromBundle();
    // One check for two calls: the one made before loading and the one on a bundle without scenes.
    EXPECT_TRUE(opened.empty());

    auto scenes = hub->GetAssetManager(server->httpUrl() + "/packs/");
    ASSERT_TRUE(Run(*scenes, "levels"));
    scenes->LoadSceneFromBundle();
    EXPECT_EQ(opened, std::vector<std::string>{"levels:Pack1"});
}

}  // namespace
