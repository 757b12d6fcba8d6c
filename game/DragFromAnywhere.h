#pragma once
// Slingshot aiming: press anywhere on the play screen, drag, release. The shot goes opposite to
// the drag with a force of -700 x the drag (each axis clamped to +-dragLimit world units); while
// dragging, the arrow turns along the drag and the power bar fills in proportion to the force;
// the release clears it. Every shot lasts exactly 3 s
// (resetme): then the striker stops wherever it is and the next shot can be aimed.
//
// The component sits on a screen-covering input area that receives the pointer events. The shot
// state is static so the goal and the camera can read it:
//   Idle    (StrikerInMovement, canMove, isDragged) = (false, false, false)
//   Armed   (true, true, false)   a press in Idle; a release without a drag goes back to Idle
//                                 (a tap aims nothing and must not keep the camera locked), and
//                                 so does a second finger (the gesture is looking around)
//   Aiming  (true, true, true)    the drag began
//   Shot    (true, false, false)  the release; 3 s later back to Idle
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class DragFromAnywhere : public engine::Behaviour,
                         public engine::IPointerDownHandler,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IPointerUpHandler {
  public:
    /// Power (0..1) at which segment k of the power bar lights, weakest first.
    static constexpr std::array<float, 7> kPowerThresholds = {0.05f, 0.2f, 0.35f, 0.5f, 0.65f, 0.83f, 1.0f};
    /// Shot force per world unit of drag, opposite to the drag.
    static constexpr float kForcePerUnit = -700;
    /// Seconds from a release to the end of its shot.
    static constexpr float kShotDuration = 3;

    /// World point where the current drag began.
    engine::Vec3 originPos;
    /// World point of the pointer at the last drag event.
    engine::Vec3 endPos;
    /// endPos - originPos, x and y clamped to +-dragLimit.
    engine::Vec3 diff;
    /// The seven segments of the power bar, weakest first; set in the scene.
    std::vector<engine::WeakRef<engine::GameObject>> levelInc;
    /// The power-fill bar; its local x scale shows the power.
    engine::WeakRef<engine::GameObject> ArrowFiller;
    /// The aiming arrow, turned to the drag direction (local z angle).
    engine::WeakRef<engine::GameObject> ArrowVisible;
    /// The striker: a Rigidbody2D with a BoxCollider2D that is off during shots.
    engine::WeakRef<engine::GameObject> Striker;
    /// Shown from a release until its shot ends.
    engine::WeakRef<engine::GameObject> strikeEffect;
    /// The drag hint shown once to new players in level 1.
    engine::WeakRef<engine::GameObject> Hand;
    /// Largest absolute x and y of the drag, in world units.
    float dragLimit;
    /// ArrowFiller's local scale at start; x is replaced by the power while dragging.
    engine::Vec3 filler_Scale;
    /// Shows "Moves: " and the move count, written at releases.
    engine::WeakRef<engine::Text> MovesCountTxt;

    /// Releases (shots) in the current level; 0 at every play-scene start.
    static int MovesCount;
    /// A press is armed or a shot runs: the camera neither pans nor zooms.
    static bool StrikerInMovement;
    /// Aiming is allowed: set by a press, cleared by the release and by the end of the shot.
    static bool canMove;
    /// A drag has begun since the press.
    static bool isDragged;

    DragFromAnywhere();

    /// Largest absolute x and y of the drag (world units) unless the scene sets dragLimit.
    static constexpr float kDragLimit = 6;
    /// The share of the strongest shot along the drag's main axis: m / limit, m the larger of
    /// |x| and |y| of the clamped drag. It is 1 exactly where the force stops growing (the clamp),
    /// so the meter and the arrow's fill show the force the release will apply.
    static float Power(engine::Vec3 drag, float limit = kDragLimit);
    /// How many segments a power lights (segment k lights when power >= kPowerThresholds[k]).
    static int LitSegments(float power);

    void Start() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    /// Aiming without a pointer (keyboard, controller): arms a press when Idle, then shows the
    /// drag `drag` (world units, clamped like a pointer drag) with the power bar at shownPower
    /// (0..1; negative: the drag's own Power). False during a shot.
    bool AimWithoutPointer(engine::Vec3 drag, float shownPower = -1);
    /// The release of the current aim: shoots when a drag is shown. False otherwise.
    bool Release();

    /// Ends the shot 3 s after its release: the striker's box collider back on, its velocity
    /// zero, Idle again, the strike effect hidden.
    engine::Routine resetme();

    /// Drops an armed or aiming press (not a running shot): Idle, arrow and meter hidden.
    void CancelAim();

  private:
    // Shows a drag (the arrow's turn, the power bar) and keeps it as the shot to release.
    void ApplyDrag(engine::Vec3 raw, float shownPower = -1);
    static constexpr int kNoPointer = -100;
    // The pointer (mouse button or finger) whose press armed the shot; others do not aim.
    int aimPointer_ = kNoPointer;
    // The world point of a screen point on the board plane, through the camera tagged
    // "MainCamera"; false (logged once) without one.
    bool ScreenToBoard(engine::Vec2 screen, engine::Vec3& world);
    bool warnedNoCamera_ = false;
};
