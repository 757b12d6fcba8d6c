// The text entry field: editing by characters in UTF-8, the length cap, paste, focus by taps,
// the input method's composition and the view that follows the caret.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InstallUI.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// Tests an InputField in two ways. The InputFieldEditing tests call its editing methods directly
// on a field with no canvas or input system around it, and compare text and caret afterwards. The
// InputFieldTest fixture installs input and UI, builds a canvas holding the field and an image,
// and queues events that take effect when Frame runs. Those tests must tap the field before
// typing, because injected text reaches it only while it has the focus.
TEST(InputFieldEditing, EditsWholeCharacters) {
    struct Case {
        const char* name;
        std::string start;
        std::function<void(InputField&)> edit;
        std::string text;
        size_t caret;
    };
    // The cases rely on SetText leaving the caret at the end: from there two steps back in "aéb"
    // pass b and the two-byte é and leave the caret at 1. A pasted "\r\n" becomes one space, not
    // two, so the last case ends at 3 + 1 + 3 + 1 + 5 = 13.
    const Case cases[] = {
        {"insert at the end", "ab", [](InputField& f) { f.Insert("c"); }, "abc", 3},
        {"insert in the middle", "ac",
         [](InputField& f) {
             f.MoveCaret(-1);
             f.Insert("b");
         },
         "abc", 2},
        {"backspace a two-byte letter", "aß", [](InputField& f) { f.Backspace(); }, "a", 1},
        {"backspace at the start", "ab",
         [](InputField& f) {
             f.MoveCaretToStart();
             f.Backspace();
         },
         "ab", 0},
        {"delete a Cyrillic letter", "жи",
         [](InputField& f) {
             f.MoveCaretToStart();
             f.DeleteForward();
         },
         "и", 0},
        {"delete at the end", "ab", [](InputField& f) { f.DeleteForward(); }, "ab", 2},
        {"caret steps over a character", "aéb", [](InputField& f) { f.MoveCaret(-2); }, "aéb", 1},
        {"caret stops at the ends", "ab",
         [](InputField& f) {
             f.MoveCaret(9);
             f.MoveCaret(-9);
             f.MoveCaret(-1);
         },
         "ab", 0},
        {"paste turns line breaks into spaces", "", [](InputField& f) { f.Paste("one\r\ntwo\nthree"); },
         "one two three", 13},
    };
    Engine engine;
    for (const Case& c : cases) {
        // A fresh field for each case keeps the text and caret of one case out of the next.
        auto* field = GameObject::Create("Field")->AddComponent<InputField>();
        field->SetText(c.start);
        c.edit(*field);
        EXPECT_EQ(field->text(), c.text) << c.name;
        EXPECT_EQ(field->caretPosition(), c.caret) << c.name;
    }
}

TEST(InputFieldEditing, TheLimitCountsCharactersAndCutsWhatDoesNotFit) {
    Engine engine;
    auto* field = GameObject::Create("Field")->AddComponent<InputField>();
    field->characterLimit = 4;
    std::vector<std::string> changes;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->Insert("ñññ");
    // The text already holds three characters in six bytes. A limit counted in bytes would leave
    // no room, but counted in characters one place of the four is free, so "a" goes in and "bc" is
    // dropped.
    field->Insert("abc");  // one more fits
    field->Insert("z");    // full: nothing happens
    EXPECT_EQ(field->text(), "ññña");
    // The listener gets the whole new text, not the inserted part. The refused "z" adds no entry,
    // so an insert that changes nothing must not notify.
    EXPECT_EQ(changes, (std::vector<std::string>{"ñññ", "ññña"}));
    // The limit holds for text set from code as well as for typed text: six characters are cut to
    // the first four.
    field->SetText("123456");
    EXPECT_EQ(field->text(), "1234");
}

class InputFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        // This has to come before GetSystem, which looks up the InputSystem that the install puts
        // into the engine.
        InstallInputAndUI(engine);
        input = engine.GetSystem<InputSystem>();
        RectTransform* canvasRt = RectTransform::Create("Canvas");
        canvasRt->gameObject()->AddComponent<Canvas>();
        field = Box("Field", {540, 960})->AddComponent<InputField>();
        Box("Elsewhere", {540, 300})->AddComponent<Image>();
    }
    GameObject* Box(const std::string& name, Vec2 centre) {
        // The parent is looked up by name, so the canvas must exist before the first box is made.
        RectTransform* rt = RectTransform::Create(name, GameObject::Find("Canvas")->transform());
        // With the pivot in the middle, the field spans y 900 to 1020 and the other box 240 to
        // 360, so a tap on one centre cannot hit the other.
        rt->SetSizeDelta({600, 120});
        rt->transform()->SetPosition({centre.x, centre.y, 0});
        return rt->gameObject();
    }
    void Frame() { engine.Frame(1.f / 60.f); }
    // Press and release get a frame each, so the UI sees them as two separate steps.
    void Tap(Vec2 p) {
        input->InjectPress(p);
        Frame();
        input->InjectRelease(p);
        Frame();
    }

    Engine engine;
    InputSystem* input = nullptr;
    InputField* field = nullptr;
};

TEST_F(InputFieldTest, TypingReachesOnlyTheFocusedField) {
    // Text that arrives while nothing has the focus is dropped, not kept for the field that is
    // focused later.
    input->InjectText("lost");
    Frame();
    EXPECT_EQ(field->text(), "");
    Tap({540, 960});
    EXPECT_TRUE(field->isFocused());
    input->InjectText("hé");
    // Text and edit keys of one frame are applied in the order they were injected: "hé", then the
    // backspace takes the é, then "y" gives "hy". Handling all text before the keys would give
    // "hé" instead.
    input->InjectEditKey(SDLK_BACKSPACE);
    input->InjectText("y");
    Frame();
    EXPECT_EQ(field->text(), "hy");
    Tap({540, 300});  // a press elsewhere takes the focus away
    EXPECT_FALSE(field->isFocused());
    input->InjectText("x");
    Frame();
    EXPECT_EQ(field->text(), "hy");
}

TEST_F(InputFieldTest, ACompositionShowsUntilTheInputMethodCommitsIt) {
    Tap({540, 960});
    int submits = 0;
    field->onSubmit.AddListener([&](const std::string&) { ++submits; });
    input->InjectText("a");
    // The input method sends its unfinished text, then the finished one.
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::snprintf(edit.edit.text, sizeof edit.edit.text, "%s", "ni");
    input->OnEvent(edit);
    Frame();
    EXPECT_EQ(field->composition(), "ni");
    // The unfinished text is kept apart from the field's own text until it is committed.
    EXPECT_EQ(field->text(), "a");
    SDL_Event commit{};
    commit.type = SDL_TEXTINPUT;
    std::snprintf(commit.text.text, sizeof commit.text.text, "%s", "你");
    input->OnEvent(commit);
    // Return is queued in the same frame as the commit and must come after it. The field then
    // holds "a你" and submits once.
    input->InjectEditKey(SDLK_RETURN);
    Frame();
    EXPECT_EQ(field->composition(), "");
    EXPECT_EQ(field->text(), "a你");
    EXPECT_EQ(submits, 1);
}

TEST_F(InputFieldTest, ADisabledFieldTakesNoFocus) {
    field->interactable = false;
    Tap({540, 960});
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
