#pragma once
#include "SpriteSet.h"

namespace assetgen {

/// White glyphs on transparency (96 px), tinted by the interface.
void AddIconArt(SpriteSet& set);

}  // namespace assetgen
