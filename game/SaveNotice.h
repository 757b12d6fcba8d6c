#pragma once
// Tells the player, once per run, that the progress cannot be saved: the preference file cannot
// be written (a folder in its place, a full disk, a read-only folder). The log has the details;
// the player gets a short notice at the top of whatever screen is on, for kShownSeconds or until
// tapped. The game goes on with the progress in memory, and every later save tries again.
//
// One long-lived object, like the sound: the first scene builds it (CreateObject), it survives
// every load, and a copy built by a later visit removes itself.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

class SaveNotice : public engine::Behaviour {
  public:
    static constexpr float kShownSeconds = 6;
    static constexpr const char* kMessage =
        "Your progress could not be saved.\nCheck free space and storage access.";

    /// The live notice; empty before the first one is created. Reset at every app start.
    static engine::WeakRef<SaveNotice> Instance;
    /// The player has been told during this run.
    static bool toldThisRun;

    /// The panel shown with the message (a child of this object's canvas).
    engine::WeakRef<engine::GameObject> panel;

    void Awake() override;
    void Update() override;
    /// Takes the notice off screen (a tap on it, or the end of its time).
    void Hide();
    bool isShown() const;

    /// Builds the notice's object in `scene`: a root canvas above the game's pop-ups (below the
    /// ads), its hidden panel and this component.
    static engine::GameObject* CreateObject(engine::Scene& scene);

  private:
    float shownFor_ = 0;
};
