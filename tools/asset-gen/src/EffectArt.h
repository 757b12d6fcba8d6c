#pragma once
#include "SpriteSet.h"

namespace assetgen {

/// Particle and effect textures (white, to be tinted) and the stretched backdrop.
void AddEffectArt(SpriteSet& set);

}  // namespace assetgen
