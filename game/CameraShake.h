#pragma once
// Shakes its object for a moment (wall hits). The shake writes random local x and y around zero
// and restores the local position it found, so the object should sit at local x = y = 0: the play
// scene puts it on the camera rig, and the camera (which pans) is the rig's child.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class CameraShake : public engine::Behaviour {
  public:
    /// The shake of the current play scene; empty before its Start and after it is destroyed.
    static engine::WeakRef<CameraShake> Instance;

    /// A routine for the caller to run (StartRoutine): logs "Camera shake....!!", then for
    /// `duration` seconds of game time puts the object's local x and y at random in
    /// [-magnitude, magnitude] every frame (z kept), then restores the local position it found.
    /// Stopped early (its runner destroyed), it leaves the object where it was last put.
    engine::Routine Shake(float duration, float magnitude);

    void Start() override;
};
