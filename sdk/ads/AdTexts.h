#pragma once
// The ad views' own texts ("PLAY FREE", "Reward in 5", the campaigns' lines) pass through a
// translator that the app may install; without one they stay in English. A pattern marks its
// value with "{0}".
#include <functional>
#include <string>

namespace sdk::ads {

class AdTexts {
  public:
    using Translator = std::function<std::string(const std::string& english)>;
    static void SetTranslator(Translator translator);
    /// The text in the player's language (the English text without a translator).
    static std::string Translate(const std::string& english);
    /// Translate(pattern) with "{0}" replaced by value.
    static std::string Format(const std::string& pattern, const std::string& value);
};

}  // namespace sdk::ads
