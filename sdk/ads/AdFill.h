#pragma once
// How often the serving network has an ad to give: always, never, or with a probability.
//
// A fill is drawn once per ad request, on the main thread, from the engine's seeded random
// generator, so a seeded run fills the same requests every time.
#include <optional>
#include <string>
#include <string_view>

namespace sdk::ads {

class AdFill {
  public:
    /// Probability that a request is filled: 1 always, 0 never.
    float probability = 1;

    static AdFill Always() { return AdFill{1}; }
    static AdFill Never() { return AdFill{0}; }

    /// "always", "never" (any case) or a number from 0 to 1 ("0.25"); nothing for anything else.
    static std::optional<AdFill> Parse(std::string_view text);
    /// Whether the next request is filled. Draws from engine::Random only for a probability
    /// strictly between 0 and 1.
    bool Draw() const;
    /// "always", "never" or the probability.
    std::string ToString() const;
};

}  // namespace sdk::ads
