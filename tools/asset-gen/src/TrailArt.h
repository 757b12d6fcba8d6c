#pragma once
#include "SpriteSet.h"

namespace assetgen {

/// The eight trail materials (strip textures with a head-to-tail colour gradient) and their store icons.
void AddTrailArt(SpriteSet& set);

}  // namespace assetgen
