#pragma once
// The paged store: one striker and one trail shown at a time, each with next and previous arrows,
// a price label, a selection mark and a purchase button. Owned items have a dimmed price. The
// purchase flow, its pop-ups and the pending purchase are StorePurchase's.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/StorePurchase.h"
#include "engine/render/Sprite.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class StoreHandler : public StorePurchase {
  public:
    /// The items in display order; each sprite is named like its item.
    std::vector<engine::SpritePtr> strikers, trails;
    engine::WeakRef<engine::Image> strikerHolder, strikerSelectedImage;
    engine::WeakRef<engine::Image> trailHolder, trailSelectedImage;
    int currentIndexStriker = 0, currentIndexTrail = 0;
    engine::WeakRef<engine::Text> strikerCostTxt, trailCostTxt;
    std::string SELECTED_STRIKER, SELECTED_TRAIL;

    void Purchase(const std::string& category);
    void Buy();
    void ShowPurchaseConfirmationPanel(const std::string& category, int cost);
    void SetSelected(const std::string& category, const std::string& selectedItem) override;
    void RefreshSelectedItem();
    void ShowNext(const std::string& category);
    void ShowPrev(const std::string& category);
    void RefreshStrikerHolder();
    void RefreshTrailHolder();
    /// Credits 50 coins.
    void AddCoins();

    /// The item shown for a category ("" when its list is empty).
    std::string CurrentItem(const std::string& category) const;

    void Start() override;

  private:
    void RefreshHolder(const std::vector<engine::SpritePtr>& items, int index, engine::Image* holder,
                       engine::Text* cost, engine::Image* mark, const std::string& selected, bool owned);
};
