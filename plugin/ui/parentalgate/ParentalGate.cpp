/*
 * Asks for the sum of two numbers and compares the typed digits with it. Open fills a copied
 * template, the label components attach their texts when they start, and each PGButton feeds its
 * digit to ButtonPressed. Once enough digits are typed, a delayed check decides; Exit cancels at
 * any time before that. Both ways end in Finish, where finished_ lets only the first outcome
 * through.
 */
#include "plugin/ui/parentalgate/ParentalGate.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Text.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"
#include "plugin/localization/LocalizationManager.h"
#include "plugin/ui/DialogTexts.h"

namespace OrvoPlugin::UI::Parentalgate {

void ParentalGate::ButtonPressed(const std::string& num) {
    typed_ += num;
    UpdateText();
    // Length alone triggers the check, right or wrong. For 5 plus 7 the answer is "12": a first
    // digit only updates the text, the second starts the check.
    if (typed_.size() >= answer.size()) StartRoutine(DelayedHandle());
}

engine::Routine ParentalGate::DelayedHandle() {
    // The pause leaves the last digit visible for a second before the gate goes away. The
    // comparison reads typed_ after it, so digits pressed meanwhile count too.
    co_await engine::WaitForSeconds(1);
    bool pass = typed_ == answer;
    Finish(pass, pass ? "Pass" : "Fail");
}

void ParentalGate::Exit() {
    Finish(false, "Canceled");
}

void ParentalGate::Finish(bool pass, const char* outcome) {
    // A cancel during the pause finishes the gate first; the pending check then returns here, so
    // the handler is not called twice.
    if (finished_) return;
    finished_ = true;
    if (handler) handler(pass);
    engine::Object::Destroy(gameObject());
    if (PluginManager* hub = PluginManager::Instance(); hub && hub->analytics())
        hub->analytics()->LogEvent("Parental_Gate", std::vector<std::string>{"Feedback", outcome});
}

void ParentalGate::SetAnswerText(engine::Text* text) {
    answerText = text;
    // Shows what has been typed so far at once, instead of the template's placeholder text.
    UpdateText();
}

void ParentalGate::SetQuestionText(engine::Text* text) {
    questionText = text;
    // The question is copied once, so it must be set before the label starts; changing it later
    // would not reach the screen.
    if (text) text->text = question;
}

void ParentalGate::SetMessageText(const std::string& msg) {
    if (engine::Text* t = message.Get()) t->text = msg;
}

void ParentalGate::UpdateText() {
    if (engine::Text* t = answerText.Get()) t->text = typed_;
}

std::string ParentalGate::SumQuestion(int num1, int num2) {
    auto word = [](int n) {
        // The word table covers 1 to 8 at positions 0 to 7, so 3 reads entry 2, "three". Other
        // numbers, such as 9, appear as digits instead of reading outside the table.
        if (n < 1 || n > 8) return std::to_string(n);
        return DialogTexts::Get(DialogTexts::kNumberWords[n - 1]);
    };
    return DialogTexts::Format(DialogTexts::Get(DialogTexts::kGateQuestion), {word(num1), word(num2)});
}

ParentalGate* ParentalGate::Open(int num1, int num2, std::function<void(bool)> handler) {
    PluginManager* hub = PluginManager::Instance();
    PluginResources* resources = hub ? hub->Resources() : nullptr;
    // The labels read the question when they start, after the fields below are set.
    engine::GameObject* go = resources ? PluginResources::Copy(resources->ParentalGate) : nullptr;
    auto* gate = go ? go->GetComponent<ParentalGate>() : nullptr;
    // With no gate the handler is dropped uncalled; the null result is the caller's only sign of
    // it.
    if (!gate) return nullptr;
    gate->question = SumQuestion(num1, num2);
    gate->answer = std::to_string(num1 + num2);
    gate->handler = std::move(handler);
    return gate;
}

void PGButton::Start() {
    parentalGate = GetComponentInParent<ParentalGate>();
}

void PGButton::Pressed() {
    // The object's name is the typed digit, so renaming a button in the template changes what it
    // enters.
    if (ParentalGate* gate = parentalGate.Get()) gate->ButtonPressed(gameObject()->name);
}

void AnswerText::Start() {
    if (auto* gate = GetComponentInParent<ParentalGate>()) gate->SetAnswerText(GetComponent<engine::Text>());
}

void QuestionText::Start() {
    if (auto* gate = GetComponentInParent<ParentalGate>())
        gate->SetQuestionText(GetComponent<engine::Text>());
}

}  // namespace OrvoPlugin::UI::Parentalgate
