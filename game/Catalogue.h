#pragma once
// The store's items and the rules both store front-ends share.
//
// An item is named kind, number, "_", price or "Free" ("Striker3_200", "Trail1_Free"); the same
// name picks the striker sprite or the trail material in the play scene. A purchase list is the
// item names joined by "-" in purchase order, so the first purchase stores "-" and the name.
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

class Catalogue {
  public:
    static constexpr const char* kStrikers = "Strikers";
    static constexpr const char* kTrails = "Trails";
    static constexpr const char* kFreeStriker = "Striker1_Free";
    static constexpr const char* kFreeTrail = "Trail1_Free";

    /// Store order, cheapest first: 0, 100, 200, 300, 500, 750, 1000, 1500 coins.
    static const std::vector<std::string>& StrikerNames();
    static const std::vector<std::string>& TrailNames();

    /// The part after the "_" ("200", "Free"); "" when the name has none.
    static std::string PriceText(const std::string& item);
    /// What an item's price label shows: "Owned" (in the player's language) for a bought item,
    /// else its price text ("200", or "Free" for a free item, which is owned from the start).
    static std::string PriceLabel(const std::string& item, bool owned);
    /// The part before the "_" ("Striker3").
    static std::string BaseName(const std::string& item);
    /// The price as a number; nothing for "Free" or anything that is not a decimal integer.
    static std::optional<int> Price(const std::string& item);
    /// Whether `item` is an entry of the purchase list (exact, case-sensitive); the category's
    /// free item always counts as purchased.
    static bool IsInPurchaseList(const std::string& storedList, const std::string& item,
                                 const std::string& freeItem);
    /// The same test on the stored list under `key`, an absent key reading as the free item.
    static bool IsPurchased(const std::string& key, const std::string& item, const std::string& freeItem);
    /// "Purchased_Striker" for "Strikers", else "Purchased_Trails".
    static const std::string& PurchaseKey(const std::string& category);
    /// "Selected_Striker" for "Strikers", else "Selected_Trail".
    static const std::string& SelectionKey(const std::string& category);
    /// Appends "-" and the item to the category's purchase list and saves.
    static void AppendPurchase(const std::string& category, const std::string& item);
    /// Stores the category's selected item and saves.
    static void StoreSelection(const std::string& category, const std::string& item);
    /// The stored selection of a category, its free item when none is stored.
    static std::string SelectedItem(const std::string& category);
    /// "Strikers" is the striker category; anything else means trails.
    static bool IsStrikerCategory(const std::string& category) { return category == kStrikers; }

    /// The picture a store cell shows for an item, named like the item: a striker's own sprite, a
    /// trail's swatch ("TrailIcon<n>", found through the manifest's "item" key). nullptr when the
    /// art is missing.
    static engine::SpritePtr DisplaySprite(const std::string& item);
    /// The swatch sprite name of a trail ("TrailIcon3" for "Trail3_200"); "" when none is known.
    static std::string TrailIconName(const std::string& trail);
};
