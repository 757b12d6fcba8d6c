// The plug-in's in-engine dialogs in their game templates, opened over the home screen and
// driven by taps.
#include "ShellFixture.h"
#include "engine/ui/Text.h"
#include "game/scenes/GameScenes.h"
#include "plugin/ui/parentalgate/ParentalGate.h"

using engine::GameObject;
using OrvoPlugin::UI::Parentalgate::ParentalGate;

namespace {

class DialogsTest : public testsupport::ShellFixture {
  protected:
    std::string LabelText(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "(missing)";
    }
    std::vector<std::string> Outcomes(const std::string& event, const std::string& key) {
        std::vector<std::string> out;
        for (auto& e : Events())
            if (e.name == event) out.push_back(e.params.value(key, ""));
        return out;
    }
};

TEST_F(DialogsTest, TheGatePassesOnlyTheWholeRightAnswerAndReportsOnce) {
    struct Case {
        std::vector<std::string> taps;  // digits, or "cancel"
        std::vector<bool> reported;
        const char* logged;
    };
    const Case cases[] = {
        {{"1", "2"}, {true}, "Pass"},
        {{"2", "1"}, {false}, "Fail"},
        {{"1", "2", "3"}, {false}, "Fail"},  // the third digit lands within the second
        {{"cancel"}, {false}, "Canceled"},
        {{"1", "cancel"}, {false}, "Canceled"},
    };
    for (const Case& c : cases) {
        Start();
        const size_t logsBefore = Outcomes("Parental_Gate", "Feedback").size();  // one data folder for all
        std::vector<bool> reported;
        // Five plus seven: the answer "12".
        ParentalGate* gate = ParentalGate::Open(5, 7, [&](bool pass) { reported.push_back(pass); });
        ASSERT_NE(gate, nullptr);
        Frame();
        EXPECT_EQ(LabelText("ParentalGate/Panel/Question"), "What is five plus seven?");
        std::string shown;
        for (const std::string& tap : c.taps) {
            if (tap == "cancel") {
                Tap("ParentalGate/Panel/CancelButton");
                continue;
            }
            Tap("ParentalGate/Panel/Keys/" + tap);
            shown += tap;
            EXPECT_EQ(LabelText("ParentalGate/Panel/AnswerField/Answer"), shown);  // at once
        }
        Frame(70);  // past the one-second wait
        EXPECT_EQ(reported, c.reported) << c.logged;
        EXPECT_EQ(GameObject::Find("ParentalGate"), nullptr) << c.logged;
        std::vector<std::string> logged = Outcomes("Parental_Gate", "Feedback");
        logged.erase(logged.begin(), logged.begin() + static_cast<long>(logsBefore));
        EXPECT_EQ(logged, std::vector<std::string>{c.logged});
    }
}

TEST_F(DialogsTest, TheGateWaitsASecondBeforeComparing) {
    Start();
    int calls = 0;
    ParentalGate* gate = ParentalGate::Open(1, 1, [&](bool) { ++calls; });
    ASSERT_NE(gate, nullptr);
    gate->ButtonPressed("2");
    Frame(50);
    EXPECT_EQ(calls, 0);
    Frame(15);
    EXPECT_EQ(calls, 1);
}

TEST_F(DialogsTest, DigitsTypedInOneFrameAfterTheAnswerCompareOnce) {
    Start();
    int calls = 0;
    ParentalGate* gate = ParentalGate::Open(4, 8, [&](bool) { ++calls; });
    ASSERT_NE(gate, nullptr);
    for (const char* d : {"1", "2", "3", "4"}) gate->ButtonPressed(d);  // three comparisons due together
    Frame(70);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Outcomes("Parental_Gate", "Feedback"), std::vector<std::string>{"Fail"});
}

TEST_F(DialogsTest, AGateWithoutAHandlerStillClosesAndLogs) {
    Start();
    ASSERT_NE(ParentalGate::Open(1, 2, nullptr), nullptr);
    Frame();
    Tap("ParentalGate/Panel/Keys/3");
    Frame(70);
    EXPECT_EQ(GameObject::Find("ParentalGate"), nullptr);
    EXPECT_EQ(Outcomes("Parental_Gate", "Feedback"), std::vector<std::string>{"Pass"});
}

TEST_F(DialogsTest, TheGameAndItsDialogsSpeakTheDeviceLanguage) {
    language = "German";
    Start();
    EXPECT_EQ(LabelText("Home Canvas/PlayButton/Label"), "SPIELEN");
    EXPECT_EQ(ParentalGate::SumQuestion(3, 8), "Was ist drei plus acht?");
    language = "Klingon";  // not in the table: the first language
    Start();
    EXPECT_EQ(LabelText("Home Canvas/PlayButton/Label"), "PLAY");
}

TEST_F(DialogsTest, OpenDialogRefusesUnknownNames) {
    Start();
    EXPECT_FALSE(game::OpenDialog("settings"));
    EXPECT_TRUE(game::OpenDialog("parental-gate"));
    Frame();
    EXPECT_NE(GameObject::Find("ParentalGate"), nullptr);
}

}  // namespace
