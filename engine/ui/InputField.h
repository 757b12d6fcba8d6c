#pragma once
// A one-line text entry field: it draws its frame-less text, a blinking caret and the input
// method's unfinished composition, and edits its text while it has the focus.
//
// Focus: a pointer press on the field gives it the focus (one field at a time); a press anywhere
// else takes it away. While focused the platform's text input is on (SDL_StartTextInput), which
// brings up the on-screen keyboard on platforms that have one, placed under the field.
// Editing: typed text is inserted at the caret, backspace and delete remove one character,
// left, right, home and end move the caret, Ctrl+V (Cmd+V) pastes the clipboard with line breaks
// turned into spaces, return raises onSubmit. characterLimit caps the text in characters
// (code points); what does not fit is left out. The text is UTF-8 and the caret never splits a
// character. When the text is wider than the field, the view scrolls to keep the caret visible.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/FontStyle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class InputField : public Graphic, public IPointerDownHandler {
  public:
    int fontSize = 48;  // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    /// Shown in placeholderColor while the text is empty.
    std::string placeholder;
    Color placeholderColor{1, 1, 1, 0.45f};
    Color caretColor{1, 1, 1, 1};
    /// Space between the field's edges and its text, in canvas units.
    float padding = 24;
    /// Most characters the text may hold; 0 for no limit.
    int characterLimit = 0;
    /// False: the field ignores the pointer and the keyboard.
    bool interactable = true;

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    /// Replaces the text (cut to characterLimit); the caret goes to its end.
    void SetText(const std::string& value);
    /// Byte offset of the caret in text(), always at a character boundary.
    size_t caretPosition() const { return caret_; }
    const std::string& composition() const { return composition_; }

    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();
    /// The focused field, or nullptr.
    static InputField* focused();

    // Editing operations, as the keys do them.
    void Insert(const std::string& typed);
    void Backspace();
    void DeleteForward();
    void MoveCaret(int characters);
    void MoveCaretToStart() { caret_ = 0; }
    void MoveCaretToEnd() { caret_ = text_.size(); }
    void Paste(const std::string& clipboard);

    /// Pixels the view is scrolled to the left (for tests and the caret's place).
    float scrollPixels() const { return scroll_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Draw(UIDrawContext& ctx) override;

    /// Characters (code points) of a UTF-8 text.
    static size_t CharacterCount(const std::string& utf8);

  private:
    void Changed();
    void ApplyTextInput();
    bool PressedElsewhere() const;

    std::string text_;
    std::string composition_;
    size_t caret_ = 0;
    float scroll_ = 0;
    double focusTime_ = 0;
};

}  // namespace engine
