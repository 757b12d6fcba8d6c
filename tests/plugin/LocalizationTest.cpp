// The localization table and its lookups: languages, fallbacks, value kinds and broken tables.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/render/SpriteLibrary.h"
#include "plugin/localization/LocalizationManager.h"
#include "plugin/PluginManager.h"
#include "plugin/ui/DialogTexts.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "HubFixture.h"

using OrvoPlugin::Localization::CSV::LocalizationData;
using OrvoPlugin::Localization::CSV::LocalizationManager;

namespace {

// English first, French second; French leaves "later" empty.
const std::string kTwoLanguages =
    "Languages;English;;French;\n"
    "2;Text;Note\n"
    "ok;Ok;n1;D'accord;n2\n"
    "later;Later;n3;;n4\n"
    "   ;Skipped;x;Sauté;y\n"
    "  title  ;Title;;Titre;\n";

// Builds managers from tables written as strings. The first line names the languages, the second
// gives the number of kinds and their names, and each further row holds an identifier followed by
// one block of cells per language.
class LocalizationTest : public ::testing::Test {
  protected:
    // The system language is global state, so without this reset the next test would inherit it.
    void TearDown() override { engine::Application::ResetRunState(); }
    LocalizationManager In(const std::string& language, const std::optional<std::string>& table) {
        // Set before the manager is built, because the language decides which block of the table
        // it reads.
        engine::Application::SetSystemLanguage(language);
        return LocalizationManager(table);
    }
    testsupport::LogCapture log;
};

TEST_F(LocalizationTest, LooksUpTheDeviceLanguageThenEnglishThenTheDefault) {
    struct Case {
        const char* language;
        const char* id;
        const char* expected;
    };
    // Two kinds make each block two cells wide: in "ok;Ok;n1;D'accord;n2" block 0 is Ok, n1 and
    // block 1 is D'accord, n2. For "later" the French text is empty, so the lookup goes on to
    // block 0 and finds Later before it would use the default.
    const Case cases[] = {
        {"French", "ok", "D'accord"},      // block 1
        {"french", "ok", "D'accord"},      // names compare without case
        {"French", "later", "Later"},      // empty French cell: the English value
        {"French", "title", "Titre"},      // identifiers are trimmed
        {"French", "missing", "default"},  // in no slice: the default
        {"English", "ok", "Ok"},
        {"German", "ok", "Ok"},  // not in the table: the first block
        {"German", "later", "Later"},
        {"French", "   ", "default"},  // a blank identifier is skipped, not stored
    };
    for (const Case& c : cases) {
        LocalizationManager m = In(c.language, kTwoLanguages);
        ASSERT_TRUE(m.isReady) << c.language;
        EXPECT_EQ(m.GetText(c.id, "default"), c.expected) << c.language << " " << c.id;
    }
}

TEST_F(LocalizationTest, EnglishSharesOneSliceAndOtherKindsAreTextOnlyThroughGet) {
    LocalizationManager english = In("English", kTwoLanguages);
    // In English the device language and the fallback language are the same, so both members refer
    // to one slice. French needs two.
    EXPECT_EQ(english.localizationData_2, english.defLocalizationData);
    LocalizationManager french = In("French", kTwoLanguages);
    EXPECT_NE(french.localizationData_2, french.defLocalizationData);
    // The third argument names the kind. The Note of "ok" in the French block is n2, while an
    // unknown kind gives the default and does not throw.
    EXPECT_EQ(french.Get<std::string>("ok", "", "Note"), "n2");
    EXPECT_EQ(french.Get<std::string>("ok", "none", "NoSuchKind"), "none");
}

TEST_F(LocalizationTest, WithoutATableEveryLookupGivesItsDefaultSilently) {
    // Having no table is a normal state: the manager is not ready and lookups give their defaults,
    // but nothing is logged. A broken table, by contrast, logs an error.
    LocalizationManager m = In("French", std::nullopt);
    EXPECT_FALSE(m.isReady);
    EXPECT_EQ(m.GetText("ok", "Ok"), "Ok");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LocalizationTest, ATextOnlyTableAnswersFontAndSpriteWithTheirDefaults) {
    auto font = std::make_shared<engine::Font>();
    auto sprite = std::make_shared<engine::Sprite>();
    LocalizationManager m = In("English", "L;English\n1;Text\nok;Ok\n");
    ASSERT_TRUE(m.isReady);
    EXPECT_EQ(m.GetFont("ok", font), font);
    EXPECT_EQ(m.GetSprite("ok", sprite), sprite);
    // The Text cell exists, but its value has another type than the one asked for, so the caller
    // gets its own sprite back.
    EXPECT_EQ(m.Get<engine::SpritePtr>("ok", sprite, "Text"), sprite);  // a text is not a sprite
}

TEST_F(LocalizationTest, SpriteCellsLoadAndAnUnloadableOneFallsBackToEnglish) {
    // The table below relies on this sprite being loadable. Without it the lookups would fail for
    // a reason that has nothing to do with the fallback.
    ASSERT_TRUE(engine::SpriteLibrary::Find("StarFilled")) << "generated art missing";
    const std::string table =
        "L;English;;French;\n"
        "2;Text;Sprite\n"
        "star;Star;StarFilled;Etoile;NoSuchSprite\n"
        "lock;Lock;NoSuchSprite;Verrou;\n";
    LocalizationManager m = In("French", table);
    ASSERT_TRUE(m.isReady);
    auto fallback = std::make_shared<engine::Sprite>();
    // The French cell of "star" names a sprite that cannot be loaded, so the English StarFilled is
    // used. For "lock" the French cell is empty and the English one cannot be loaded either, which
    // leaves the sprite passed in.
    EXPECT_EQ(m.GetSprite("star", fallback), engine::SpriteLibrary::Find("StarFilled"));
    EXPECT_EQ(m.GetSprite("lock", fallback), fallback);  // English holds nothing: the default
}

TEST_F(LocalizationTest, CarriageReturnsStayInTheLastCellOfALine) {
    // Lines end at the line feed, so the carriage return before it becomes part of the last cell.
    // The last kind is stored as "Note\r" and its value as "last\r", while Text, which is not last
    // on its line, is found as usual.
    LocalizationManager m = In("English", "L;English\r\n2;Text;Note\r\nok;Ok;last\r\n");
    ASSERT_TRUE(m.isReady);
    EXPECT_EQ(m.GetText("ok", ""), "Ok");
    EXPECT_EQ(m.Get<std::string>("ok", "none", "Note"), "none");  // the kind is "Note\r"
    EXPECT_EQ(m.Get<std::string>("ok", "", "Note\r"), "last\r");
}

TEST_F(LocalizationTest, ABrokenTableIsLoggedAndLeavesTheManagerNotReady) {
    struct Case {
        const char* name;
        const char* table;
        const char* why;
    };
    // "why" is a piece of the expected log line. In the short row, two languages with two kinds
    // need four cells after the identifier, but "ok;Ok;n;Fr" has three. In the duplicate case " ok
    // " is trimmed and so collides with "ok".
    const Case cases[] = {
        {"count not an integer", "L;English\nx;Text\nok;Ok\n", "number of cells"},
        {"count with trailing text", "L;English\n1a;Text\nok;Ok\n", "number of cells"},
        {"fewer kinds than announced", "L;English\n2;Text\nok;Ok;Ok\n", "announces 2 kinds"},
        {"short row", "L;English;;French;\n2;Text;Note\nok;Ok;n;Fr\n", "cells"},
        {"duplicate identifier", "L;English\n1;Text\nok;Ok\n ok ;Again\n", "appears twice"},
        {"duplicate kind", "L;English\n2;Text;Text\nok;Ok;Ok\n", "named twice"},
        {"no kind line", "L;English", "kind line"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the lines of earlier cases out of the count of one.
        testsupport::LogCapture caseLog;
        // The short row needs French to fail: its missing cell is in block 1, which English would
        // not read.
        LocalizationManager m = In("French", std::string(c.table));
        EXPECT_FALSE(m.isReady) << c.name;
        EXPECT_EQ(m.GetText("ok", "Default"), "Default") << c.name;
        ASSERT_EQ(caseLog.lines.size(), 1u) << c.name;
        EXPECT_EQ(caseLog.levels[0], engine::LogLevel::Error) << c.name;
        EXPECT_NE(caseLog.lines[0].find(c.why), std::string::npos) << c.name << ": " << caseLog.lines[0];
    }
}

TEST_F(LocalizationTest, AShortRowOnlyBreaksTheLanguageThatReadsPastIt) {
    // English reads block 0, which the row holds; French reads block 1, which it does not.
    const std::string table = "L;English;French\n1;Text\nok;Ok\n";
    // With one kind a block is a single cell, and "ok;Ok" ends after block 0. The length check
    // therefore depends on the device language, so a table can work in one language and be refused
    // in another.
    EXPECT_TRUE(In("English", table).isReady);
    EXPECT_FALSE(In("French", table).isReady);
}

TEST(LocalizationIndexOf, CountsOnlyNonEmptyCells) {
    // Empty cells are skipped in the count: French is at position 4 but gives 2, and TURKISH at
    // position 7 gives 3. The leading "Languages" counts as 0, so the first language is 1. An
    // empty name gives -1 although the line has empty cells.
    const std::vector<std::string> line = {"Languages", "English", "", "", "French", "", "", "TURKISH"};
    EXPECT_EQ(LocalizationData::IndexOf(line, "English"), 1);
    EXPECT_EQ(LocalizationData::IndexOf(line, "FRENCH"), 2);
    EXPECT_EQ(LocalizationData::IndexOf(line, "turkish"), 3);
    EXPECT_EQ(LocalizationData::IndexOf(line, "German"), -1);
    EXPECT_EQ(LocalizationData::IndexOf(line, ""), -1);
}

TEST(SystemLanguage, ComesFromTheLocaleUnlessOverridden) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // LC_ALL goes before LC_MESSAGES, which goes before LANG. The C locale and a missing locale
    // both mean English, while a language code that is not recognised gives Unknown.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "German"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "French"},
        {"pt_BR.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "Portuguese"},
        {nullptr, nullptr, "C.UTF-8", "English"},
        {nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, "xx_YY", "Unknown"},
    };
    for (const Case& c : cases) {
        // Controls all three variables for the length of one iteration, so the locale of the
        // machine running the tests has no influence.
        testsupport::ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages),
            lang("LANG", c.lang);
        EXPECT_EQ(engine::Application::systemLanguage(), c.expected) << (c.lang ? c.lang : "(none)");
        engine::Application::SetSystemLanguage("Turkish");
        EXPECT_EQ(engine::Application::systemLanguage(), "Turkish");
        // The override beats the locale until it is reset, so without this line the next case
        // would still read Turkish.
        engine::Application::ResetRunState();
    }
}

// Starts the whole hub, so these tests read the packaged table and not one written as a string.
class LocalizationHubTest : public testsupport::HubFixture {};

TEST_F(LocalizationHubTest, TheHubReadsThePackagedTableFirst) {
    // Set before StartHub, since the hub reads its table when it starts. The expected text differs
    // from the default passed in, so it can only come from the table.
    engine::Application::SetSystemLanguage("German");
    OrvoPlugin::PluginManager* hub = StartHub();
    ASSERT_NE(hub->localization(), nullptr);
    EXPECT_TRUE(hub->localization()->isReady);
    EXPECT_EQ(hub->localization()->GetText("later", "Later"), "Später");
    EXPECT_EQ(hub->localization()->GetText("no such id", "x"), "x");
}

TEST_F(LocalizationHubTest, ThePackagedTableHoldsTheDialogTextsWithTheirDefaultsInEnglish) {
    using OrvoPlugin::UI::DialogText;
    using OrvoPlugin::UI::DialogTexts;
    engine::Application::SetSystemLanguage("English");
    auto* localization = StartHub()->localization();
    std::vector<DialogText> texts = {DialogTexts::kGateQuestion, DialogTexts::kFeedbackSending,
                                     DialogTexts::kFeedbackFailed};
    texts.insert(texts.end(), std::begin(DialogTexts::kNumberWords), std::end(DialogTexts::kNumberWords));
    // Keeps the table and the defaults in the code in step: changing an English text in one place
    // means changing it in the other. The default "(missing)" exposes an absent identifier, which
    // passing the real default would hide.
    for (const DialogText& t : texts) EXPECT_EQ(localization->GetText(t.id, "(missing)"), t.defValue) << t.id;
    // The dialog manager's own identifiers.
    for (const char* id : {"ok", "later", "feedback", "enjoy", "tap_text"})
        EXPECT_NE(localization->GetText(id, "(missing)"), "(missing)") << id;
}

}  // namespace
