// The packaged localization table against the game's texts: every language complete, the
// English column equal to the texts the screens are written in, every glyph in the font.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <set>
#include <sstream>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/ui/TextCache.h"
#include "game/GameTexts.h"
#include "plugin/localization/LocalizationData.h"

using OrvoPlugin::Localization::CSV::LocalizationData;

namespace {

// The languages leave out the identifier column, so row[i] belongs to languages[i - 1] and row[1]
// is the English text.
struct Table {
    std::vector<std::string> languages;
    std::vector<std::vector<std::string>> rows;  // identifier, then one text per language
};

// Returns an empty table when the resource cannot be loaded; the language check in the first test
// then fails.
Table ReadTable() {
    Table t;
    auto text = engine::Resources::LoadText("localization");
    if (!text) return t;
    std::istringstream in(*text);
    std::string line;
    std::getline(in, line);
    auto head = LocalizationData::SplitCells(line);
    // Skips the heading of the identifier column.
    t.languages.assign(head.begin() + 1, head.end());
    std::getline(in, line);  // kinds
    while (std::getline(in, line))
        if (!line.empty()) t.rows.push_back(LocalizationData::SplitCells(line));
    return t;
}

TEST(GameTexts, TheTableHoldsEveryGameTextInEightFullLanguages) {
    Table t = ReadTable();
    ASSERT_EQ(t.languages, (std::vector<std::string>{"English", "French", "German", "Spanish", "Italian",
                                                     "Portuguese", "Russian", "Turkish"}));
    std::map<std::string, std::string> english;
    for (const auto& row : t.rows) {
        // Stops the test on a row of the wrong width, because the indexing below relies on it:
        // eight languages need nine cells.
        ASSERT_EQ(row.size(), t.languages.size() + 1) << row[0];
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_FALSE(row[i].empty()) << row[0] << " " << t.languages[i - 1];
        english[row[0]] = row[1];
    }
    for (const game::GameText& g : game::GameTexts::All()) {
        // Checked before the lookup below, since operator[] would insert an empty text for an
        // unknown identifier.
        ASSERT_TRUE(english.count(g.id)) << g.id;
        std::string expected = g.english;
        // A table row is a single line, so a line break is stored there as a backslash and an n.
        // The loop ends because the replacement contains no real line break.
        for (size_t at; (at = expected.find('\n')) != std::string::npos;) expected.replace(at, 1, "\\n");
        EXPECT_EQ(english[g.id], expected) << g.id;
    }
}

TEST(GameTexts, PatternsKeepTheirPlaceholdersInEveryLanguage) {
    // English is the reference. Only the presence of a placeholder is compared, so a translation
    // may move it within the sentence.
    for (const auto& row : ReadTable().rows) {
        const bool one = row[1].find("{0}") != std::string::npos,
                   two = row[1].find("{1}") != std::string::npos;
        for (size_t i = 2; i < row.size(); ++i) {
            EXPECT_EQ(row[i].find("{0}") != std::string::npos, one) << row[0] << " column " << i;
            EXPECT_EQ(row[i].find("{1}") != std::string::npos, two) << row[0] << " column " << i;
        }
    }
}

TEST(GameTexts, DejaVuHasAGlyphForEveryCharacterOfTheTable) {
    auto text = engine::Resources::LoadText("localization");
    ASSERT_TRUE(text);
    std::set<Uint32> chars;
    // Decodes UTF-8 by hand. The lead byte gives the length n and its low bits, and each following
    // byte adds six more. For example, 0xD0 0x96 has n = 2: 0xD0 & 0x1F is 0x10, shifted left by
    // six and joined with 0x16 gives U+0416.
    for (size_t i = 0; i < text->size();) {
        unsigned char c = static_cast<unsigned char>((*text)[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        Uint32 cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>((*text)[i + k]) & 0x3F);
        // Line ends and other control characters are never drawn, so they need no glyph.
        if (cp >= 0x20) chars.insert(cp);
        i += n;
    }
    ASSERT_EQ(TTF_Init(), 0);
    // Both styles are checked because each has its own font path and may lack different glyphs.
    for (engine::FontStyle style : {engine::FontStyle::Normal, engine::FontStyle::Bold}) {
        std::string path = engine::TextCache::FontPath(style);
        ASSERT_FALSE(path.empty());
        TTF_Font* font = TTF_OpenFont(path.c_str(), 20);
        ASSERT_NE(font, nullptr);
        for (Uint32 cp : chars)
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << path << " U+" << std::hex << cp;
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST(GameTexts, LocalizeLeavesTextsOutsideTheTableAlone) {
    engine::Engine app;  // a fresh start: the table is read again, here in English
    engine::Application::SetSystemLanguage("English");
    EXPECT_EQ(game::GameTexts::Localize("1500"), "1500");
    EXPECT_EQ(game::GameTexts::Localize("PLAY"), "PLAY");  // English without a language set
    EXPECT_EQ(game::GameTexts::Format("play_level", {"7"}), "LEVEL 7");
    // The stored two-character escape must not reach the screen as visible characters.
    EXPECT_EQ(game::GameTexts::Get("privacy_body").find("\\n"), std::string::npos);
    engine::Application::ResetRunState();
}

}  // namespace
