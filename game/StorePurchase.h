#pragma once
// What both store front-ends (StoreHandler, ShopHandler) share: the purchase pop-ups and the
// pending purchase.
//
// A purchase goes through a confirmation pop-up (or a failure pop-up when coins are short), both
// children of ActionPanel, whose canvas moves to "PopUp" while one shows and back to "Default".
// The pending purchase lives from the confirmation pop-up to Buy or cancel; Buy without one, or a
// second Buy for the same one, does nothing, so a double tap never debits twice.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class StorePurchase : public engine::Behaviour {
  public:
    engine::WeakRef<engine::GameObject> ActionPanel, PurchaseConfirmationPanel, PurchaseFailedPanel;
    std::string purchaseCategory;
    int purchaseCost = 0;
    engine::WeakRef<engine::Text> CostInfo;

    void HidePurchaseConfirmationPanel();
    void HidePurchaseFailed();
    void ShowPurchaseFailed();
    void UpdatePurchase(const std::string& category, const std::string& itemPurchased);
    bool IsStrikerPurchased(const std::string& strikerName) const;
    bool IsTrailPurchased(const std::string& trailName) const;

    /// True while a confirmation waits for Buy or cancel.
    bool purchasePending() const { return !pendingItem_.empty(); }

    /// Equips `selectedItem` of `category` and shows it as the selected one.
    virtual void SetSelected(const std::string& category, const std::string& selectedItem) = 0;

  protected:
    /// The purchase flow of both stores for `item` of `category`: an owned item is selected, an
    /// affordable one opens the confirmation (it becomes the pending purchase), any other the
    /// failure pop-up. No item, or an item without a numeric price, does nothing.
    void StartPurchase(const std::string& category, const std::string& item);
    /// Shows the confirmation pop-up for `item` of `category` at `cost`; it becomes the pending one.
    void OpenConfirmation(const std::string& category, int cost, const std::string& item);
    /// Buys `item` when it is the pending purchase: debit, "Striker Bought"/"Trail Bought",
    /// ownership stored. Otherwise logs and returns false; nothing is debited.
    bool CompletePurchase(const std::string& item, const char* storeName);

  private:
    std::string pendingItem_;
};
