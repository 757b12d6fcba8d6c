/*
 * Pages through strikers and trails with one index per category, and buys or equips the item at
 * that index. Purchase passes its name to StartPurchase in the base, which comes back through
 * SetSelected for an owned item or opens the confirmation for an affordable one. Buy reads the
 * item again and lets CompletePurchase check it against the pending one. Redraws read
 * SELECTED_STRIKER, SELECTED_TRAIL and the indexes, so RefreshSelectedItem has to run before them
 * when the selection changes.
 */
#include "game/StoreHandler.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Catalogue.h"
#include "game/CoinsHandler.h"
#include "game/GameTexts.h"
#include "game/PrefsHandler.h"
#include "game/Services.h"

namespace {

constexpr engine::Color kOpaque{1, 1, 1, 1};
// About 39% opaque; the f makes this a float division, since 100 / 255 in integers is 0.
constexpr engine::Color kDimmed{1, 1, 1, 100.f / 255.f};

// Brings an index that has stepped outside the list back round. C++ keeps the sign in %, so with 5
// items -1 % 5 is -1, and adding 5 gives 4; index 5 gives 0. An empty list gives 0 instead of a
// division by zero.
int Wrap(int index, int count) {
    if (count <= 0) return 0;
    return ((index % count) + count) % count;
}

}  // namespace

void StoreHandler::Start() {
    CoinsHandler::UpdateScreen();
    Services::ShowBanner();
    RefreshSelectedItem();
    RefreshStrikerHolder();
    RefreshTrailHolder();
}

// Also "" for an index outside the list or a null sprite. StartPurchase stops on "", and
// CompletePurchase refuses it.
std::string StoreHandler::CurrentItem(const std::string& category) const {
    const auto& items = Catalogue::IsStrikerCategory(category) ? strikers : trails;
    int index = Catalogue::IsStrikerCategory(category) ? currentIndexStriker : currentIndexTrail;
    if (index < 0 || index >= static_cast<int>(items.size()) || !items[static_cast<size_t>(index)]) return "";
    return items[static_cast<size_t>(index)]->name;
}

void StoreHandler::Purchase(const std::string& category) {
    StartPurchase(category, CurrentItem(category));
}

void StoreHandler::ShowPurchaseConfirmationPanel(const std::string& category, int cost) {
    OpenConfirmation(category, cost, CurrentItem(category));
}

void StoreHandler::Buy() {
    const std::string category = purchaseCategory;
    // Read from the index again, not from the pending purchase: if the player has paged to another
    // item since the confirmation opened, the names differ and nothing is bought.
    std::string item = CurrentItem(category);
    if (!CompletePurchase(item, "StoreHandler")) return;
    engine::Text* cost = Catalogue::IsStrikerCategory(category) ? strikerCostTxt.Get() : trailCostTxt.Get();
    if (cost) cost->color = kDimmed;
    engine::Debug::Log("Purchased Successfully!\nPurchase Request: " + Catalogue::BaseName(item) +
                       "\nCost: " + Catalogue::PriceText(item));
    HidePurchaseConfirmationPanel();
    SetSelected(category, item);  // what a player buys, a player wants to use: it is equipped
}

void StoreHandler::SetSelected(const std::string& category, const std::string& selectedItem) {
    // Stored first, because RefreshSelectedItem reads the selection back from Catalogue.
    Catalogue::StoreSelection(category, selectedItem);
    RefreshSelectedItem();
    if (Catalogue::IsStrikerCategory(category)) {
        RefreshStrikerHolder();
    } else {
        RefreshTrailHolder();
    }
}

void StoreHandler::RefreshSelectedItem() {
    SELECTED_STRIKER = Catalogue::SelectedItem(Catalogue::kStrikers);
    SELECTED_TRAIL = Catalogue::SelectedItem(Catalogue::kTrails);
    // Null entries are skipped, and a selection missing from the list leaves the index where it
    // was.
    for (size_t i = 0; i < strikers.size(); ++i)
        if (strikers[i] && strikers[i]->name == SELECTED_STRIKER) currentIndexStriker = static_cast<int>(i);
    for (size_t i = 0; i < trails.size(); ++i)
        if (trails[i] && trails[i]->name == SELECTED_TRAIL) currentIndexTrail = static_cast<int>(i);
}

void StoreHandler::RefreshHolder(const std::vector<engine::SpritePtr>& items, int index,
                                 engine::Image* holder, engine::Text* cost, engine::Image* mark,
                                 const std::string& selected, bool owned) {
    // Without a sprite to show, the widgets keep their previous content.
    if (index < 0 || index >= static_cast<int>(items.size()) || !items[static_cast<size_t>(index)]) return;
    const engine::SpritePtr& sprite = items[static_cast<size_t>(index)];
    if (holder) holder->sprite = sprite;
    if (cost) {
        cost->text = Catalogue::PriceLabel(sprite->name, owned);
        // One label serves the whole category, so full opacity has to be set again after an owned
        // item.
        cost->color = owned ? kDimmed : kOpaque;
    }
    if (mark) mark->gameObject()->SetActive(sprite->name == selected);
}

void StoreHandler::RefreshStrikerHolder() {
    std::string item = CurrentItem(Catalogue::kStrikers);
    RefreshHolder(strikers, currentIndexStriker, strikerHolder.Get(), strikerCostTxt.Get(),
                  strikerSelectedImage.Get(), SELECTED_STRIKER, IsStrikerPurchased(item));
}

void StoreHandler::RefreshTrailHolder() {
    std::string item = CurrentItem(Catalogue::kTrails);
    RefreshHolder(trails, currentIndexTrail, trailHolder.Get(), trailCostTxt.Get(), trailSelectedImage.Get(),
                  SELECTED_TRAIL, IsTrailPurchased(item));
}

void StoreHandler::ShowNext(const std::string& category) {
    if (Catalogue::IsStrikerCategory(category)) {
        // From the last of 4 items, 3 + 1 wraps to 0. Paging moves the index and leaves the
        // equipped item alone.
        currentIndexStriker = Wrap(currentIndexStriker + 1, static_cast<int>(strikers.size()));
        RefreshStrikerHolder();
    } else {
        currentIndexTrail = Wrap(currentIndexTrail + 1, static_cast<int>(trails.size()));
        RefreshTrailHolder();
    }
}

void StoreHandler::ShowPrev(const std::string& category) {
    if (Catalogue::IsStrikerCategory(category)) {
        currentIndexStriker = Wrap(currentIndexStriker - 1, static_cast<int>(strikers.size()));
        RefreshStrikerHolder();
    } else {
        currentIndexTrail = Wrap(currentIndexTrail - 1, static_cast<int>(trails.size()));
        RefreshTrailHolder();
    }
}

void StoreHandler::AddCoins() {
    CoinsHandler::CreditCoins(50);
}
