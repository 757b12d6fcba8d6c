#pragma once
// Builds every sprite in a fixed order; the same binary always yields the same pixels.
#include <string>

#include "SpriteSet.h"

namespace assetgen {

SpriteSet BuildAll();
/// BuildAll() written into `outDir` (PNGs and manifest.json). On failure fills `error`.
bool Generate(const std::string& outDir, std::string& error);

}  // namespace assetgen
