/*
 * Builds the two language slices once and answers lookups from them. The default constructor hands
 * the hub's table text to the other one, which calls LoadData and sets isReady last, when both
 * slices exist. Find is the step shared by the typed getters, called for the device language first
 * and then for English.
 */
#include "plugin/localization/LocalizationManager.h"

#include <exception>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"

namespace OrvoPlugin::Localization::CSV {

namespace {
std::optional<std::string> HubTable() {
    PluginManager* hub = PluginManager::Instance();
    PluginResources* resources = hub ? hub->Resources() : nullptr;
    if (!resources || resources->Localization.empty()) return std::nullopt;
    return resources->Localization;
}
}  // namespace

LocalizationManager::LocalizationManager() : LocalizationManager(HubTable()) {}

LocalizationManager::LocalizationManager(const std::optional<std::string>& table) {
    if (!table) return;
    try {
        LoadData(*table);
        isReady = true;
    } catch (const std::exception& e) {
        // LoadData may have stored the first slice before building the second one threw, so both
        // are dropped together.
        localizationData_2.reset();
        defLocalizationData.reset();
        engine::Debug::LogError(std::string("LocalizationManager: the localization table is not used: ") +
                                e.what());
    }
}

void LocalizationManager::LoadData(const std::string& csv) {
    const std::string language = engine::Application::systemLanguage();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = csv.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(csv.substr(start, at - start));
    // The text after the last line feed is a line too; a closing line feed gives an empty one,
    // which the row loop skips.
    lines.push_back(csv.substr(start));

    localizationData_2 = std::make_shared<LocalizationData>(lines, language);
    defLocalizationData =
        language == "English" ? localizationData_2 : std::make_shared<LocalizationData>(lines, "English");
}

const LocalizedValue* LocalizationManager::Find(const std::shared_ptr<LocalizationData>& slice,
                                                const std::string& id, const std::string& column) {
    if (!slice) return nullptr;
    // Using find instead of operator[] keeps a lookup from adding kinds. The returned pointer
    // refers into the slice and lives no longer than it.
    auto kind = slice->data.find(column);
    if (kind == slice->data.end()) return nullptr;
    auto entry = kind->second.find(id);
    return entry == kind->second.end() ? nullptr : &entry->second;
}

}  // namespace OrvoPlugin::Localization::CSV
