/*
 * Carries a purchase from the first tap to stored ownership for both stores. StartPurchase decides
 * whether an item is equipped, offered or refused; OpenConfirmation records category, cost and
 * item; CompletePurchase spends that record once. pendingItem_ is the gate: empty means nothing
 * waits, and both a completed purchase and HidePurchaseConfirmationPanel empty it.
 */
#include "game/StorePurchase.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/Catalogue.h"
#include "game/CoinsHandler.h"
#include "game/PrefsHandler.h"
#include "game/Services.h"

namespace {

void SetActionLayer(engine::GameObject* actionPanel, const char* layer) {
    if (!actionPanel) return;
    if (auto* canvas = actionPanel->GetComponent<engine::Canvas>()) canvas->sortingLayerName = layer;
}

void SetActive(engine::GameObject* go, bool value) {
    if (go) go->SetActive(value);
}

}  // namespace

void StorePurchase::StartPurchase(const std::string& category, const std::string& item) {
    if (item.empty()) return;
    const bool owned =
        Catalogue::IsStrikerCategory(category) ? IsStrikerPurchased(item) : IsTrailPurchased(item);
    // Tested before the price, so an owned item is equipped at no cost, even one without a price.
    if (owned) {
        SetSelected(category, item);
        return;
    }
    std::optional<int> price = Catalogue::Price(item);
    if (!price) return;  // an item without a numeric price cannot be bought
    if (CoinsHandler::CanBuy(*price)) {
        OpenConfirmation(category, *price, item);
    } else {
        ShowPurchaseFailed();
    }
}

void StorePurchase::OpenConfirmation(const std::string& category, int cost, const std::string& item) {
    purchaseCategory = category;
    // CompletePurchase debits this stored figure, the one shown in the pop-up, without asking for
    // the price again.
    purchaseCost = cost;
    pendingItem_ = item;
    SetActionLayer(ActionPanel.Get(), "PopUp");
    SetActive(PurchaseConfirmationPanel.Get(), true);
    if (auto* t = CostInfo.Get()) t->text = std::to_string(cost);
}

void StorePurchase::ShowPurchaseFailed() {
    SetActionLayer(ActionPanel.Get(), "PopUp");
    SetActive(PurchaseFailedPanel.Get(), true);
}

void StorePurchase::HidePurchaseConfirmationPanel() {
    // Closing the pop-up drops the purchase too; after a completed Buy the name is empty already.
    pendingItem_.clear();
    SetActionLayer(ActionPanel.Get(), "Default");
    SetActive(PurchaseConfirmationPanel.Get(), false);
}

void StorePurchase::HidePurchaseFailed() {
    SetActionLayer(ActionPanel.Get(), "Default");
    SetActive(PurchaseFailedPanel.Get(), false);
}

bool StorePurchase::CompletePurchase(const std::string& item, const char* storeName) {
    // Emptiness is tested on its own because an empty item would equal an empty pending name.
    if (pendingItem_.empty() || item != pendingItem_) {
        engine::Debug::LogWarning(std::string(storeName) + ": Buy without a pending purchase is ignored");
        return false;
    }
    // Cleared before the debit, so a repeated call with the same item stops at the test above.
    pendingItem_.clear();
    CoinsHandler::DebitCoins(purchaseCost);
    Services::LogEvent(Catalogue::IsStrikerCategory(purchaseCategory) ? "Striker Bought" : "Trail Bought",
                       {"Action", item});
    UpdatePurchase(purchaseCategory, item);
    return true;
}

void StorePurchase::UpdatePurchase(const std::string& category, const std::string& itemPurchased) {
    Catalogue::AppendPurchase(category, itemPurchased);
}

bool StorePurchase::IsStrikerPurchased(const std::string& strikerName) const {
    return Catalogue::IsPurchased(PrefsHandler::PURCHASED_STRIKERS, strikerName, Catalogue::kFreeStriker);
}

bool StorePurchase::IsTrailPurchased(const std::string& trailName) const {
    return Catalogue::IsPurchased(PrefsHandler::PURCHASED_TRAILS, trailName, Catalogue::kFreeTrail);
}
