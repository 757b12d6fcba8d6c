#pragma once
// The play scene's effect templates, registered by resource path:
//   "Prefabs/ShockWave"        a ring and sparks where the striker hits something (world space);
//   "Prefabs/CFX2_PickupStar"  a burst of star sparks on a star slot of the level-complete panel.
// Both remove themselves when their particles have died.
//
// The star burst lives inside a UI canvas, whose objects are placed in screen pixels: its
// particles are drawn by the UI pass through a pixel camera of its own, on kUiEffectLayer, a
// layer that world cameras leave out (PlayScene's camera does).
#include "engine/Resources.h"

namespace game {

class Prefabs {
  public:
    static constexpr const char* kShockWave = "Prefabs/ShockWave";
    static constexpr const char* kPickupStar = "Prefabs/CFX2_PickupStar";
    /// Renderer layer of effects drawn by the UI (never by a world camera).
    static constexpr int kUiEffectLayer = 31;

    static engine::Prefab ShockWave();
    static engine::Prefab PickupStar();
    /// Registers both under their paths (again: the same templates).
    static void Register();
};

}  // namespace game
