#pragma once
// Names of the shared preference keys and the coin value of each star grade.
#include <string>

class PrefsHandler {
  public:
    static inline const std::string PURCHASED_STRIKERS = "Purchased_Striker";
    static inline const std::string PURCHASED_TRAILS = "Purchased_Trails";
    static inline const std::string SELECTED_STRIKER = "Selected_Striker";
    static inline const std::string SELECTED_TRAIL = "Selected_Trail";
    static inline const std::string COINS = "Coins";
    static constexpr int GOLD_STAR = 100;
    static constexpr int SLIVER_STAR = 50;
    static constexpr int BRONZE_STAR = 25;
    static inline const std::string LAST_PLAYER_LEVEL = "LastLevel";

    /// Coins a star count is worth: 3 stars gold, 2 silver, anything else (1, and 0) bronze.
    static int StarValue(int stars) {
        if (stars == 3) return GOLD_STAR;
        if (stars == 2) return SLIVER_STAR;
        return BRONZE_STAR;
    }
};
