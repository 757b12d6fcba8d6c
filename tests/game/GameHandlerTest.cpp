// Dressing the striker from the store's choices.
#include <gtest/gtest.h>

#include <optional>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Text.h"
#include "game/GameHandler.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::PlayerPrefs;

namespace {

engine::SpritePtr MakeSprite(const std::string& name) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    return s;
}

engine::MaterialPtr MakeMaterial(const std::string& name) {
    auto m = std::make_shared<engine::Material>();
    m->name = name;
    return m;
}

// Each test stores its preferences first, then calls Start() and reads the components through the
// raw pointers the scene builder filled in. Sprites and materials are compared by pointer, so two
// entries with the same name still count as different results.
class GameHandlerTest : public ::testing::Test {
  protected:
    // Closing first drops a store left open by other code, so the test reads and writes only the
    // file in its own temporary directory.
    void SetUp() override {
        PlayerPrefs::Close();
        PlayerPrefs::Open(dir.file("prefs.json"));
        // The builder runs at every load, not here. Each Start() therefore makes a fresh striker
        // wearing the scene look and points renderer, trail and counter at the new components.
        engine.RegisterScene("Play", [this](engine::Scene& scene) {
            auto* striker = scene.CreateGameObject("Striker");
            renderer = striker->AddComponent<engine::SpriteRenderer>();
            renderer->sprite = sceneSprite;
            trail = striker->AddComponent<engine::TrailRenderer>();
            trail->material = sceneTrail;
            auto* coins = scene.CreateGameObject("Coins");
            // The handler is given the striker and both lists below, but no reference to this
            // text.
            coins->tag = "Coins";
            counter = coins->AddComponent<engine::Text>();
            auto* handler = scene.CreateGameObject("GameHandler")->AddComponent<GameHandler>();
            handler->striker = striker;
            handler->strikers = strikers;
            handler->trails = trails;
        });
    }
    void TearDown() override { PlayerPrefs::Close(); }

    // Preferences must be stored before this call. One frame runs after the load, and the tests
    // check the result straight after it.
    void Start() {
        engine.LoadSceneNow("Play");
        engine.Frame(1.f / 60);
    }

    testsupport::TempDir dir;
    engine::Engine engine;
    engine::SpritePtr sceneSprite = MakeSprite("Striker1_Free");
    engine::MaterialPtr sceneTrail = MakeMaterial("Trail1_Free");
    // Indexes 0 and 1 share a name but are separate objects, so a test can tell which of them was
    // picked.
    std::vector<engine::SpritePtr> strikers = {MakeSprite("Striker2_100"), MakeSprite("Striker2_100"),
                                               MakeSprite("Striker3_200")};
    // Here the equal names are at 0 and 2 with another between them, so expecting trails[2] shows
    // that the whole list is searched.
    std::vector<engine::MaterialPtr> trails = {MakeMaterial("Trail4_300"), MakeMaterial("Trail5_500"),
                                               MakeMaterial("Trail4_300")};
    engine::SpriteRenderer* renderer = nullptr;
    engine::TrailRenderer* trail = nullptr;
    engine::Text* counter = nullptr;
};

TEST_F(GameHandlerTest, TheLastMatchingSkinAndTrailWin) {
    PlayerPrefs::SetString("Selected_Striker", "Striker2_100");
    PlayerPrefs::SetString("Selected_Trail", "Trail4_300");
    Start();
    EXPECT_EQ(renderer->sprite, strikers[1]);
    EXPECT_EQ(trail->material, trails[2]);
}

TEST_F(GameHandlerTest, WithoutAMatchTheStrikerKeepsItsSceneLook) {
    struct Case {
        const char* what;
        std::optional<std::string> striker, trail;
    } cases[] = {
        {"nothing chosen yet", std::nullopt, std::nullopt},
        {"names the lists do not have", "Striker9_9999", "Trail9_9999"},
        {"names differing in case", "striker3_200", "trail5_500"},
    };
    for (const auto& c : cases) {
        // Clears the choices of the previous case, since the store stays open throughout the loop.
        PlayerPrefs::DeleteAll();
        // An empty optional leaves the key absent, which is not the same as storing an empty
        // string.
        if (c.striker) PlayerPrefs::SetString("Selected_Striker", *c.striker);
        if (c.trail) PlayerPrefs::SetString("Selected_Trail", *c.trail);
        Start();
        EXPECT_EQ(renderer->sprite, sceneSprite) << c.what;
        EXPECT_EQ(trail->material, sceneTrail) << c.what;
    }
}

TEST_F(GameHandlerTest, StartShowsTheBalanceAndLogsTheChoice) {
    PlayerPrefs::SetInt("Coins", 250);
    PlayerPrefs::SetString("Selected_Striker", "Striker3_200");
    testsupport::LogCapture log;
    Start();
    EXPECT_EQ(counter->text, "250");
    // No trail was stored, so the expected text ends right after the equals sign.
    EXPECT_EQ(log.Count("Selected Striker = Striker3_200\nSelected Trail = "), 1);
    EXPECT_EQ(renderer->sprite, strikers[2]);
    EXPECT_EQ(trail->material, sceneTrail);
}

}  // namespace
