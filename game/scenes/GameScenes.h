#pragma once
// Registers the game's scenes with the engine, in build-index order.
namespace engine {
class Engine;
}

namespace game {

/// The first registered scene (build index 0) is the app's first scene.
void RegisterScenes(engine::Engine& engine);
/// Start-up choices from the command line that the scenes read (the level to open).
void ApplyStartOptions(int level);

}  // namespace game
