#pragma once
#include "SpriteSet.h"

namespace assetgen {

/// The eight striker skins: a 0.6-unit ball with its halo in a 1x1-unit image (64 px per unit).
void AddStrikerArt(SpriteSet& set);

}  // namespace assetgen
