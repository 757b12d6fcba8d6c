#pragma once
// The game's sprites and trail materials, generated at build time into
// <generated>/sprites/ with a manifest.json (see tools/asset-gen/README.md).
//
// Lookups by name return the same shared object every time. An unknown name logs a warning once
// and returns nullptr; a missing or broken manifest logs an error once and leaves the library
// empty, so the game still runs (it draws nothing for unknown sprites).
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

class SpriteLibrary {
public:
    static SpritePtr Get(const std::string& name);
    static MaterialPtr GetMaterial(const std::string& name);
    /// Every sprite name in manifest order (store catalogues walk these).
    static std::vector<std::string> Names();
    /// Price of a store item from the manifest, -1 when it has none.
    static int Price(const std::string& name);
    /// Forgets everything (tests point the generated folder elsewhere first).
    static void Reset();
};

}  // namespace engine
