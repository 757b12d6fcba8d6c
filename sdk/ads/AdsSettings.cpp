#include "sdk/ads/AdsSettings.h"

#include <charconv>
#include <cmath>

namespace sdk::ads {

std::optional<float> AdsSettings::ParseSeconds(std::string_view text) {
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Parsing stops at the first unusable character, so "5s" is refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars accepts "nan", which would pass both range comparisons.
    if (!std::isfinite(v) || v < 0 || v > kMaxSeconds) return std::nullopt;
    return v;
}

}  // namespace sdk::ads
