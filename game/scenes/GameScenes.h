#pragma once
// Registers the game's scenes with the engine, in build-index order.
#include <string>

namespace engine {
class Engine;
}

namespace game {

/// The first registered scene (build index 0) is the app's first scene.
void RegisterScenes(engine::Engine& engine);
/// Opens one of the plug-in's dialogs by name over the current screen: "rate-us", "star-rating",
/// "feedback" or "parental-gate" (a question from two numbers drawn from 1 to 8). What the dialog
/// reports is logged. Returns false for an unknown name or when the dialog cannot open.
bool OpenDialog(const std::string& name);
/// Start-up choices from the command line that the scenes read (the level to open; 0 for none).
/// Returns why a level cannot be opened ("" when it can): beyond the level count, or refused by
/// the loader (JsonSet_::WhyNotPlayable). A refused level is not selected.
std::string ApplyStartOptions(int level);

}  // namespace game
