#pragma once
// The parental gate: a question a young child should not be able to answer, typed with digit
// buttons. One second after at least as many digits as the answer has have been typed, the gate
// compares the whole typed text with the answer, reports pass or fail to its opener, closes and
// logs "Parental_Gate" ("Feedback" = "Pass" / "Fail"). The cancel button (Exit) reports false and
// logs "Canceled". There is no retry: a wrong answer closes the gate.
//
// Digits typed during the one-second wait count, so an extra digit turns a right answer into a
// fail. The gate reports once: a second comparison that comes due in the frame of the first,
// or a cancel after it, does nothing. A gate without a handler reports to no one and still logs.
//
// The gate is a copy of the hub's ParentalGate template (PluginResources); its labels register
// themselves (AnswerText, QuestionText) and each digit button (PGButton) types its object's name.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Text;
}

namespace OrvoPlugin::UI::Parentalgate {

class ParentalGate : public engine::Behaviour {
  public:
    /// The expected answer, compared whole and case-sensitively with the typed text.
    std::string answer;
    std::string question;
    /// A free message line of the template.
    engine::WeakRef<engine::Text> message;
    /// The opener's listener: true for a right answer, false for a wrong one or a cancel.
    std::function<void(bool)> handler;

    /// Appends num to the typed text, shows it, and starts the delayed comparison once enough
    /// digits are there.
    void ButtonPressed(const std::string& num);
    /// Cancel: reports false and closes the gate.
    void Exit();
    void SetAnswerText(engine::Text* text);
    void SetQuestionText(engine::Text* text);
    void SetMessageText(const std::string& msg);
    /// Shows the typed digits in the answer label, when one is registered.
    void UpdateText();
    engine::Routine DelayedHandle();

    const std::string& typed() const { return typed_; }

    /// Opens a copy of the hub's gate template asking for the sum of two numbers from 1 to 8,
    /// written in words of the device's language. Returns the gate, or nullptr without a template.
    static ParentalGate* Open(int num1, int num2, std::function<void(bool)> handler);
    /// The question asking for num1 + num2, in words of the device's language.
    static std::string SumQuestion(int num1, int num2);

  private:
    void Finish(bool pass, const char* outcome);

    engine::WeakRef<engine::Text> answerText;
    engine::WeakRef<engine::Text> questionText;
    std::string typed_;
    bool finished_ = false;
};

/// On each digit button: types the name of the button's object into the gate above it.
class PGButton : public engine::Behaviour {
  public:
    engine::WeakRef<ParentalGate> parentalGate;
    /// Bound to the button's click.
    void Pressed();
    void Start() override;
};

/// Registers its object's text label as the gate's answer label.
class AnswerText : public engine::Behaviour {
  public:
    void Start() override;
};

/// Registers its object's text label as the gate's question label.
class QuestionText : public engine::Behaviour {
  public:
    void Start() override;
};

}  // namespace OrvoPlugin::UI::Parentalgate
