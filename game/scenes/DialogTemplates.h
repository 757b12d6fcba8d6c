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
    /// The simple rate-us dialog: the rate-now and later buttons (the dialog's first two labels),
    /// a heading and a line.
    static engine::Prefab RateUsDialog();
    /// The star-rating dialog: five stars, feedback and submit buttons, heading and instruction;
    /// the dimmed area behind it closes it.
    static engine::Prefab RateUsStar();
    /// The feedback form: a text field, a status line, send and close buttons.
    static engine::Prefab Feedback();

    /// Builds every template as a hidden child of the hub's object and hands them to its
    /// PluginResources.
    static void Install(engine::GameObject* hub);
};

}  // namespace game
