/*
 * Turns touch or mouse input into camera moves: panning shifts the transform, zooming changes the
 * field of view. Update first reframes the board if the orthographic size has changed, then leaves
 * if a striker is in movement, then reads one input source. Pans and pinches work on differences
 * between frames, so the first frame of a gesture just records positions in lastPanPosition or
 * lastZoomPositions.
 */
#include "game/Zoom_Pan.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/DragFromAnywhere.h"

void Zoom_Pan::Awake() {
    cam = GetComponent<engine::Camera>();
}

void Zoom_Pan::Start() {
    if (!cam) engine::Debug::LogWarning("Zoom_Pan on " + name() + " has no camera; it does nothing");
    FrameBoard();
}

void Zoom_Pan::FrameBoard() {
    engine::Camera* camera = cam.Get();
    if (!camera) return;
    // Remembered so that Update reframes on a changed size alone; a framing puts the field of view
    // back to 60 degrees and so drops the player's zoom.
    framedSize_ = camera->orthographicSize;
    camera->orthographic = false;
    camera->fieldOfView = kFramingFieldOfView;
    // Half the height over the tangent of half the angle: size 5 gives 5 / tan(30 degrees) = 8.66,
    // and the camera goes to local z -8.66.
    float distance = camera->orthographicSize / std::tan(kFramingFieldOfView * 0.5f * engine::kDeg2Rad);
    if (!(distance >= kMinDistance)) distance = kMinDistance;  // also catches NaN
    engine::Vec3 local = transform()->localPosition();
    transform()->SetLocalPosition({local.x, local.y, -distance});
}

void Zoom_Pan::Update() {
    engine::Camera* camera = cam.Get();
    if (!camera) return;
    // The level loader sets the size when the scene starts, possibly after this Start.
    if (camera->orthographicSize != framedSize_) FrameBoard();
    if (DragFromAnywhere::StrikerInMovement) return;
    if (engine::Input::touchSupported()) {
        HandleTouch();
    } else {
        HandleMouse();
    }
}

void Zoom_Pan::HandleTouch() {
    if (engine::Input::touchCount() == 2) {
        std::array<engine::Vec2, 2> now = {engine::Input::GetTouch(0).position,
                                           engine::Input::GetTouch(1).position};
        const engine::Vec2 middle = (now[0] + now[1]) * 0.5f;
        // Needs a previous pair: fingers moving from 300 to 320 pixels apart give an offset of 20,
        // which narrows the view by 2 degrees.
        if (wasZoomingLastFrame) {
            float offset = engine::Vec2::Distance(now[0], now[1]) -
                           engine::Vec2::Distance(lastZoomPositions[0], lastZoomPositions[1]);
            ZoomCamera(offset, ZoomSpeedTouch);
            PanCamera(middle);  // the board follows the fingers' midpoint
        } else {
            lastPanPosition = middle;
        }
        lastZoomPositions = now;
        wasZoomingLastFrame = true;
        return;
    }
    wasZoomingLastFrame = false;
    // With every finger up the pan has ended: a later touch pans only once this component has
    // seen it begin (not one that began while aiming locked the camera).
    if (engine::Input::touchCount() == 0) panFingerId = kNoFinger;
    if (engine::Input::touchCount() != 1) return;
    engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Began) {
        lastPanPosition = touch.position;
        panFingerId = touch.fingerId;
    } else if (touch.fingerId == panFingerId && touch.phase == engine::TouchPhase::Moved) {
        PanCamera(touch.position);
    }
}

void Zoom_Pan::HandleMouse() {
    // Any button pans; the left one only where its press is not a shot's.
    bool down = false, held = false;
    for (int button : {0, 1, 2}) {
        down = down || engine::Input::GetMouseButtonDown(button);
        held = held || engine::Input::GetMouseButton(button);
    }
    // A press resets the starting point, so the view does not jump from where the last drag ended.
    if (down) {
        lastPanPosition = engine::Input::mousePosition();
    } else if (held) {
        PanCamera(engine::Input::mousePosition());
    }
    ZoomCamera(engine::Input::GetAxis("Mouse ScrollWheel"), ZoomSpeedMouse);
}

void Zoom_Pan::PanCamera(engine::Vec3 newPanPosition) {
    engine::Camera* camera = cam.Get();
    if (!camera) return;
    // Old minus new, so the camera moves against the pointer: a drag to the right over a quarter
    // of the screen gives -0.25, and the camera moves 5 units left.
    engine::Vec3 d = camera->ScreenToViewportPoint(lastPanPosition - newPanPosition);
    transform()->Translate({d.x * PanSpeed, d.y * PanSpeed, 0});
    engine::Vec3 p = transform()->position();
    // Clamped in world space after the move; lastPanPosition still advances below, so turning back
    // at an edge moves the view at once.
    p.x = std::clamp(p.x, BoundsX[0], BoundsX[1]);
    transform()->SetPosition(p);
    lastPanPosition = newPanPosition;
}

void Zoom_Pan::ZoomCamera(float offset, float speed) {
    engine::Camera* camera = cam.Get();
    if (!camera || offset == 0) return;
    camera->fieldOfView = std::clamp(camera->fieldOfView - offset * speed, ZoomBounds[0], ZoomBounds[1]);
}
