// Both store front-ends on their scenes: purchase lists, prices, the pop-ups, the paged
// carousel's wrap-around, the grid's category by name, and a double Buy that debits once.
#include "ShellFixture.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Catalogue.h"
#include "game/CoinsHandler.h"
#include "game/GameHandler.h"
#include "game/PrefsHandler.h"
#include "game/ShopHandler.h"
#include "game/StoreHandler.h"
#include "game/scenes/ShopScene.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

TEST(StoreCatalogue, PricesAndPurchaseLists) {
    // Position in each name list decides the expected price, so the lists must stay in ascending
    // price order. The free item comes first; value_or(0) accepts either an empty price or a zero
    // for it.
    const int prices[] = {0, 100, 200, 300, 500, 750, 1000, 1500};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Catalogue::Price(Catalogue::StrikerNames()[i]).value_or(0), prices[i]);
        EXPECT_EQ(Catalogue::Price(Catalogue::TrailNames()[i]).value_or(0), prices[i]);
    }
    // Three-starring the first ten levels buys the first three strikers of the store's own list.
    int firstPurchases = 0;
    // Starts at 1 because index 0 is the free striker. The sum is 100 + 200 + 300 = 600, so ten
    // levels cover it only if StarValue(3) is at least 60.
    for (size_t i = 1; i <= 3; ++i) {
        auto price = Catalogue::Price(Catalogue::StrikerNames().at(i));
        ASSERT_TRUE(price) << Catalogue::StrikerNames()[i];
        firstPurchases += *price;
    }
    EXPECT_LE(firstPurchases, 10 * PrefsHandler::StarValue(3));

    // A purchase list is a run of item names, each behind a dash. Names match whole and by case:
    // "-Striker2_1000" contains the text "Striker2_100" but does not grant it. The free item
    // passed as the third argument is owned even with an empty list.
    struct Case {
        const char* list;
        const char* item;
        bool owned;
    } cases[] = {
        {"", "Striker1_Free", true},
        {"-Striker2_100", "Striker2_100", true},
        {"-Striker2_100", "striker2_100", false},
        {"-Striker2_100-Striker3_200", "Striker3_200", true},
        {"-Striker2_1000", "Striker2_100", false},
        {"Striker1_Free", "Striker4_300", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Catalogue::IsInPurchaseList(c.list, c.item, "Striker1_Free"), c.owned) << c.list;
    // A suffix that is not a number gives an empty result, not a price of zero, so a bad name
    // cannot pass for a free item.
    EXPECT_FALSE(Catalogue::Price("Striker9_lots"));
    EXPECT_EQ(Catalogue::PriceText("Trail1_Free"), "Free");
}

class StoreFrontsTest : public testsupport::ShellFixture {
  protected:
    // Registration has to follow Start, which throws away the previous engine and builds a new
    // one. Preferences a test wants the store to open with must be stored before this call.
    void StartPaged() {
        Start("HomeScene");
        engine->RegisterScene("PagedShop", game::ShopScene::BuildPaged);
        engine->LoadSceneNow("PagedShop");
        Frame(2);
    }
    StoreHandler* Paged() { return GameObject::Find("StoreHandler")->GetComponent<StoreHandler>(); }
    ShopHandler* Grid() { return GameObject::Find("ShopHandler")->GetComponent<ShopHandler>(); }
    // False means either that the object was not found or that it is inactive somewhere up its
    // hierarchy.
    bool Active(const char* path) {
        GameObject* go = GameObject::Find(path);
        return go && go->activeInHierarchy();
    }
};

TEST_F(StoreFrontsTest, PagedCarouselWrapsAndANewPlayerOwnsTheFreeItems) {
    StartPaged();
    StoreHandler* s = Paged();
    EXPECT_EQ(s->CurrentItem("Strikers"), "Striker1_Free");
    EXPECT_EQ(s->strikerCostTxt->text, "Free");
    EXPECT_EQ(s->trailCostTxt->text, "Free");
    EXPECT_TRUE(s->strikerSelectedImage->gameObject()->activeSelf());
    // Stepping back from the first of eight items lands on the last. The selected mark goes off
    // with it, because it belongs to the item on display and not to the carousel.
    s->ShowPrev("Strikers");
    EXPECT_EQ(s->CurrentItem("Strikers"), "Striker8_1500");
    EXPECT_FALSE(s->strikerSelectedImage->gameObject()->activeSelf());
    s->ShowNext("Strikers");
    EXPECT_EQ(s->CurrentItem("Strikers"), "Striker1_Free");
    // Seven steps lead from the first trail to the eighth; the next step wraps to the first again.
    for (int i = 0; i < 7; ++i) s->ShowNext("Trails");
    EXPECT_EQ(s->CurrentItem("Trails"), "Trail8_1500");
    s->ShowNext("Trails");
    EXPECT_EQ(s->CurrentItem("Trails"), "Trail1_Free");
    // A trail shows its swatch, under the trail's own name.
    EXPECT_EQ(s->trailHolder->sprite->name, "Trail1_Free");
    // The sprite carries the trail's name but the icon's picture. Code that identifies an item by
    // its sprite name depends on that pairing.
    EXPECT_EQ(s->trailHolder->sprite->path, engine::SpriteLibrary::Get("TrailIcon1")->path);
}

TEST_F(StoreFrontsTest, PagedPurchaseWithTheExactBalanceThenADoubleBuyDebitsOnce) {
    // The balance equals the price of Trail3_200, so the purchase passes only if equality counts
    // as enough.
    PlayerPrefs::SetInt("Coins", 200);
    StartPaged();
    StoreHandler* s = Paged();
    s->ShowNext("Trails");
    s->ShowNext("Trails");  // Trail3_200
    s->Purchase("Trails");
    EXPECT_EQ(Layer("ActionPanel"), "PopUp");
    EXPECT_TRUE(Active("ActionPanel/PurchaseConfirmationPanel"));
    EXPECT_EQ(s->CostInfo->text, "200");
    Tap("ActionPanel/PurchaseConfirmationPanel/Panel/BuyButton");
    // The tap has already completed the purchase, so this call finds nothing pending. If it went
    // through, the balance would fall below zero or the name would appear twice in the list.
    s->Buy();  // a second Buy for the same purchase
    EXPECT_EQ(CoinsHandler::GetCoins(), 0);
    EXPECT_EQ(PlayerPrefs::GetString("Purchased_Trails"), "-Trail3_200");
    EXPECT_EQ(Layer("ActionPanel"), "Default");
    EXPECT_FALSE(Active("ActionPanel/PurchaseConfirmationPanel"));
    // Comparing the whole vector also proves that the second Buy recorded no event of its own.
    EXPECT_EQ(EventsNamed("Trail Bought"), std::vector<std::string>{"Trail3_200"});
    EXPECT_NEAR(s->trailCostTxt->color.a, 100.f / 255.f, 1e-3) << "an owned item's label is dimmed";
    // Bought and equipped: the label says it is owned, not what it cost.
    EXPECT_EQ(PlayerPrefs::GetString("Selected_Trail"), "Trail3_200");
    EXPECT_TRUE(s->trailSelectedImage->gameObject()->activeSelf());
    EXPECT_EQ(s->trailCostTxt->text, "Owned");
    // Two steps back from the third trail reach the free one; the step forward after that shows
    // Trail2_100, which was not bought and so still shows its price.
    s->ShowPrev("Trails");
    s->ShowPrev("Trails");
    EXPECT_EQ(s->trailCostTxt->text, "Free");  // the free trail stays "Free"
    s->ShowNext("Trails");
    EXPECT_EQ(s->trailCostTxt->text, "100");
    EXPECT_EQ(CoinsHandler::GetCoins(), 0);
}

TEST_F(StoreFrontsTest, PagedPurchaseOneCoinShortOpensTheFailurePopUp) {
    // One coin below the price of 100, the nearest balance that must be refused.
    PlayerPrefs::SetInt("Coins", 99);
    StartPaged();
    StoreHandler* s = Paged();
    s->ShowNext("Strikers");  // Striker2_100
    s->Purchase("Strikers");
    EXPECT_TRUE(Active("ActionPanel/PurchaseFailedPanel"));
    EXPECT_FALSE(Active("ActionPanel/PurchaseConfirmationPanel"));
    // A refused purchase must not stay pending behind the failure pop-up, or this call would take
    // it up again. The missing key below shows that the list was not even written as an empty
    // string.
    s->Buy();  // nothing pending
    EXPECT_EQ(CoinsHandler::GetCoins(), 99);
    EXPECT_FALSE(PlayerPrefs::HasKey("Purchased_Striker"));
    Tap("ActionPanel/PurchaseFailedPanel/Panel/OkButton");
    EXPECT_EQ(Layer("ActionPanel"), "Default");
}

TEST_F(StoreFrontsTest, GridPurchasesAppendToTheListAndTheSelectedStrikerDressesThePlayScene) {
    // 1000 coins less 100 and 200 for the two strikers leaves the 700 checked below.
    PlayerPrefs::SetInt("Coins", 1000);
    PlayerPrefs::SetInt("FirstOpen", 2);
    Start("ShopScene");
    ShopHandler* g = Grid();
    // Looks the picture up anew on each call, so no pointer is held across a purchase that may
    // change the cell.
    auto picture = [](const char* item) {
        return GameObject::Find(std::string("StrikerGrid/") + item + "/Item");
    };
    EXPECT_EQ(picture("Striker1_Free")->GetComponent<engine::Image>()->color.a, 1.f);
    EXPECT_NEAR(picture("Striker2_100")->GetComponent<engine::Image>()->color.a, 100.f / 255.f, 1e-3);
    // The picture's first child is the selected mark, so its place among the children matters to
    // these checks.
    EXPECT_TRUE(picture("Striker1_Free")->transform()->GetChild(0)->gameObject()->activeSelf());

    Tap("StrikerGrid/Striker2_100");
    EXPECT_EQ(g->CostInfo->text, "100");
    Tap("ActionPanel/PurchaseConfirmationPanel/Panel/BuyButton");
    Tap("StrikerGrid/Striker3_200");
    // The first purchase was confirmed by tapping the button, this one by calling Buy directly;
    // both must append to the same list, in the order of buying.
    g->Buy();
    g->Buy();  // the pop-up has closed: nothing pending any more
    EXPECT_EQ(PlayerPrefs::GetString("Purchased_Striker"), "-Striker2_100-Striker3_200");
    EXPECT_EQ(CoinsHandler::GetCoins(), 700);
    EXPECT_EQ(picture("Striker3_200")->GetComponent<engine::Image>()->color.a, 1.f);
    EXPECT_EQ(EventsNamed("Striker Bought"), (std::vector<std::string>{"Striker2_100", "Striker3_200"}));

    // The last one bought is equipped; bought cells say "Owned" without a coin, the others keep
    // their price.
    EXPECT_EQ(PlayerPrefs::GetString("Selected_Striker"), "Striker3_200");
    EXPECT_TRUE(picture("Striker3_200")->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_FALSE(picture("Striker1_Free")->transform()->GetChild(0)->gameObject()->activeSelf());
    auto label = [](const char* item) {
        return GameObject::Find(std::string("StrikerGrid/") + item + "/PriceTag/Price")
            ->GetComponent<engine::Text>()
            ->text;
    };
    auto coinShown = [](const char* item) {
        return GameObject::Find(std::string("StrikerGrid/") + item + "/PriceTag/Coin") != nullptr;
    };
    EXPECT_EQ(label("Striker2_100"), "Owned");
    EXPECT_FALSE(coinShown("Striker2_100"));
    EXPECT_EQ(label("Striker4_300"), "300");
    EXPECT_TRUE(coinShown("Striker4_300"));
    EXPECT_EQ(label("Striker1_Free"), "Free");
    // Both strikers are owned by now, so a press equips without a purchase. Going to the second
    // and back to the third shows that the stored choice follows each press.
    Tap("StrikerGrid/Striker2_100");  // an owned item is selected by a press
    EXPECT_EQ(PlayerPrefs::GetString("Selected_Striker"), "Striker2_100");
    Tap("StrikerGrid/Striker3_200");
    EXPECT_EQ(PlayerPrefs::GetString("Selected_Striker"), "Striker3_200");
    // An owned, selected item pressed again is stored again.
    Tap("StrikerGrid/Striker3_200");
    EXPECT_EQ(PlayerPrefs::GetString("Selected_Striker"), "Striker3_200");

    // The play scene is loaded on the same engine after the shop, so the choice has to outlive the
    // change of scene to reach the striker's sprite.
    engine->LoadSceneNow("PlayScene");
    Frame(2);
    auto* striker = GameObject::FindWithTag("Striker")->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(striker->sprite->name, "Striker3_200");
}

// Whatever the store sells, the play scene can dress the ball in.
TEST_F(StoreFrontsTest, ThePlaySceneHasEveryLookTheStoreSells) {
    Start("PlayScene");
    auto* handler = GameObject::Find("GameHandler")->GetComponent<GameHandler>();
    ASSERT_NE(handler, nullptr);
    std::vector<std::string> strikers, trails;
    // The vectors are compared element by element, so the play scene must hold the same names in
    // the same order as the catalogue, with none extra.
    for (const auto& sprite : handler->strikers) strikers.push_back(sprite->name);
    for (const auto& material : handler->trails) trails.push_back(material->name);
    EXPECT_EQ(strikers, Catalogue::StrikerNames());
    EXPECT_EQ(trails, Catalogue::TrailNames());
}

TEST_F(StoreFrontsTest, AGridCellNamedStrikerIsAStrikerWhicheverListHoldsIt) {
    PlayerPrefs::SetInt("Coins", 1000);
    Start("ShopScene");
    ShopHandler* g = Grid();
    // A striker's picture in a trail cell still buys a striker.
    auto* image = GameObject::Find("TrailGrid/Trail4_300/Item")->GetComponent<engine::Image>();
    // Only the sprite is swapped; the cell stays in the trail grid under its old name. The
    // category must therefore come from the sprite's name, not from the grid.
    image->sprite = Catalogue::DisplaySprite("Striker4_300");
    g->OnClick(image);
    EXPECT_EQ(g->purchaseCategory, "Strikers");
    EXPECT_EQ(g->currentSelectedStriker, "Striker4_300");
    g->Buy();
    EXPECT_EQ(PlayerPrefs::GetString("Purchased_Striker"), "-Striker4_300");
    // Had the purchase been filed by its cell, the name would be in the trail list, where a search
    // of the striker list could not find it.
    EXPECT_FALSE(PlayerPrefs::HasKey("Purchased_Trails"));
    // A trail cell's swatch goes by the trail's name.
    g->OnClick(GameObject::Find("TrailGrid/Trail2_100/Item")->GetComponent<engine::Image>());
    // The category left over from the striker purchase must give way to the trail's on the next
    // click.
    EXPECT_EQ(g->purchaseCategory, "Trails");
    EXPECT_EQ(g->currentSelectedTrail, "Trail2_100");
}

}  // namespace
