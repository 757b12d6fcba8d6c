/*
 * Turns an identifier or an English string into the text to display. Localize maps English to an
 * identifier and hands it to Get, and Format fills the values into what Get returns, so both share
 * one lookup path. Get takes the English default from the table in All and passes it along to
 * whichever localization is available at that moment. The lookup map and the early localization
 * are built on first use.
 */
#include "game/GameTexts.h"

#include <map>
#include <memory>

#include "engine/Resources.h"
#include "engine/StaticResets.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"
#include "plugin/localization/LocalizationManager.h"
#include "plugin/ui/DialogTexts.h"

namespace game {

// Built on the first call and then shared by reference. A screen's English must match its row here
// character for character, or IdOf misses it and the text stays untranslated. When changing a
// wording, change it in both places.
const std::vector<GameText>& GameTexts::All() {
    static const std::vector<GameText> texts = {
        // Home screen and its pop-ups.
        {"home_tagline", "neon trick shots"},
        {"home_play", "PLAY"},
        {"home_store", "STORE"},
        {"home_privacy_ads", "Privacy & ads"},
        {"privacy_title", "PRIVACY"},
        {"privacy_body",
         "Kestrun is free because it shows ads. We also count anonymous play statistics to make the game "
         "better.\n\nPlease read our privacy policy and agree to play."},
        {"privacy_link", "Read the privacy policy"},
        {"privacy_agree", "I AGREE"},
        {"a11y_title", "ACCESSIBILITY"},
        {"a11y_palette", "Colour-safe colours"},
        {"a11y_motion", "Reduced motion"},
        {"a11y_text", "Larger text"},
        {"ads_title", "ADS"},
        {"ads_body",
         "Personalised ads use your device's advertising ID to show ads that suit you. Switch them off to see "
         "general ads instead."},
        {"ads_toggle", "Personalised ads"},
        {"ads_done", "DONE"},
        {"quit_title", "LEAVE?"},
        {"quit_body", "Quit Kestrun for now?"},
        {"quit_stay", "STAY"},
        {"quit_quit", "QUIT"},
        // Level selection.
        {"levels_title", "LEVELS"},
        {"levels_swipe", "swipe for more levels"},
        // Play overlay and the level-complete panel.
        {"play_level", "LEVEL {0}"},
        {"play_moves", "Moves: {0}"},
        {"play_power", "POWER"},
        {"complete_title", "COMPLETE!"},
        {"complete_double", "Double your coins"},
        // Store and its pop-ups.
        {"store_strikers", "STRIKERS"},
        {"store_trails", "TRAILS"},
        {"store_get", "GET"},
        {"store_free", "Free"},
        {"store_owned", "Owned"},
        {"store_buy_title", "BUY?"},
        {"store_buy", "BUY"},
        {"store_cancel", "CANCEL"},
        {"store_no_coins", "NOT ENOUGH COINS"},
        {"store_no_coins_body", "Finish levels to earn coins: three stars are worth 100."},
        {"store_ok", "OK"},
        // The ad stand-in.
        {"ad_play", "PLAY"},
        {"ad_play_free", "PLAY FREE"},
        {"ad_sponsored", "Sponsored \xC2\xB7 {0}"},
        {"ad_reward_in", "Reward in {0}"},
        {"ad_close_in", "Close in {0}"},
        {"ad_line_kestrun", "Sixty glowing boards. One perfect shot."},
        {"ad_line_orbit", "Slingshot through neon gravity wells."},
        {"ad_line_lumen", "Stack light, not bricks. Free to play."},
        {"ad_line_pulse", "Grow a garden that dances to your beat."},
        // The plug-in's dialogs in the game's look.
        {"rate_title", "ENJOYING KESTRUN?"},
        {"rate_body", "If you like the game, please take a moment to rate it."},
        {"feedback_title", "FEEDBACK"},
        {"feedback_hint", "Tell us what you think..."},
        {"feedback_send", "SEND"},
        {"gate_title", "FOR GROWN-UPS"},
        {"gate_message", "Ask a grown-up to answer."},
    };
    return texts;
}

// The match is exact, including case and spaces. "PLAY" gives "home_play", since emplace ignores
// the later "ad_play" row with the same English.
std::optional<std::string> GameTexts::IdOf(const std::string& english) {
    static const std::map<std::string, std::string> byEnglish = [] {
        std::map<std::string, std::string> m;
        // The first identifier of an English text wins (the ad's "PLAY" and the home "PLAY"
        // read the same in every language of the table).
        for (const GameText& t : All()) m.emplace(t.english, t.id);
        return m;
    }();
    auto it = byEnglish.find(english);
    if (it == byEnglish.end()) return std::nullopt;
    return it->second;
}

namespace {
// The first scene is built before the hub it carries wakes and makes its localization; its
// texts come from the same packaged table, read once for that.
std::unique_ptr<OrvoPlugin::Localization::CSV::LocalizationManager> g_early;
// Dropping the early table at a reset makes the next run load it again, from the file its own
// settings name.
KESTRUN_STATIC_RESET(GameTexts, [] { g_early.reset(); });

// The hub is asked on each call, so texts switch to its localization as soon as it has one. The
// result stays owned by the hub or by g_early; use it at once and do not store or delete it.
const OrvoPlugin::Localization::CSV::LocalizationManager* Localization() {
    OrvoPlugin::PluginManager* hub = OrvoPlugin::PluginManager::Instance();
    if (hub && hub->localization()) return hub->localization();
    // Reached only while the hub cannot serve, so a run whose hub is ready from the start never
    // loads this copy.
    if (!g_early)
        g_early = std::make_unique<OrvoPlugin::Localization::CSV::LocalizationManager>(
            engine::Resources::LoadText(OrvoPlugin::OrvoPluginConfig::LOCALIZATION_FILE()));
    return g_early.get();
}
}  // namespace

std::string GameTexts::Get(const std::string& id) {
    std::string english;
    // An identifier without a row leaves the default empty; it is still looked up in the
    // localization.
    for (const GameText& t : All())
        if (id == t.id) english = t.english;
    auto* localization = Localization();
    std::string text = localization ? localization->GetText(id, english) : english;
    // Searches for the two characters backslash and n, not for a real line feed. In a
    // four-character cell made of a, backslash, n, b the match is at 1, the text shrinks to three
    // characters, and the search goes on from 2, just past the new line feed.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

// A pattern passed here keeps its markers: "Moves: {0}" is translated but not filled in. Use
// Format for those.
std::string GameTexts::Localize(const std::string& english) {
    auto id = IdOf(english);
    return id ? Get(*id) : english;
}

// The values go in after translation, so a language may put "{0}" wherever its grammar needs it.
// With the English default, "play_level" and the value "7" give "LEVEL 7".
std::string GameTexts::Format(const std::string& id, std::initializer_list<std::string> values) {
    return OrvoPlugin::UI::DialogTexts::Format(Get(id), values);
}

}  // namespace game
