/*
 * Derives everything about a store item from its name: price, label, picture, and whether it is
 * owned. Purchases and selections live in the preference store, under a key chosen by category,
 * and are read from there on every question. Trail swatches are looked up in the sprite manifest,
 * whose entries are cached, with a name built from the trail's number as the fallback.
 */
#include "game/Catalogue.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "game/GameTexts.h"
#include "engine/FileUtil.h"
#include "engine/JsonLimits.h"
#include "engine/PlayerPrefs.h"
#include "engine/render/SpriteLibrary.h"
#include "game/PrefsHandler.h"

namespace {

// Trail name -> swatch sprite name, from the sprite manifest's "item" keys.
std::map<std::string, std::string> ReadTrailIcons() {
    std::map<std::string, std::string> icons;
    std::filesystem::path manifest =
        std::filesystem::path(engine::Application::generatedPath()) / "sprites" / "manifest.json";
    std::string text, why;
    // A missing manifest gives an empty map without a warning; TrailIconName then builds the names
    // itself.
    if (!engine::ReadFile(manifest.string(), text, engine::kDefaultReadLimit, &why)) return icons;
    nlohmann::json root;
    if (!engine::ParseJsonBounded(text, root, why)) {
        engine::Debug::LogWarning("Catalogue: sprite manifest unreadable: " + why);
        return icons;
    }
    // at() throws when "sprites" is absent, and value() throws on an entry that is not an object
    // or has a field of another type. Icons gathered before the throw are still returned.
    try {
        for (const auto& s : root.at("sprites")) {
            if (s.value("kind", "") != "trailIcon" || !s.contains("item") || !s["item"].is_string()) continue;
            icons[s["item"].get<std::string>()] = s.value("name", "");
        }
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("Catalogue: sprite manifest unreadable: ") + e.what());
    }
    return icons;
}

}  // namespace

const std::vector<std::string>& Catalogue::StrikerNames() {
    // These strings are also what purchase lists and selections store, so renaming an item changes
    // its price text and also cuts it off from purchases already saved.
    static const std::vector<std::string> names = {"Striker1_Free", "Striker2_100", "Striker3_200",
                                                   "Striker4_300",  "Striker5_500", "Striker6_750",
                                                   "Striker7_1000", "Striker8_1500"};
    return names;
}

const std::vector<std::string>& Catalogue::TrailNames() {
    static const std::vector<std::string> names = {"Trail1_Free", "Trail2_100", "Trail3_200",  "Trail4_300",
                                                   "Trail5_500",  "Trail6_750", "Trail7_1000", "Trail8_1500"};
    return names;
}

std::string Catalogue::PriceText(const std::string& item) {
    auto pos = item.find('_');
    return pos == std::string::npos ? std::string() : item.substr(pos + 1);
}

std::string Catalogue::BaseName(const std::string& item) {
    // Without a "_" find returns npos, and substr then keeps the whole name.
    return item.substr(0, item.find('_'));
}

std::optional<int> Catalogue::Price(const std::string& item) {
    std::string text = PriceText(item);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "200" gives 200, "200x" stops before the end, "Free" has no
    // digits and an overflowing number sets ec; the last three give nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool Catalogue::IsInPurchaseList(const std::string& storedList, const std::string& item,
                                 const std::string& freeItem) {
    // Answered before the list is read, because the free item need not be stored in it.
    if (item == freeItem) return true;
    std::stringstream entries(storedList);
    // "-Striker2_100-Striker3_200" splits into an empty entry, "Striker2_100" and "Striker3_200".
    // An item name must therefore not contain "-".
    for (std::string entry; std::getline(entries, entry, '-');)
        if (entry == item) return true;
    return false;
}

bool Catalogue::IsPurchased(const std::string& key, const std::string& item, const std::string& freeItem) {
    return IsInPurchaseList(engine::PlayerPrefs::GetString(key, freeItem), item, freeItem);
}

const std::string& Catalogue::PurchaseKey(const std::string& category) {
    return IsStrikerCategory(category) ? PrefsHandler::PURCHASED_STRIKERS : PrefsHandler::PURCHASED_TRAILS;
}

const std::string& Catalogue::SelectionKey(const std::string& category) {
    return IsStrikerCategory(category) ? PrefsHandler::SELECTED_STRIKER : PrefsHandler::SELECTED_TRAIL;
}

void Catalogue::AppendPurchase(const std::string& category, const std::string& item) {
    const std::string& key = PurchaseKey(category);
    // The default here is an empty list, not the free item as in IsPurchased, so a first purchase
    // stores "-Striker2_100". Duplicates are not checked for; a repeated entry would not change
    // the ownership test.
    engine::PlayerPrefs::SetString(key, engine::PlayerPrefs::GetString(key, "") + "-" + item);
    engine::PlayerPrefs::Save();
}

void Catalogue::StoreSelection(const std::string& category, const std::string& item) {
    engine::PlayerPrefs::SetString(SelectionKey(category), item);
    engine::PlayerPrefs::Save();
}

std::string Catalogue::SelectedItem(const std::string& category) {
    return engine::PlayerPrefs::GetString(SelectionKey(category),
                                          IsStrikerCategory(category) ? kFreeStriker : kFreeTrail);
}

std::string Catalogue::TrailIconName(const std::string& trail) {
    static std::map<std::string, std::string> icons;
    static std::string readFrom;
    // The manifest is read again only when the generated path changes. A failed read is remembered
    // too, as readFrom is set either way.
    if (readFrom != engine::Application::generatedPath()) {
        icons = ReadTrailIcons();
        readFrom = engine::Application::generatedPath();
    }
    if (auto it = icons.find(trail); it != icons.end()) return it->second;
    // Without a manifest entry the swatch follows the trail's number.
    std::string base = BaseName(trail);
    // "Trail3_200" has the base "Trail3", which gives "TrailIcon3". The size test rejects a bare
    // "Trail", which has no number to carry over.
    if (base.rfind("Trail", 0) == 0 && base.size() > 5) return "TrailIcon" + base.substr(5);
    return "";
}

engine::SpritePtr Catalogue::DisplaySprite(const std::string& item) {
    if (item.find("Striker") != std::string::npos) return engine::SpriteLibrary::Get(item);
    engine::SpritePtr icon = engine::SpriteLibrary::Get(TrailIconName(item));
    if (!icon) return nullptr;
    // The store reads an item's name from its picture, so the swatch is shown under the item's name.
    auto named = std::make_shared<engine::Sprite>(*icon);
    // Only the copy is renamed; the sprite obtained from the library keeps its swatch name.
    named->name = item;
    return named;
}

std::string Catalogue::PriceLabel(const std::string& item, bool owned) {
    // Tests that a numeric price exists, not its value: an owned "Striker3_200" shows the owned
    // text, while "Trail1_Free" has no number and keeps showing its "Free" text.
    if (owned && Price(item)) return game::GameTexts::Get("store_owned");
    return game::GameTexts::Localize(PriceText(item));
}
