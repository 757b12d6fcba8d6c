#pragma once
// The texts of the plug-in's in-engine dialogs: identifiers of the localization table with the
// default used when the table has no value. The dialog manager's own identifiers ("ok", "later",
// "feedback", "enjoy", "tap_text") come with their defaults at the place of use.
#include <initializer_list>
#include <string>

namespace OrvoPlugin::UI {

struct DialogText {
    const char* id;
    const char* defValue;
};

class DialogTexts {
  public:
    // Parental gate: "What is {0} plus {1}?" with the numbers in words.
    static constexpr DialogText kGateQuestion{"pg_question", "What is {0} plus {1}?"};
    static constexpr DialogText kNumberWords[8] = {
        {"pg_one", "one"},   {"pg_two", "two"}, {"pg_three", "three"}, {"pg_four", "four"},
        {"pg_five", "five"}, {"pg_six", "six"}, {"pg_seven", "seven"}, {"pg_eight", "eight"}};
    // Feedback form: shown while the post runs and after it failed.
    static constexpr DialogText kFeedbackSending{"feedback_sending", "Sending..."};
    static constexpr DialogText kFeedbackFailed{"feedback_failed", "Sending failed. Please try again."};

    /// The text in the device's language through the hub's localization, else its default.
    static std::string Get(const DialogText& text);
    /// Replaces "{0}", "{1}", ... by the arguments.
    static std::string Format(const std::string& pattern, std::initializer_list<std::string> args);
};

}  // namespace OrvoPlugin::UI
