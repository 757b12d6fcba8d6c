/*
 * Turns a level record into compact JSON text and back. The two directions share three member
 * names, so a key renamed in one must be renamed in the other.
 */
#include "game/Level.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/JsonLimits.h"

std::string Level::ToJson() const {
    nlohmann::ordered_json j;
    j["levelNo"] = levelNo;
    j["stars"] = stars;
    j["TotalCoins"] = TotalCoins;
    return j.dump();
}

std::optional<Level> Level::FromJson(const std::string& text) {
    nlohmann::json j;
    std::string why;
    if (!engine::ParseJsonBounded(text, j, why, 8) || !j.is_object()) return std::nullopt;
    auto member = [&j](const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return 0;
        auto v = it->get<long long>();
        // The range is checked on the wider type before narrowing: 3000000000 reads as 0.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
        return static_cast<int>(v);
    };
    Level l;
    l.levelNo = member("levelNo");
    l.stars = member("stars");
    l.TotalCoins = member("TotalCoins");
    return l;
}
