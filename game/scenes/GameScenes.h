#pragma once
#include <string>

// Registers the game's scenes with the engine, in build-index order.
namespace engine {
class Engine;
}

namespace game {

/// The first registered scene (build index 0) is the app's first scene.
void RegisterScenes(engine::Engine& engine);
/// Start-up choices from the command line that the scenes read (the level to open; 0 for none).
/// Returns why a level cannot be opened ("" when it can): beyond the level count, or refused by
/// the loader (JsonSet_::WhyNotPlayable). A refused level is not selected.
std::string ApplyStartOptions(int level);

}  // namespace game
