#pragma once
// Pictures for looking at the art: every sprite on a dark grid, and a mock play screen in which the
// board pieces are added as light, the way the game draws them.
#include "Canvas.h"
#include "SpriteSet.h"

namespace assetgen {

Canvas ContactSheet(const SpriteSet& set);
Canvas BoardPreview(const SpriteSet& set);

}  // namespace assetgen
