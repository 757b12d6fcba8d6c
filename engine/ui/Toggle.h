#pragma once
// An on/off switch: a click flips isOn and calls the onValueChanged listeners with the new
// value. The graphic (a check mark) is shown while on.
#include "engine/Object.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    WeakRef<Graphic> graphic;
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Sets the value; listeners hear it when it changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;

  private:
    void ShowGraphic();
    bool isOn_ = true;
};

}  // namespace engine
