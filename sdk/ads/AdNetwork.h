#pragma once
// Identifiers of the ad networks the package mediates. They are the package's own names: an app
// compares a network it is told about only with these constants, never with a text of its own.
#include <string_view>

namespace sdk::ads {

class AdNetwork {
  public:
    /// The IronSource network.
    static constexpr const char* IronSource = "ironSource";
    /// The publisher's own house network: cross-promotion of its games, always available offline.
    static constexpr const char* House = "house";

    /// Reads a network setting: "house" or "ironsource", in any case. nullptr when unknown.
    static const char* Parse(std::string_view text);
};

}  // namespace sdk::ads
