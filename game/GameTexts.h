#pragma once
// Every text of the game's screens, by its identifier in the localization table, with today's
// English as the default. The screens are written in English; the shell's widget builders look
// each text up here by its English form and show it in the player's language, and code that
// composes a text at run time asks for it by identifier (Get, Format). Texts come from the hub's
// localization; while the first scene, which carries the hub, is still being built, from the
// same packaged table read directly.
//
// A table cell cannot hold a line feed: "\n" (backslash, n) in a translation stands for one.
// A pattern marks its values with "{0}", "{1}", ...
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct GameText {
    const char* id;
    const char* english;
};

class GameTexts {
  public:
    /// Every game text, in table order.
    static const std::vector<GameText>& All();
    /// The identifier of a text given in English, or nothing for a text the table does not hold
    /// (numbers, names).
    static std::optional<std::string> IdOf(const std::string& english);
    /// The text of an identifier in the device's language (English when the table has no value).
    static std::string Get(const std::string& id);
    /// A text given in English, in the device's language; unknown texts come back unchanged.
    static std::string Localize(const std::string& english);
    /// Get(id) with "{0}", "{1}", ... replaced by the values.
    static std::string Format(const std::string& id, std::initializer_list<std::string> values);
};

}  // namespace game
