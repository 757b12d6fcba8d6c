/*
 * Converts a fill setting between text and probability, and draws against it.
 */
#include "sdk/ads/AdFill.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/Random.h"

namespace sdk::ads {

std::optional<AdFill> AdFill::Parse(std::string_view text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "always") return Always();
    if (lower == "never") return Never();
    float p = 0;
    auto [end, ec] = std::from_chars(lower.data(), lower.data() + lower.size(), p);
    // Parsing stops at the first character that does not fit, so "0.5x" yields 0.5 with end short
    // of the text and is rejected here.
    if (lower.empty() || ec != std::errc() || end != lower.data() + lower.size()) return std::nullopt;
    // "nan" parses successfully and would pass both range comparisons, so the finite check is what
    // rejects it.
    if (!std::isfinite(p) || p < 0 || p > 1) return std::nullopt;
    return AdFill{p};
}

bool AdFill::Draw() const {
    if (probability >= 1) return true;
    if (probability <= 0) return false;
    return engine::Random::value() < probability;
}

std::string AdFill::ToString() const {
    if (probability >= 1) return "always";
    if (probability <= 0) return "never";
    std::ostringstream out;
    out << probability;
    return out.str();
}

}  // namespace sdk::ads
