#pragma once
// Scales its object to the width of the camera's view once before the first frame, so that a
// background one world unit wide spans the screen (its height grows by the same factor), and
// again whenever a window resize changes that width.
#include "engine/Component.h"

class BgHandler : public engine::Behaviour {
  public:
    void Start() override;
    void LateUpdate() override;
};
