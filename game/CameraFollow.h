#pragma once
// Keeps its object at the offset from `player` that it had at start, after every frame's updates.
// Not used by the play scene (the camera pans there); boards larger than the screen may use it.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class CameraFollow : public engine::Behaviour {
  public:
    /// The object to follow; set in the scene.
    engine::WeakRef<engine::GameObject> player;
    /// Own position minus the player's, taken at start.
    engine::Vec3 offset;

    void Start() override;
    void LateUpdate() override;
};
