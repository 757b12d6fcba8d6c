/*
 * Passes ad texts through one translator shared by the whole process.
 */
#include "sdk/ads/AdTexts.h"

namespace sdk::ads {

namespace {
AdTexts::Translator& Current() {
    static AdTexts::Translator translator;
    return translator;
}
}  // namespace

void AdTexts::SetTranslator(Translator translator) {
    Current() = std::move(translator);
}

std::string AdTexts::Translate(const std::string& english) {
    return Current() ? Current()(english) : english;
}

std::string AdTexts::Format(const std::string& pattern, const std::string& value) {
    std::string out = Translate(pattern);
    // Replaces the first "{0}" only; a translation without it is returned as it is, and the value
    // is dropped.
    if (auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
    return out;
}

}  // namespace sdk::ads
