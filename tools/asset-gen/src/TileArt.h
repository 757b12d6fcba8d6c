#pragma once
#include "SpriteSet.h"

namespace assetgen {

/// Wall and floor tiles in four glowing styles, and the floor decorations (64 px per cell).
void AddTileArt(SpriteSet& set);

}  // namespace assetgen
