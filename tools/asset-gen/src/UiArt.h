#pragma once
#include "SpriteSet.h"

namespace assetgen {

/// Menu and play-screen interface pieces, sized in pixels of the 1080x1920 design canvas (ppu 1).
void AddUiArt(SpriteSet& set);

}  // namespace assetgen
