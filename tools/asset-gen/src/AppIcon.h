#pragma once
// The application icon (desktop menus, the package), composed from the game's own art: the
// target ring and the striker with its trail on a dark rounded tile.
#include <string>
#include <vector>

#include "Canvas.h"
#include "SpriteSet.h"

namespace assetgen {

/// The icon at size x size pixels, painted at that size (the sprites are sampled, not a big
/// picture shrunk), from the set's "Target", "Striker1_Free" and "Trail1_Free".
Canvas AppIcon(const SpriteSet& set, int size);
/// The sizes of the hicolor theme the package installs.
const std::vector<int>& AppIconSizes();
/// Writes <dir>/<n>x<n>/apps/<name>.png for every size.
bool WriteAppIcons(const SpriteSet& set, const std::string& dir, const std::string& name, std::string& error);

}  // namespace assetgen
