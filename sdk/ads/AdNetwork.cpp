/*
 * Matches a lower-cased copy of the text and returns the class's own constant, so "IRONSOURCE"
 * yields "ironSource".
 */
#include "sdk/ads/AdNetwork.h"

#include <cctype>
#include <string>

namespace sdk::ads {

const char* AdNetwork::Parse(std::string_view text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "house") return House;
    if (lower == "ironsource") return IronSource;
    return nullptr;
}

}  // namespace sdk::ads
