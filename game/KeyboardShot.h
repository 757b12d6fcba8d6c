#pragma once
// Aiming and shooting without a pointer, on the keyboard or a controller (whose stick and buttons
// arrive as keys): Left and Right turn the aim (hold Shift to turn slowly), Up and Down set the
// power, Space (the controller's A) first shows the aim and then shoots. The aim starts towards the
// target at half power and is kept from one shot to the next. It goes through DragFromAnywhere, so
// a keyboard shot is the same shot as a drag with the same vector: arrow, power bar, force, moves.
//
// The keys are this component's while the board's input area is what a tap at the centre of the
// screen would reach (no pop-up over the board) and the keyboard focus is hidden (Tab shows it on
// the in-play buttons; an arrow gives the keys back to the aim).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class DragFromAnywhere;

class KeyboardShot : public engine::Behaviour {
  public:
    /// Degrees a second the aim turns, and with Shift held.
    static constexpr float kTurnSpeed = 90;
    static constexpr float kSlowTurnSpeed = 15;
    /// Power gained or lost a second while Up or Down is held.
    static constexpr float kPowerSpeed = 0.5f;
    static constexpr float kMinPower = 0.05f;

    engine::WeakRef<DragFromAnywhere> drag;

    /// Direction of the shot in degrees (0 is +x, counter-clockwise) and its power, 0..1.
    float angle = 90;
    float power = 0.5f;
    /// The drag (world units) that gives a shot along `angleDegrees` with `power`: power 1 is
    /// the longest drag there is in that direction.
    static engine::Vec3 DragFor(float angleDegrees, float power, float dragLimit);

    /// True while the keys are this component's (see above).
    bool KeysApply() const;

    void Start() override;
    void Update() override;

  private:
    void AimAtTarget();
    bool aiming_ = false;
    bool aimed_ = false;  // the aim was set once this visit
};
