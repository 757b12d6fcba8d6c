#pragma once
#include "SpriteSet.h"

namespace assetgen {

/// Board pieces: the target hole and the two moving-obstacle looks (64 px per unit).
void AddPieceArt(SpriteSet& set);

}  // namespace assetgen
