#pragma once
// Frames the board in the part of the screen the in-play interface leaves free.
//
// The camera's orthographic size (the level's camera size) gives the framing a level is made
// for; on some windows and levels that framing puts walls under the top buttons or the power
// meter. Every frame this component finds the free area (below the lowest bottom edge of
// `topEdges`, above the highest top edge of `bottomEdges`, less a margin) and the board's world
// bounds (every tile layer under `board`, the striker and the target), then places its own
// object, the mount above the camera rig, so that the board is centred in the free area and, when
// it would not fit at the level's framing, backs the camera off until it does. It never brings
// the camera closer than the level's framing.
//
// The mount sits above the rig that the shake moves and the camera that the pan and zoom move,
// so neither the level's camera size nor those components are touched; a window resize re-fits
// the board on the next frame.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Camera;
class GameObject;
class RectTransform;
}  // namespace engine

class PlayAreaFit : public engine::Behaviour {
  public:
    engine::WeakRef<engine::Camera> camera;
    engine::WeakRef<engine::GameObject> board;
    std::vector<engine::WeakRef<engine::GameObject>> pieces;  // striker, target: inside the bounds too
    std::vector<engine::WeakRef<engine::RectTransform>> topEdges;
    std::vector<engine::WeakRef<engine::RectTransform>> bottomEdges;
    /// Room kept between the board and the interface, in canvas units of the design.
    float margin = 8;

    /// The free area in screen pixels (bottom-left origin) as of the last fit.
    engine::Rect freeArea() const { return freeArea_; }
    /// The board's bounds in world units (false when there is no board yet).
    bool BoardBounds(engine::Rect& out) const;
    /// Places the mount now.
    void Fit();

    void LateUpdate() override;

  private:
    engine::Rect FreeArea() const;
    engine::Rect freeArea_{};
    // The tile layers' bounds as last measured, with what they were measured for.
    mutable bool cacheValid_ = false;
    mutable unsigned long cacheSignature_ = 0;
    struct Placement {
        engine::Vec3 position;
        engine::Quat rotation;
        engine::Vec3 scale;
        bool operator==(const Placement&) const = default;
    };
    mutable Placement cachePlacement_{};
    mutable engine::Rect cacheBounds_{};
};
