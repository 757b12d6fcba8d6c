#pragma once
// Looks around the board between shots: one finger (or the left mouse button) pans, two fingers
// pinch to zoom and pan by their midpoint, the right or middle mouse button drags the view and
// the wheel zooms a visible step a notch. Idle while a press is armed or a shot runs
// (DragFromAnywhere::StrikerInMovement). In the play scene a one-finger press (or the left button)
// is a shot's press, so there the two-finger gesture and the other buttons are the way to look
// around; a second finger cancels a shot being aimed (DragFromAnywhere).
//
// The play camera is a perspective camera looking at the board plane z = 0. The level gives an
// orthographic size (half the visible height); the camera is placed at the distance at which its
// starting field of view (kFramingFieldOfView) shows exactly that height, so the board is framed
// as the level says, and the zoom then narrows or widens the field of view within ZoomBounds.
// A perspective view of a flat board looks the same as an orthographic one.
#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Camera;
}

class Zoom_Pan : public engine::Behaviour {
  public:
    /// World units per full screen of finger travel.
    static constexpr float PanSpeed = 20;
    /// Degrees of field of view per pixel of pinch.
    static constexpr float ZoomSpeedTouch = 0.1f;
    /// Degrees of field of view per unit of the "Mouse ScrollWheel" axis (0.1 a notch): 4 degrees
    /// a notch, a step the eye sees.
    static constexpr float ZoomSpeedMouse = 40.f;
    /// Allowed world x of the camera.
    static constexpr std::array<float, 2> BoundsX = {-5, 5};
    /// Allowed field of view in degrees.
    static constexpr std::array<float, 2> ZoomBounds = {10, 85};
    /// Field of view at which the level's orthographic size is framed.
    static constexpr float kFramingFieldOfView = 60;
    /// Closest the camera comes to the board when framing (a level with camera size 0).
    static constexpr float kMinDistance = 1;

    /// The camera on the same object, taken when the component is created.
    engine::WeakRef<engine::Camera> cam;
    /// Screen position of the previous pan sample.
    engine::Vec3 lastPanPosition;
    /// Finger that started the current pan; kNoFinger when none.
    static constexpr int kNoFinger = -1;
    int panFingerId = kNoFinger;
    /// Two fingers were down in the previous frame.
    bool wasZoomingLastFrame = false;
    /// The two fingers' positions in the previous frame.
    std::array<engine::Vec2, 2> lastZoomPositions{};

    void Awake() override;
    void Start() override;
    void Update() override;

    void HandleTouch();
    void HandleMouse();
    /// Moves the camera so the content follows the pointer from lastPanPosition to `newPanPosition`.
    void PanCamera(engine::Vec3 newPanPosition);
    /// Field of view minus offset x speed, kept within ZoomBounds; an offset of 0 changes nothing.
    void ZoomCamera(float offset, float speed);
    /// Puts the camera at the distance that frames its orthographic size at kFramingFieldOfView.
    void FrameBoard();

  private:
    float framedSize_ = -1;
};
