#pragma once
// The grid store: every item is a cell of a grid; a tap on a cell buys or selects it. Items not
// owned yet show a dimmed picture; the selected item of each category carries a mark.
//
// A cell is named after its item and has two children: child 0 holds, as its own child 0, the
// price label; child 1 is the item image (its sprite is named after the item), whose child 0 is
// the selection mark. The purchase flow, its pop-ups and the pending purchase are
// StorePurchase's: a second Buy for one pending purchase does nothing.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/StorePurchase.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

class ShopHandler : public StorePurchase {
  public:
    /// The grid cells in order.
    std::vector<engine::WeakRef<engine::GameObject>> strikers, trails;
    std::string SELECTED_STRIKER, SELECTED_TRAIL;
    /// The item last tapped in each category.
    std::string currentSelectedStriker, currentSelectedTrail;

    void Purchase(const std::string& category);
    void Buy();
    void ShowPurchaseConfirmationPanel(const std::string& category, int cost);
    void SetSelected(const std::string& category, const std::string& selectedItem) override;
    void RefreshSelectedItem();
    /// A cell's item image was tapped.
    void OnClick(engine::Image* image);

    void Start() override;

  private:
    void RefreshCell(engine::GameObject* cell, const std::string& selected, bool striker);
};
