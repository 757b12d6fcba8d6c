#pragma once
// What a tap on a locked level icon does: nothing opens, but the player sees and hears why. The
// lock shakes from side to side and flashes amber for kSeconds, and a dull knock plays (the
// "WallHit" effect, so the effects switch covers it). A tap during a shake starts it afresh.
//
// Sits on a locked icon beside its Button (which does not take the tap while not interactable);
// `lockImage` is the icon's lock badge.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/IPointerClickHandler.h"

namespace engine {
class Image;
}

class LockedLevelFeedback : public engine::Behaviour, public engine::IPointerClickHandler {
  public:
    static constexpr float kSeconds = 0.4f;
    /// Largest sideways swing of the lock, canvas units.
    static constexpr float kSwing = 14;
    static constexpr engine::Color kFlash{1.f, 0.72f, 0.22f, 1.f};

    engine::WeakRef<engine::Image> lockImage;

    void OnPointerClick(engine::PointerEventData& eventData) override;
    /// A shake is running.
    bool shaking() const { return shaking_; }

  private:
    engine::Routine Shake();
    engine::RoutineHandle shake_;
    bool shaking_ = false;
    bool rested_ = false;
    engine::Vec2 restPosition_;
    engine::Color restColor_;
};
