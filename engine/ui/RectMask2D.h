#pragma once
// Clips the UI below it to its own rectangle: graphics outside it are not drawn (partly inside:
// cut at its edges) and cannot be hit there. Masks nest by intersection. Scroll views use one on
// their viewport.
#include "engine/Component.h"

namespace engine {

class RectMask2D : public Component {};

}  // namespace engine
