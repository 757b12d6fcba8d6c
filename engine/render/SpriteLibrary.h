#pragma once
// The app's sprites and trail materials, generated at build time into
// <Application::generatedPath()>/sprites/: one PNG per sprite (<name>.png) and a manifest.json
//   {"sprites":[{"name","kind","w","h","ppu","pivot":[x,y],
//                "collider":"solid"|"none"   (tiles),
//                "border":[l,b,r,t]          (nine-slice UI sprites, pixels),
//                "colorStart":[r,g,b,a], "colorEnd":[r,g,b,a]   (trails, 0-255),
//                "body":[w,h]                (pieces: body size in world units)}]}
// Every sprite of kind "trail" is also a Material of the same name: its strip as the texture and
// its two colours along the trail.
//
// The manifest is read on the first lookup, and again when the generated folder has changed.
// Lookups by name return the same shared object every time. An unknown name logs a warning once
// and returns nullptr; a missing or broken manifest logs an error once and leaves the library
// empty, so the app still runs (it draws nothing for unknown sprites). A bad entry is skipped
// with a warning; the rest of the manifest still loads.
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

class SpriteLibrary {
  public:
    static SpritePtr Get(const std::string& name);
    static MaterialPtr GetMaterial(const std::string& name);
    /// Like Get, but quiet about unknown names (optional art such as the backdrop).
    static SpritePtr Find(const std::string& name);
    static bool Has(const std::string& name) { return Find(name) != nullptr; }
    /// Every sprite name in manifest order.
    static std::vector<std::string> Names();
    /// The names of one kind ("striker", "trail", "tile", ...) in manifest order.
    static std::vector<std::string> NamesOfKind(const std::string& kind);
    /// Forgets everything (tests point the generated folder elsewhere first).
    static void Reset();
};

}  // namespace engine
