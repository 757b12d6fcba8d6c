#pragma once
// The generated sprites with what the game needs to know about each (the manifest entry).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

struct SpriteInfo {
    std::string name;
    std::string kind;
    int ppu = 64;
    std::array<float, 2> pivot{0.5f, 0.5f};
    std::optional<std::string> collider;           // tiles only: "solid" or "none"
    std::optional<std::array<int, 4>> border;      // 9-slice: left, bottom, right, top in pixels
    std::optional<int> price;                      // store items
    std::optional<std::array<int, 4>> colorStart;  // trails: head colour, 0..255
    std::optional<std::array<int, 4>> colorEnd;    // trails: tail colour, 0..255
    std::optional<std::string> item;               // store icons: the item they stand for
    std::optional<std::array<float, 2>> body;      // world size of the solid part, when not the whole image
};

struct Sprite {
    SpriteInfo info;
    Canvas image;
};

class SpriteSet {
  public:
    void Add(SpriteInfo info, Canvas image);
    const std::vector<Sprite>& All() const { return sprites_; }
    const Sprite* Find(const std::string& name) const;

    std::string ManifestJson() const;
    /// Writes <dir>/<name>.png for every sprite, removes PNGs of sprites no longer made, then writes
    /// manifest.json last (through a temporary file), so a manifest is never newer than its pictures.
    bool WriteTo(const std::string& dir, std::string& error) const;

    /// Price encoded in a store item's name ("Striker3_200" -> 200, "Trail1_Free" -> 0); none when the
    /// part after the single "_" is neither a number nor "Free".
    static std::optional<int> PriceFromName(const std::string& name);

  private:
    std::vector<Sprite> sprites_;
};

}  // namespace assetgen
