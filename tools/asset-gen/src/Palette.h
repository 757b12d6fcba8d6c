#pragma once
// The neon palette every sprite draws from, so the board, the store and the menus match.
#include <cstdint>

namespace assetgen::palette {

constexpr uint32_t kCyan = 0x00E5FF;
constexpr uint32_t kMagenta = 0xFF2BD6;
constexpr uint32_t kAmber = 0xFFAA1E;
constexpr uint32_t kLime = 0x9BFF3A;
constexpr uint32_t kViolet = 0x9B5CFF;
constexpr uint32_t kHotPink = 0xFF3D7F;
constexpr uint32_t kElectricBlue = 0x3D8BFF;
constexpr uint32_t kGold = 0xFFD23F;
constexpr uint32_t kOrange = 0xFF7A1A;
constexpr uint32_t kIce = 0xBDF4FF;
constexpr uint32_t kNight = 0x0B0A1E;  // the backdrop's deepest tone
constexpr uint32_t kInk = 0x150F2E;    // dark fills of panels and icons

}  // namespace assetgen::palette
