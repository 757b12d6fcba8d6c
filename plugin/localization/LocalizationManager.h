#pragma once
// Texts, fonts and sprites by identifier, in the device's language with English as the fallback.
//
// The hub creates the manager first at start-up from its PluginResources' localization table
// (format in LocalizationData.h). The language is the system language (Application), read once:
// a change takes effect at the next start. A missing table leaves the manager not ready without a
// word; a broken one is reported on the error log and leaves it not ready. Not ready, every
// lookup returns its default.
//
// A lookup asks the device language's slice, then the English slice; a missing identifier, an
// empty cell or a value of another type falls through to the default. Main thread only.
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/Font.h"
#include "engine/render/Sprite.h"
#include "plugin/localization/LocalizationData.h"

namespace OrvoPlugin::Localization::CSV {

class LocalizationManager {
  public:
    /// Reads the hub's PluginResources localization table when there is one.
    LocalizationManager();
    /// Reads the given table (nothing: no table).
    explicit LocalizationManager(const std::optional<std::string>& table);

    /// Parses the table for the device language and for English; throws LocalizationError.
    void LoadData(const std::string& csv);

    std::string GetText(const std::string& id, const std::string& defValue) const {
        return Get<std::string>(id, defValue, "Text");
    }
    engine::FontPtr GetFont(const std::string& id, engine::FontPtr defValue) const {
        return Get<engine::FontPtr>(id, std::move(defValue), "Font");
    }
    engine::SpritePtr GetSprite(const std::string& id, engine::SpritePtr defValue) const {
        return Get<engine::SpritePtr>(id, std::move(defValue), "Sprite");
    }

    /// The value of kind `column` for id when it is a T (std::string, engine::FontPtr or
    /// engine::SpritePtr), else defValue.
    template <class T>
    T Get(const std::string& id, T defValue, const std::string& column) const {
        if (!isReady) return defValue;
        if (const LocalizedValue* v = Find(localizationData_2, id, column))
            if (const T* hit = std::get_if<T>(v)) return *hit;
        if (const LocalizedValue* v = Find(defLocalizationData, id, column)) {
            if (const T* hit = std::get_if<T>(v)) return *hit;
            return defValue;
        }
        return defValue;
    }

    /// The device language's slice, and the English one (the same object for English).
    std::shared_ptr<LocalizationData> localizationData_2;
    std::shared_ptr<LocalizationData> defLocalizationData;
    /// True once the table has been read without error.
    bool isReady = false;

  private:
    static const LocalizedValue* Find(const std::shared_ptr<LocalizationData>& slice, const std::string& id,
                                      const std::string& column);
};

}  // namespace OrvoPlugin::Localization::CSV
