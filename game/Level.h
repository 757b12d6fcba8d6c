#pragma once
// The saved record of one completed level.
#include <optional>
#include <string>

class Level {
  public:
    int levelNo = 0;
    int stars = 0;
    int TotalCoins = 0;  // never set by the game; kept for the stored form

    /// Compact JSON with the members in declaration order: {"levelNo":4,"stars":2,"TotalCoins":0}.
    std::string ToJson() const;
    /// Parses a stored record; a missing or non-integer member reads as 0. Text that is not a
    /// JSON object gives nothing.
    static std::optional<Level> FromJson(const std::string& text);
};
