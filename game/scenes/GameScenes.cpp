#include "game/scenes/GameScenes.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "plugin/PluginManager.h"

namespace game {

void RegisterScenes(engine::Engine& engine) {
    // The home screen arrives with the game shell; until then the first scene is an empty board.
    engine.RegisterScene("HomeScene", [](engine::Scene& scene) {
        scene.CreateGameObject("Main Camera")->tag = "MainCamera";

        // The plug-in's service hub lives in the first scene and survives every later load; a
        // copy built by a second visit removes itself.
        OrvoPlugin::PluginManager::CreateHubObject(scene);
    });
}

void ApplyStartOptions(int /*level*/) {}

}  // namespace game
