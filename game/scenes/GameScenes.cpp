#include "game/scenes/GameScenes.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/AudioHandler.h"
#include "game/LevelSelector.h"
#include "game/scenes/PlayScene.h"
#include "plugin/PluginManager.h"

namespace game {

void RegisterScenes(engine::Engine& engine) {
    // The home screen arrives with the game shell; until then the first scene is an empty board.
    engine.RegisterScene("HomeScene", [](engine::Scene& scene) {
        scene.CreateGameObject("Main Camera")->tag = "MainCamera";

        // The plug-in's service hub and the sound live in the first scene and survive every later
        // load; copies built by a second visit remove themselves.
        OrvoPlugin::PluginManager::CreateHubObject(scene);
        AudioHandler::CreateObject(scene);
    });
    engine.RegisterScene(PlayScene::kName, PlayScene::Build);
}

void ApplyStartOptions(int level) {
    // --level N opens level N when the play scene starts (--scene PlayScene --level N).
    if (level > 0) LevelSelector::SELECTED_LEVEL = level;
}

}  // namespace game
