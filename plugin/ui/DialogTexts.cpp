/*
 * Looks up dialog texts with a built-in fallback and fills their numbered marks: "What is {0} plus
 * {1}?" with "two" and "three" becomes "What is two plus three?".
 */
#include "plugin/ui/DialogTexts.h"

#include "plugin/PluginManager.h"
#include "plugin/localization/LocalizationManager.h"

namespace OrvoPlugin::UI {

std::string DialogTexts::Get(const DialogText& text) {
    PluginManager* hub = PluginManager::Instance();
    auto* localization = hub ? hub->localization() : nullptr;
    return localization ? localization->GetText(text.id, text.defValue) : text.defValue;
}

std::string DialogTexts::Format(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out = pattern;
    int i = 0;
    for (const std::string& arg : args) {
        const std::string mark = "{" + std::to_string(i++) + "}";
        // The search resumes behind the inserted text, so an argument that contains its own mark
        // cannot make this loop endless.
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + arg.size()))
            out.replace(at, mark.size(), arg);
    }
    return out;
}

}  // namespace OrvoPlugin::UI
