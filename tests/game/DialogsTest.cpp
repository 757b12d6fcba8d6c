// The plug-in's in-engine dialogs in their game templates, opened over the home screen and
// driven by taps.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "ShellFixture.h"
#include "engine/net/WebForm.h"
#include "engine/platform/SystemInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/scenes/GameScenes.h"
#include "plugin/ui/UIManager.h"
#include "plugin/ui/feedback/Feedback.h"
#include "plugin/ui/feedback/RateUs.h"
#include "plugin/ui/parentalgate/ParentalGate.h"
#include "plugin/ui/rateus/RateUsDialog.h"

using engine::GameObject;
using OrvoPlugin::UI::Parentalgate::ParentalGate;
using OrvoPlugin::UI::RateUs::RateUsDialog;
using RateUsStar = OrvoPlugin::UI::Feedback::RateUs;
using FeedbackForm = OrvoPlugin::UI::Feedback::Feedback;

namespace {

// Runs the dialogs inside a started game and judges them from outside: a test calls Start(), opens
// a dialog, advances it with Frame() and Tap(), then checks what the handler was told, what was
// logged and whether the dialog's object can still be found. Tests that loop over cases call
// Start() again for each one, while the event log carries over, so they count earlier entries
// first. The helpers below look objects up by path and turn a missing one into a value the test
// can compare.
class DialogsTest : public testsupport::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        CaptureOpenedUrls();
    }
    OrvoPlugin::UI::UIManager& UI() { return *OrvoPlugin::PluginManager::Instance()->ui(); }
    // Opens nothing itself: it looks up a dialog that is already showing and gives its component,
    // or null when the object or the component is missing. Callers check for null before using the
    // pointer.
    template <class T>
    T* Open(const std::string& object) {
        GameObject* go = GameObject::Find(object);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The "(missing)" fallback turns an absent object or Text into a readable mismatch instead of
    // a null dereference.
    std::string LabelText(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "(missing)";
    }
    // Gives one entry per matching event, in log order. An event without the key still adds an
    // empty string, so the size is the number of events as well as of answers.
    std::vector<std::string> Outcomes(const std::string& event, const std::string& key) {
        std::vector<std::string> out;
        for (auto& e : Events())
            if (e.name == event) out.push_back(e.params.value(key, ""));
        return out;
    }
};

TEST_F(DialogsTest, TheGatePassesOnlyTheWholeRightAnswerAndReportsOnce) {
    // A case is a run of taps and its outcome. With the answer "12", the digits 2 then 1 fail, so
    // order matters, and 1, 2, 3 fails because the comparison sees "123". Cancelling reports false
    // like a wrong answer, but is logged under its own word.
    struct Case {
        std::vector<std::string> taps;  // digits, or "cancel"
        std::vector<bool> reported;
        const char* logged;
    };
    const Case cases[] = {
        {{"1", "2"}, {true}, "Pass"},       {{"2", "1"}, {false}, "Fail"},
        {{"1", "2", "3"}, {false}, "Fail"},  // the third digit lands within the second
        {{"cancel"}, {false}, "Canceled"},  {{"1", "cancel"}, {false}, "Canceled"},
    };
    for (const Case& c : cases) {
        Start();
        // Entries from earlier cases stay in the log. The third case starts with two of them, and
        // dropping those two below leaves just its own.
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
            // The field has to show the digits straight after the tap, long before they are
            // compared.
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

// One plus one is two, so the single digit is already the whole right answer, and even then the
// handler must stay silent at 50 frames and have been called by frame 65.
TEST_F(DialogsTest, TheGateWaitsASecondBeforeComparing) {
    Start();
    int calls = 0;
    ParentalGate* gate = ParentalGate::Open(1, 1, [&](bool) { ++calls; });
    ASSERT_NE(gate, nullptr);
    // Calls the key handler directly instead of tapping, so the 50 frames are counted from the
    // press itself.
    gate->ButtonPressed("2");
    Frame(50);
    EXPECT_EQ(calls, 0);
    Frame(15);
    EXPECT_EQ(calls, 1);
}

// Four plus eight is 12, so comparisons start at the second digit and fall due after "12", "123"
// and "1234". When they do, the field already holds "1234", so the result is Fail even though "12"
// was right for a moment. The first comparison settles the gate and the other two must neither
// report nor log again.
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

// The language is set before Start(), and changing it is followed by another Start(), so the
// labels read are those of a game begun in that language.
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

// --- The simple rate-us dialog.

TEST_F(DialogsTest, TheRateUsPanelSpringsFromHalfSizePastFullSizeToExactlyOne) {
    // Both ends of the curve are compared without tolerance. The panel has to come to rest at
    // scale 1 itself, not at a value close to it.
    EXPECT_EQ(RateUsDialog::EaseOutElastic(0.5f, 1, 0), 0.5f);
    EXPECT_EQ(RateUsDialog::EaseOutElastic(0.5f, 1, 1), 1.f);
    Start();
    UI().ShowRateUsDialog([](bool) {});
    auto* dialog = Open<RateUsDialog>("RateUsDialog");
    ASSERT_NE(dialog, nullptr);
    // Index i holds the scale after frame i + 1, so scales[51] belongs to the 52nd frame.
    std::vector<float> scales;
    for (int i = 0; i < 60; ++i) {
        Frame();
        scales.push_back(dialog->rateUsDialog->localScale().x);
    }
    // The animation starts in the dialog's first frame and sets a scale every frame after.
    EXPECT_EQ(scales[0], 0.5f);
    // A peak above 1.15 proves the overshoot. A curve that only rose from 0.5 to 1 would pass the
    // checks on both ends and fail here.
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 1.15f);
    EXPECT_NE(scales[50], 1.f);
    EXPECT_EQ(scales[51], 1.f);  // the 52nd frame
    EXPECT_EQ(scales[59], 1.f);
}

TEST_F(DialogsTest, TheRateUsButtonsReportCloseAndLog) {
    struct Case {
        const char* button;
        bool withHandler;
        std::vector<bool> reported;
        const char* logged;
    };
    const Case cases[] = {
        {"RateNowButton", true, {true}, "Rate Now"},
        {"LaterButton", true, {false}, "Later"},
        {"LaterButton", false, {}, "Later"},  // no handler: nobody hears it
    };
    for (const Case& c : cases) {
        Start();
        // The log spans the cases, so only entries from this position on belong to this one.
        const size_t before = Outcomes("Rate_Us", "feedback").size();
        std::vector<bool> reported;
        // The lambda is wrapped in std::function because a lambda and nullptr have no common type
        // for the conditional operator. The null branch becomes an empty function, which the
        // dialog must not call.
        UI().ShowRateUsDialog(
            c.withHandler ? std::function<void(bool)>([&](bool r) { reported.push_back(r); }) : nullptr);
        Frame();
        EXPECT_EQ(LabelText("RateUsDialog/Panel/RateNowButton/Label"), "OK");
        EXPECT_EQ(LabelText("RateUsDialog/Panel/LaterButton/Label"), "Later");
        Tap("RateUsDialog/Panel/" + std::string(c.button));
        Frame();
        EXPECT_EQ(reported, c.reported) << c.button;
        EXPECT_EQ(GameObject::Find("RateUsDialog"), nullptr);
        auto logged = Outcomes("Rate_Us", "feedback");
        EXPECT_EQ(std::vector<std::string>(logged.begin() + static_cast<long>(before), logged.end()),
                  std::vector<std::string>{c.logged});
    }
}

// --- The star dialog.

TEST_F(DialogsTest, StarsFillUpToTheTappedOneAndSubmitOpensTheStoreFromFour) {
    // Taps are star indexes from 0, while given counts from 1: tapping Star2 gives 3. In the {4,
    // 1} case the rating goes to 5 and back down to 2, so the last tap decides. Three stars report
    // false and open nothing; four report true and open the store.
    struct Case {
        std::vector<int> stars;
        int given;
        std::vector<bool> reported;
        bool storeOpened;
    };
    const Case cases[] = {
        {{2}, 3, {false}, false},
        {{4, 1}, 2, {false}, false},
        {{3}, 4, {true}, true},
        {{4}, 5, {true}, true},
    };
    for (const Case& c : cases) {
        Start();
        // URL capture is set up once for the test, so the list is emptied to let the size check
        // below count this case's openings only.
        opened.clear();
        std::vector<bool> reported;
        UI().ShowRateUsWithFeedback([&](bool r) { reported.push_back(r); });
        Frame();
        auto* dialog = Open<RateUsStar>("RateUsStar");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(LabelText("RateUsStar/Panel/Title"), "Enjoying Kestrun?");
        // With no star chosen there is nothing to submit; the first tap on a star turns the button
        // on.
        EXPECT_FALSE(dialog->submit->interactable);
        for (int star : c.stars) Tap("RateUsStar/Panel/Stars/Star" + std::to_string(star));
        EXPECT_EQ(dialog->starsGiven, c.given);
        // Checks the whole row, so lowering a rating must also empty stars. With 2 given, indexes
        // 0 and 1 are rated and 2 to 4 are hollow.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dialog->stars[static_cast<size_t>(i)]->sprite,
                      i < c.given ? dialog->ratedStar : dialog->hollowStar);
        EXPECT_TRUE(dialog->submit->interactable);
        EXPECT_TRUE(dialog->feedback->interactable);
        EXPECT_EQ(dialog->submitText->color, dialog->enabledColor);
        Tap("RateUsStar/Panel/SubmitButton");
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(opened.size(), c.storeOpened ? 1u : 0u);
        if (c.storeOpened) {
            EXPECT_EQ(opened[0], OrvoPlugin::OrvoPluginConfig::APP_STORE_URL());
        }
        EXPECT_EQ(GameObject::Find("RateUsStar"), nullptr);
    }
}

TEST_F(DialogsTest, AStarBeyondTheRowChangesNothing) {
    Start();
    UI().ShowRateUsWithFeedback(nullptr);
    Frame();
    auto* dialog = Open<RateUsStar>("RateUsStar");
    ASSERT_NE(dialog, nullptr);
    // The row has indexes 0 to 4. These are the first one past its end, one far past it and a
    // negative one, and none may set a rating or enable the submit button.
    for (int index : {5, 9, -1}) dialog->Star(index);
    EXPECT_EQ(dialog->starsGiven, 0);
    EXPECT_FALSE(dialog->alreadyEnabled);
    EXPECT_FALSE(dialog->submit->interactable);
    dialog->Submit();  // no handler: closes without a word
    Frame();
    EXPECT_EQ(GameObject::Find("RateUsStar"), nullptr);
}

TEST_F(DialogsTest, TheStarDialogsOtherWaysOut) {
    // Leaving by the dimmed area gives the handler no answer at all, even with a star chosen. The
    // feedback button reports false and puts the form in the dialog's place.
    struct Case {
        const char* tap;
        std::vector<bool> reported;
        bool formOpens;
    };
    const Case cases[] = {
        {"RateUsStar", {}, false},  // the dimmed area behind it
        {"RateUsStar/Panel/FeedbackButton", {false}, true},
    };
    for (const Case& c : cases) {
        Start();
        // The form does not open while the device is offline, so the network state is forced
        // rather than taken from the machine running the test.
        engine::SystemInfo::ForceInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        std::vector<bool> reported;
        UI().ShowRateUsWithFeedback([&](bool r) { reported.push_back(r); });
        Frame();
        Tap("RateUsStar/Panel/Stars/Star0");
        if (std::string(c.tap) == "RateUsStar")
            TapAt({20, 20});  // a corner of the screen, outside the panel
        else
            Tap(c.tap);
        Frame();
        EXPECT_EQ(reported, c.reported) << c.tap;
        EXPECT_EQ(GameObject::Find("RateUsStar"), nullptr) << c.tap;
        EXPECT_EQ(GameObject::Find("Feedback") != nullptr, c.formOpens) << c.tap;
    }
}

// --- The feedback form, against a form handler on the loopback.

class FeedbackFormTest : public DialogsTest {
  protected:
    // The handler runs on the server's thread, so it records under the mutex. It stores the post
    // before choosing the status, which means a post answered with 500 is counted too. Binding
    // comes before the thread starts, so the port is known by the time StartOnline() builds the
    // URL from it.
    void SetUp() override {
        DialogsTest::SetUp();
        server.Post("/feedback/pp_feedback.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            posts.push_back(engine::WebForm::Decode(req.body));
            res.status = failing ? 500 : 200;
            res.set_content("ok", "text/plain");
        });
        server.set_keep_alive_max_count(1);  // each post its own connection: stop() does not wait
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // The order matters: stop() makes the listening call return, join() then waits for the thread,
    // and only after that may the members it uses go away. Joining first would wait forever, and
    // destroying a joinable std::thread ends the program.
    void TearDown() override {
        server.stop();
        thread.join();
        DialogsTest::TearDown();
    }
    // Points the form at the loopback server through a settings string holding the port the system
    // picked. The path must match the one registered in SetUp(), or the post never reaches the
    // handler.
    void StartOnline() {
        Start();
        OrvoPlugin::OrvoPluginConfig::ApplySettings(R"({"FEEDBACK_URL": "http://127.0.0.1:)" +
                                                        std::to_string(port) +
                                                        R"(/feedback/pp_feedback.php"})",
                                                    "test");
        engine::SystemInfo::ForceInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    // Returns null when the form did not open, which is what the offline check relies on.
    FeedbackForm* OpenForm() {
        UI().ShowFeedbackDialog();
        Frame();
        return Open<FeedbackForm>("Feedback");
    }
    // The tap selects the field first, so that the injected text has somewhere to go, and the
    // frame lets the input arrive.
    void Type(const std::string& text) {
        Tap("Feedback/Panel/FieldBox/Field");
        Input().InjectText(text);
        Frame();
    }
    // Frames until the form's post has finished (real time passes for the loopback server).
    void WaitForPost(FeedbackForm* form) {
        // Looks for the object before asking form->sending(), because a successful post closes the
        // form and the pointer must not be used after that. The limit of 300 rounds of 10 ms gives
        // the server about three seconds, so a stuck post ends in a failed check and not in a
        // hang.
        for (int i = 0; i < 300 && GameObject::Find("Feedback") && form->sending(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Frame();
    }
    size_t PostCount() {
        std::lock_guard lock(mutex);
        return posts.size();
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<engine::WebForm> posts;
    // Set by the test while the server's thread reads it, hence atomic.
    std::atomic<bool> failing{false};
};

TEST_F(FeedbackFormTest, TypedTextIsPostedOnceWithTheDeviceFactsAndTheFormCloses) {
    StartOnline();
    FeedbackForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    Type("abc");
    EXPECT_EQ(form->feedback->text(), "abc");
    Tap("Feedback/Panel/SendButton");
    Tap("Feedback/Panel/SendButton");  // the button is off while the post runs
    // Goes past the disabled button, so Send() itself has to refuse while a post is running.
    form->Send();
    WaitForPost(form);
    ASSERT_EQ(PostCount(), 1u);
    const std::string* message = posts[0].Find("message");
    ASSERT_NE(message, nullptr);
    // rfind with position 0 matches only at the very start, so this is a prefix check: the typed
    // text, then two empty lines, then the facts. The device's own values differ between machines,
    // so only the fixed labels around them are compared.
    EXPECT_EQ(message->rfind("abc\n\n\nApp Name - Kestrun\nDevice Model - ", 0), 0u) << *message;
    for (const char* part :
         {"\nDevice Type - Desktop\nOperating System - ", "\nSystem Memory Size - ", " MB\nProcessor Type - ",
          "\nGraphics Device Name - ", "\nGraphics Memory Size - "})
        EXPECT_NE(message->find(part), std::string::npos) << part;
    EXPECT_EQ(message->substr(message->size() - 3), " MB");
    ASSERT_NE(posts[0].Find("mail"), nullptr);
    EXPECT_EQ(*posts[0].Find("mail"), OrvoPlugin::OrvoPluginConfig::FEEDBACK_MAIL());
    EXPECT_EQ(GameObject::Find("Feedback"), nullptr);
}

TEST_F(FeedbackFormTest, AFailedPostKeepsTheTextSaysSoAndCanBeSentAgain) {
    StartOnline();
    // The server now answers 500, and the form has to stay open with its text and an enabled
    // button. The second send, after the flag is cleared, brings the count to 2 because the failed
    // post was recorded as well.
    failing = true;
    FeedbackForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    Type("hello");
    Tap("Feedback/Panel/SendButton");
    WaitForPost(form);
    ASSERT_NE(GameObject::Find("Feedback"), nullptr);
    EXPECT_EQ(form->feedback->text(), "hello");
    EXPECT_EQ(LabelText("Feedback/Panel/Status"), "Sending failed. Please try again.");
    EXPECT_TRUE(form->send->interactable);
    failing = false;
    Tap("Feedback/Panel/SendButton");
    WaitForPost(form);
    EXPECT_EQ(PostCount(), 2u);
    EXPECT_EQ(GameObject::Find("Feedback"), nullptr);
}

TEST_F(FeedbackFormTest, NothingIsSentWithoutTextAndNothingOpensOffline) {
    StartOnline();
    FeedbackForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    // The field is empty, so the tap must start no post and must leave the button usable.
    Tap("Feedback/Panel/SendButton");
    Frame(5);
    EXPECT_EQ(PostCount(), 0u);
    EXPECT_TRUE(form->send->interactable);
    // The form has to be gone before the offline check, since OpenForm() would otherwise find this
    // one and return it.
    Tap("Feedback/Panel/CloseButton");
    EXPECT_EQ(GameObject::Find("Feedback"), nullptr);

    engine::SystemInfo::ForceInternetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(OpenForm(), nullptr);
}

}  // namespace
