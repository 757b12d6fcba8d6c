#pragma once
// Scales its object to the width of the camera's view once before the first frame, so that a
// background one world unit wide spans the screen (its height grows by the same factor), and
// again whenever a window resize changes that width. With the picture's height per unit of width
// given, a view taller than the scaled picture scales it further, to the view's height, so the
// picture still covers the whole screen.
#include "engine/Component.h"

class BgHandler : public engine::Behaviour {
  public:
    /// Height of the one-unit-wide picture in world units; 0 scales to the width alone.
    float heightPerWidth = 0;

    void Start() override;
    void LateUpdate() override;

  private:
    float CoverScale() const;
};
