#include "game/scenes/GameScenes.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "plugin/AssetManager.h"
#include "engine/ui/EventSystem.h"
#include "game/Accessibility.h"
#include "game/GameTexts.h"
#include "game/JsonSet_.h"
#include "game/LevelSelector.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/PlayScene.h"
#include "game/scenes/ShopScene.h"
#include "plugin/PluginManager.h"
#include "plugin/ui/UIManager.h"
#include "plugin/ui/parentalgate/ParentalGate.h"
#include "sdk/ads/AdTexts.h"

namespace game {

namespace {

// Taps that hit no UI element go to the sprite whose 2D collider lies under the pointer, seen
// through the main camera (the home screen's settings cluster is made of such sprites).
void InstallWorldPicker() {
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return;
    events->SetWorldPicker([](engine::Vec2 screen) -> engine::GameObject* {
        engine::Camera* camera = engine::Camera::main();
        if (!camera || !engine::Physics2D::Current()) return nullptr;
        engine::Vec3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
        engine::Collider2D* hit = engine::Physics2D::OverlapPoint({world.x, world.y});
        return hit ? hit->gameObject() : nullptr;
    });
}

}  // namespace

void RegisterScenes(engine::Engine& engine) {
    // The accessibility settings of the preference store reach the engine before any scene builds.
    Accessibility::Apply();
    // The ad stand-in's texts speak the player's language too.
    sdk::ads::AdTexts::SetTranslator(GameTexts::Localize);
    // Build index 0, the first scene: it also creates the service hub and the sound, which
    // survive every later load (copies built by a second visit remove themselves).
    engine.RegisterScene(HomeScene::kName, [](engine::Scene& scene) {
        InstallWorldPicker();
        HomeScene::Build(scene);
    });
    engine.RegisterScene(LevelScene::kName, LevelScene::Build);
    engine.RegisterScene(PlayScene::kName, PlayScene::Build);
    engine.RegisterScene(ShopScene::kName, ShopScene::Build);
    // A bundle of scenes is a level pack: it opens the play scene on its first level.
    OrvoPlugin::AssetManager::SetSceneOpener(
        [](std::shared_ptr<const engine::Bundle> bundle, const std::string& scenePath) {
            auto record = bundle->Data(scenePath);
            if (!record) return;
            JsonSet_::PlayPackLevel(scenePath, *record);
            engine::SceneManager::LoadScene(PlayScene::kName);
        });
}

std::string ApplyStartOptions(int level) {
    // --level N opens level N when the play scene starts (--scene PlayScene --level N).
    if (level <= 0) return "";
    if (level > LevelSelector::numberOfLevels)
        return "there is no level " + std::to_string(level) + " (levels are 1 to " +
               std::to_string(LevelSelector::numberOfLevels) + ")";
    if (std::string why = JsonSet_::WhyNotPlayable("Level" + std::to_string(level)); !why.empty())
        return "level " + std::to_string(level) + " cannot be played: " + why;
    LevelSelector::SELECTED_LEVEL = level;
    return "";
}

bool OpenDialog(const std::string& name) {
    auto report = [name](bool result) {
        engine::Debug::Log("Dialog " + name + " reported " + (result ? "true" : "false"));
    };
    OrvoPlugin::PluginManager* hub = OrvoPlugin::PluginManager::Instance();
    OrvoPlugin::UI::UIManager* ui = hub ? hub->ui() : nullptr;
    auto opened = [](const char* object) { return engine::GameObject::Find(object) != nullptr; };
    if (ui && name == "rate-us") {
        ui->ShowRateUsDialog(report);
        return opened("RateUsDialog");
    }
    if (ui && name == "star-rating") {
        ui->ShowRateUsWithFeedback(report);
        return opened("RateUsStar");
    }
    if (ui && name == "feedback") {
        ui->ShowFeedbackDialog();
        return opened("Feedback");
    }
    if (name == "parental-gate") {
        int a = engine::Random::Range(1, 9), b = engine::Random::Range(1, 9);
        return OrvoPlugin::UI::Parentalgate::ParentalGate::Open(a, b, report) != nullptr;
    }
    engine::Debug::LogWarning("Unknown dialog '" + name + "'");
    return false;
}

}  // namespace game
