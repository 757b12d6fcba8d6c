#pragma once
// The plug-in's in-engine dialogs in the game's look: builders of the hub's dialog templates
// (PluginResources), each making one dialog on its own canvas above everything else.
#include "engine/Resources.h"

namespace engine {
class GameObject;
}

namespace game {

class DialogTemplates {
  public:
    /// Sorting order of the dialogs' canvases on the "PopUp" layer: above the game's pop-ups.
    static constexpr int kOrder = 200;

    /// The parental gate: question, answer, digit buttons "0" to "9" and a cancel button.
    static engine::Prefab ParentalGate();

    /// Builds every template as a hidden child of the hub's object and hands them to its
    /// PluginResources.
    static void Install(engine::GameObject* hub);
};

}  // namespace game
