/*
 * Drives the shop's cells: the sprite name of a tapped picture becomes the current item, a
 * purchase is started for its category, and a completed purchase is stored as the selection.
 * SetSelected then has RefreshSelectedItem read both selections back from Catalogue and repaint
 * the cells, so the screen shows stored data and not the last tap.
 */
#include "game/ShopHandler.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Catalogue.h"
#include "game/CoinsHandler.h"
#include "game/GameTexts.h"
#include "game/PrefsHandler.h"

namespace {

constexpr engine::Color kOwned{1, 1, 1, 1};
constexpr engine::Color kNotOwned{1, 1, 1, 100.f / 255.f};
// Room for "Owned" where a price and its coin were, as for "Free".
constexpr float kOwnedLabelWidth = 200;

// Gives null for a missing object or an index past the end, so lookups can be nested without
// checks between them. The index must not be negative.
engine::GameObject* Child(engine::GameObject* go, int index) {
    if (!go || index >= go->transform()->childCount()) return nullptr;
    return go->transform()->GetChild(index)->gameObject();
}

}  // namespace

void ShopHandler::Start() {
    CoinsHandler::UpdateScreen();
    RefreshSelectedItem();
}

void ShopHandler::OnClick(engine::Image* image) {
    engine::Debug::Log("OnClick");
    // The sprite's name is the item's identity, so a picture without a sprite has nothing to sell.
    if (!image || !image->sprite) return;
    const std::string item = image->sprite->name;
    // Any name without "Striker" in it is taken for a trail. The current item is set before
    // Purchase, which reads it back by category.
    if (item.find("Striker") != std::string::npos) {
        currentSelectedStriker = item;
        Purchase(Catalogue::kStrikers);
    } else {
        currentSelectedTrail = item;
        Purchase(Catalogue::kTrails);
    }
}

void ShopHandler::Purchase(const std::string& category) {
    StartPurchase(category,
                  Catalogue::IsStrikerCategory(category) ? currentSelectedStriker : currentSelectedTrail);
}

void ShopHandler::ShowPurchaseConfirmationPanel(const std::string& category, int cost) {
    OpenConfirmation(category, cost,
                     Catalogue::IsStrikerCategory(category) ? currentSelectedStriker : currentSelectedTrail);
}

void ShopHandler::Buy() {
    // Category and item are copied first, so the selection stored at the end does not depend on
    // what completing the purchase or closing the panel does to the fields.
    const std::string category = purchaseCategory;
    const bool striker = Catalogue::IsStrikerCategory(category);
    const std::string item = striker ? currentSelectedStriker : currentSelectedTrail;
    // On failure the panel is left as it is and the selection stays unchanged.
    if (!CompletePurchase(item, "ShopHandler")) return;
    HidePurchaseConfirmationPanel();
    SetSelected(category, item);  // what a player buys, a player wants to use: it is equipped
}

void ShopHandler::SetSelected(const std::string& category, const std::string& selectedItem) {
    Catalogue::StoreSelection(category, selectedItem);
    RefreshSelectedItem();
}

void ShopHandler::RefreshCell(engine::GameObject* cell, const std::string& selected, bool striker) {
    // Children are found by position: child 0 of a cell is the price tag, with the label at 0 and
    // the coin at 1, and child 1 is the picture, whose own child 0 marks the selection. Reordering
    // the cell's children breaks this.
    engine::GameObject* image = Child(cell, 1);
    auto* picture = image ? image->GetComponent<engine::Image>() : nullptr;
    // The item is the one the cell shows; a cell without a picture goes by its own name.
    const std::string item = picture && picture->sprite ? picture->sprite->name : cell->name;
    if (engine::GameObject* mark = Child(image, 0)) mark->SetActive(item == selected);
    const std::string price = Catalogue::PriceText(item);
    const bool owned = striker ? IsStrikerPurchased(item) : IsTrailPurchased(item);
    // A bought item says so where its price was: the label alone, centred, without the coin.
    const bool bought = owned && Catalogue::Price(item);
    engine::GameObject* tag = Child(cell, 0);
    if (engine::GameObject* label = Child(tag, 0)) {
        if (auto* text = label->GetComponent<engine::Text>()) text->text = Catalogue::PriceLabel(item, owned);
        // An owned item whose Catalogue::Price tests false keeps its layout. Nothing here puts the
        // old width or the coin back, so a cell is expected to stay bought.
        if (auto* rt = label->GetComponent<engine::RectTransform>(); rt && bought) {
            rt->SetAnchoredPosition({0, rt->anchoredPosition().y});
            rt->SetSizeDelta({kOwnedLabelWidth, rt->sizeDelta().y});
        }
    }
    if (engine::GameObject* coin = Child(tag, 1); coin && bought) coin->SetActive(false);
    if (striker) engine::Debug::Log(">>>>" + price);
    if (picture) picture->color = owned ? kOwned : kNotOwned;
}

void ShopHandler::RefreshSelectedItem() {
    SELECTED_STRIKER = Catalogue::SelectedItem(Catalogue::kStrikers);
    SELECTED_TRAIL = Catalogue::SelectedItem(Catalogue::kTrails);
    engine::Debug::Log("SELECTED_STRIKER = " + SELECTED_STRIKER);
    engine::Debug::Log("SELECTED_TRAIL = " + SELECTED_TRAIL);
    // Every live cell is repainted, not just the new choice, so the mark on the previous item goes
    // out in the same pass.
    for (auto& cell : strikers)
        if (engine::GameObject* go = cell.Get()) RefreshCell(go, SELECTED_STRIKER, true);
    for (auto& cell : trails)
        if (engine::GameObject* go = cell.Get()) RefreshCell(go, SELECTED_TRAIL, false);
}
