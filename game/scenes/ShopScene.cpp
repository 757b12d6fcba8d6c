/*
 * Builds the store screen in code, either as a scrolling grid or as two paged carousels. Both
 * start from BuildFrame, which makes the camera, the top bar and two closed pop-ups and hands back
 * raw pointers in a StoreFrame; the builder then creates its handler component, makes the item
 * widgets and assigns them to the handler's fields. The pop-up buttons leave BuildFrame without an
 * action, so each builder adds their listeners once its handler exists. Click callbacks hold weak
 * references and skip a target that is gone. A purchase tap copies the item's sprite into the
 * shared preview before it calls the handler.
 */
#include "game/scenes/ShopScene.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/Catalogue.h"
#include "game/SceneSwitch.h"
#include "game/ShopHandler.h"
#include "game/StoreHandler.h"
#include "game/scenes/ShellWidgets.h"

namespace game {

using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;
using W = ShellWidgets;

namespace {

// Grid derives its own size from this cell and kContentHeight adds it in, so a new cell size moves
// both; the offsets inside Cell are fixed numbers and have to be checked by hand.
constexpr Vec2 kCell{230, 262};
// Width of a digit of the bold face, as a share of the font size.
constexpr float kBoldDigitWidth = 0.64f;

// The parts both store front-ends share: backdrop, top bar, and the two pop-ups on ActionPanel.
struct StoreFrame {
    // Plain pointers for use while building only: the scene owns the objects, and callbacks that
    // outlive the build take WeakRefs instead.
    GameObject* canvas = nullptr;
    GameObject* actionPanel = nullptr;
    GameObject* confirmation = nullptr;
    GameObject* failure = nullptr;
    engine::Text* costInfo = nullptr;
    engine::Image* preview = nullptr;
    engine::Button* buy = nullptr;
    engine::Button* cancel = nullptr;
    engine::Button* ok = nullptr;
};

// Returns the full-screen dimmer, which is the object to switch on and off, while `panel` receives
// the box inside it, where the caller puts the contents. The pop-up starts inactive, so nothing
// shows until a handler activates it.
GameObject* PopUpPanel(GameObject* actionPanel, const std::string& name, Vec2 size, const std::string& title,
                       RectTransform** panel) {
    RectTransform* popUp = W::Stretch(name, actionPanel->transform());
    popUp->gameObject()->AddComponent<engine::Image>()->color = {0.01f, 0.0f, 0.04f, 0.78f};
    engine::Image* box = W::Panel("Panel", popUp->transform(), {0.5f, 0.5f}, {0, 0}, size);
    // The title keeps 40 units free on each side: a box 860 wide gives it 780.
    W::GlowTitle("Title", box->transform(), title, 62, {0.5f, 1}, {0, -105}, {size.x - 80, 110}, W::kMagenta);
    *panel = box->gameObject()->GetComponent<RectTransform>();
    popUp->gameObject()->SetActive(false);
    return popUp->gameObject();
}

// Both pop-ups are children of one canvas, so moving that canvas to another sorting layer moves
// them together.
StoreFrame BuildFrame(engine::Scene& scene, const std::string& title) {
    StoreFrame f;
    W::MainCamera(scene);
    W::Backdrop(scene);
    f.canvas = W::RootCanvas(scene, "Shop Canvas");
    engine::Transform* root = f.canvas->transform();

    auto* nav = scene.CreateGameObject("SceneSwitch")->AddComponent<SceneSwitch>();
    nav->onEscape = SceneSwitch::EscapeAction::OpenHome;
    engine::WeakRef<SceneSwitch> sw(nav);
    W::RoundButton("BackButton", root, "IconBack", {0, 1}, {115, -120}, 140, W::kCyan, [sw] {
        if (auto* s = sw.Get()) s->OpenHome();
    });
    W::GlowTitle("Title", root, title, 84, {0.5f, 1}, {0, -125}, {400, 130}, W::kMagenta);
    W::CoinCounter(root, {1, 1}, {-185, -120});

    // The pop-ups' canvas sits on "Default" while both are closed and moves to "PopUp" with one.
    f.actionPanel = W::RootCanvas(scene, "ActionPanel", "Default", 50);
    // Reused for both pop-ups: it points into the confirmation box until the second PopUpPanel
    // call, so the preview, price, CANCEL and BUY have to be created before that.
    RectTransform* panel = nullptr;
    f.confirmation = PopUpPanel(f.actionPanel, "PurchaseConfirmationPanel", {860, 820}, "BUY?", &panel);
    // Has no picture of its own yet; the tap that leads to a purchase fills it in.
    f.preview = W::Picture("Preview", panel->transform(), "", {0.5f, 0.5f}, {0, 120}, {190, 190});
    f.preview->raycastTarget = false;
    RectTransform* price = W::Rect("Price", panel->transform(), {0.5f, 0.5f}, {0, -60}, {400, 100});
    // The coin a clear gap left of the digits; the pair sits about the middle for three digits.
    W::Picture("Coin", price->transform(), "Coin", {0.5f, 0.5f}, {-70, 0}, {72, 72})->raycastTarget = false;
    // The coin spans -106 to -34 and this box starts at 94 - 110 = -16, a gap of 18. Three digits
    // take about 3 * 64 * 0.64 = 123, ending near 107, which balances the coin's left edge at
    // -106. Left alignment keeps the gap the same for shorter or longer prices.
    f.costInfo = W::Label("CostInfo", price->transform(), "0", 64, {0.5f, 0.5f}, {94, 0}, {220, 100},
                          W::kAmber, engine::TextAnchor::MiddleLeft, true);
    // At 340 wide and 190 either side of the middle, the two buttons leave 40 units between them.
    f.cancel = W::PillButton("CancelButton", panel->transform(), "CANCEL", "", {0.5f, 0}, {-190, 130},
                             {340, 140}, {0.55f, 0.58f, 0.72f, 1}, nullptr);
    f.buy = W::PillButton("BuyButton", panel->transform(), "BUY", "", {0.5f, 0}, {190, 130}, {340, 140},
                          W::kLime, nullptr);

    f.failure = PopUpPanel(f.actionPanel, "PurchaseFailedPanel", {860, 700}, "NOT ENOUGH COINS", &panel);
    W::Label("Body", panel->transform(), "Finish levels to earn coins: three stars are worth 100.", 44,
             {0.5f, 0.5f}, {0, 40}, {720, 200}, W::kText);
    f.ok = W::PillButton("OkButton", panel->transform(), "OK", "", {0.5f, 0}, {0, 130}, {340, 140}, W::kCyan,
                         nullptr);
    return f;
}

// A grid cell: child 0 holds the price label (and a coin), child 1 is the item's picture with the
// selection ring as its child 0. The cell is named after its item.
GameObject* Cell(engine::Transform* grid, const std::string& item) {
    // The offset is only a starting value, since the grid's layout group places its children.
    RectTransform* cell = W::Rect(item, grid, {0.5f, 0.5f}, {0, 0}, kCell);
    auto* frame = cell->gameObject()->AddComponent<engine::Image>();
    frame->sprite = engine::SpriteLibrary::Get("Panel");
    frame->type = engine::Image::Type::Sliced;
    // 100 * 2.25 = 225, so the borders are drawn 2.25 times thinner than the usual sliced panel,
    // in keeping with the small cell.
    frame->pixelsPerUnitMultiplier = W::kSliceMultiplier * 2.25f;  // whole-pixel borders at the usual sizes
    frame->color = {0.8f, 0.85f, 1, 0.85f};

    // The price, with its coin a clear gap to the left of the digits, centred as a pair.
    RectTransform* tag = W::Rect("PriceTag", cell->transform(), {0.5f, 0}, {0, 40}, {210, 56});
    const std::string price = Catalogue::PriceText(item);
    const bool free = !Catalogue::Price(item);
    const float coin = 40, gap = 12;
    // Estimates the text width from its length, so it holds for prices made of digits. With three
    // digits: 3 * 40 * 0.64 = 76.8 wide, textX = (40 + 12) / 2 = 26, so the digits run from -12.4
    // to 64.4. The coin's centre is 26 - 38.4 - 12 - 20 = -44.4, so it runs from -64.4 to -24.4,
    // and the pair is centred on 0.
    const float digits = static_cast<float>(price.size()) * 40 * kBoldDigitWidth;
    const float textX = free ? 0 : (coin + gap) / 2;
    W::Label("Price", tag->transform(), price, 40, {0.5f, 0.5f}, {textX, 0}, {free ? 200 : digits + 8, 56},
             W::kAmber, engine::TextAnchor::MiddleCenter, true)
        ->horizontalOverflow = engine::Text::HorizontalWrapMode::Overflow;
    // A free item has no coin, so its text stays at 0 in a fixed box 200 wide.
    if (!free)
        W::Picture("Coin", tag->transform(), "Coin", {0.5f, 0.5f}, {textX - digits / 2 - gap - coin / 2, 0},
                   {coin, coin})
            ->raycastTarget = false;

    // Has to be created after the price tag: Build finds this picture with GetChild(1), and its
    // click callback copies the sprite from there.
    engine::Image* picture = W::Picture("Item", cell->transform(), "", {0.5f, 0.5f}, {0, 34}, {146, 146});
    picture->sprite = Catalogue::DisplaySprite(item);
    picture->raycastTarget = false;
    // The selection mark follows the item's shape: a ring round a ball, a square frame round a
    // trail's tile; either stays clear of the price below.
    engine::GameObject* mark = nullptr;
    // The item's name alone picks the shape: one without "Striker" in it gets the square frame.
    // The picture's centre is 131 + 34 = 165 above the cell's bottom, so the ring reaches down to
    // 165 - 84 = 81 and the square to 90, both above the price tag, whose top is at 68.
    if (item.find("Striker") != std::string::npos) {
        mark =
            W::Picture("Selected", picture->transform(), "Ring", {0.5f, 0.5f}, {0, 0}, {168, 168}, W::kLime)
                ->gameObject();
    } else {
        // The parent is itself transparent and only carries the four edges, so one SetActive on it
        // hides or shows them all. It is still an Image because the shared code below fetches that
        // component from either kind of mark.
        engine::Image* frame = W::Picture("Selected", picture->transform(), "", {0.5f, 0.5f}, {0, 0},
                                          {150, 150}, engine::Color::clear());
        const float t = 6, side = 150;
        // Each edge is centred (150 - 6) / 2 = 72 from the middle and covers 69 to 75, so it
        // overlaps the outer 4 units of the 146 wide picture and sticks out by 2. The order is
        // top, bottom, left, right, matching the sizes below.
        const Vec2 places[4] = {
            {0, (side - t) / 2}, {0, -(side - t) / 2}, {-(side - t) / 2, 0}, {(side - t) / 2, 0}};
        const Vec2 sizes[4] = {{side, t}, {side, t}, {t, side}, {t, side}};
        for (int i = 0; i < 4; ++i)
            W::Picture("Edge" + std::to_string(i + 1), frame->transform(), "", {0.5f, 0.5f}, places[i],
                       sizes[i], W::kLime)
                ->raycastTarget = false;
        mark = frame->gameObject();
    }
    // The mark lies over the picture, so it must not catch the tap meant for the cell's button. It
    // starts hidden, leaving the handler to show it.
    mark->GetComponent<engine::Image>()->raycastTarget = false;
    mark->SetActive(false);
    return cell->gameObject();
}

RectTransform* Grid(engine::Transform* root, const std::string& name, float centreFromTop) {
    // Sized for four columns and two rows: 4 * 230 + 3 * 20 = 980 wide and 2 * 262 + 24 = 548
    // high. The gaps 20 and 24 repeat the spacing set below and have to change with it.
    RectTransform* grid =
        W::Rect(name, root, {0.5f, 1}, {0, -centreFromTop}, {4 * kCell.x + 3 * 20, 2 * kCell.y + 24});
    auto* layout = grid->gameObject()->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = kCell;
    layout->spacing = {20, 24};
    layout->childAlignment = engine::TextAnchor::MiddleCenter;
    return grid;
}

// The text also serves as the object's name. `fromTop` is the distance from the parent's top edge
// to the heading's centre, not to its upper edge.
void Heading(engine::Transform* root, const std::string& text, float fromTop) {
    W::Label(text, root, text, 50, {0.5f, 1}, {0, -fromTop}, {960, 70}, W::kMuted,
             engine::TextAnchor::MiddleCenter, true);
}

// The scroll view under the top bar: a viewport that clips and takes drags between the cells,
// and the content laid out from its top.
constexpr float kScrollTop = 230;     // design pixels from the top: below the title and back button
constexpr float kScrollBottom = 200;  // above a bottom banner
// Comes to 1340 - 230 + 262 + 40 = 1412. The 1340 is the trail grid's centre as given in Build, so
// the two must change together: that grid ends at 1110 + 274 = 1384, leaving 28 units below it. On
// a canvas 1920 high the viewport is 1490, so all of it fits without scrolling.
constexpr float kContentHeight = 1340 - kScrollTop + kCell.y + 40;

engine::Transform* ScrollArea(engine::Transform* root) {
    RectTransform* view = RectTransform::Create("ShopScroll", root);
    view->SetAnchors({0, 0}, {1, 1});
    view->SetOffsetMin({0, kScrollBottom});
    view->SetOffsetMax({0, -kScrollTop});
    // Invisible, but it gives the viewport a graphic that pointer hits can land on, so a drag that
    // starts between two cells still scrolls.
    view->gameObject()->AddComponent<engine::Image>()->color = engine::Color::clear();
    view->gameObject()->AddComponent<engine::RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
    RectTransform* content = RectTransform::Create("ShopContent", view->transform());
    // Anchored along the viewport's top edge with the pivot at its own top: the width follows the
    // viewport, as the size delta is 0 there, and the fixed height extends downwards, so offset 0
    // shows the first heading.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, kContentHeight});
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    return content->transform();
}

// One category of the paged store: the item shown with its mark and price, the arrows and the
// purchase button.
struct Carousel {
    // These three go straight into the matching StoreHandler fields for the category.
    engine::Image* holder;
    engine::Image* mark;
    engine::Text* cost;
};

// The box is centred 330 below the heading and is 540 high, so it starts 60 below the heading's
// centre. With the headings at 300 and 980 the boxes cover 360 to 900 and 1040 to 1580, so they do
// not meet.
Carousel BuildCarousel(engine::Transform* root, const std::string& category, const std::string& heading,
                       float fromTop, engine::WeakRef<StoreHandler> st,
                       engine::WeakRef<engine::Image> preview) {
    Heading(root, heading, fromTop);
    RectTransform* box = W::Rect(category, root, {0.5f, 1}, {0, -(fromTop + 330)}, {980, 540});
    engine::Image* frame = W::Panel("Frame", box->transform(), {0.5f, 0.5f}, {0, 0}, {980, 540});
    frame->raycastTarget = false;
    engine::Image* holder = W::Picture("Holder", box->transform(), "", {0.5f, 0.5f}, {0, 60}, {260, 260});
    holder->raycastTarget = false;
    engine::Image* mark =
        W::Picture("Selected", holder->transform(), "Ring", {0.5f, 0.5f}, {0, 0}, {320, 320}, W::kLime);
    mark->raycastTarget = false;
    engine::Text* cost = W::Label("Cost", box->transform(), "", 52, {0.5f, 0}, {0, 110}, {300, 70}, W::kAmber,
                                  engine::TextAnchor::MiddleCenter, true);
    // The category is captured by value because the callback outlives this call; it tells the one
    // shared handler which carousel to turn.
    W::RoundButton("Prev", box->transform(), "IconBack", {0, 0.5f}, {110, 60}, 130, W::kCyan, [st, category] {
        if (auto* s = st.Get()) s->ShowPrev(category);
    });
    W::RoundButton("Next", box->transform(), "IconNext", {1, 0.5f}, {-110, 60}, 130, W::kCyan,
                   [st, category] {
                       if (auto* s = st.Get()) s->ShowNext(category);
                   });
    engine::WeakRef<engine::Image> shown(holder);
    W::PillButton("PurchaseButton", box->transform(), "GET", "", {1, 0}, {-170, 100}, {240, 110}, W::kLime,
                  [st, category, shown, preview] {
                      // Copied before Purchase runs, so a confirmation opened by that call already
                      // shows this item. The sprite is read at the tap, not at build time, because
                      // the holder's picture changes with paging.
                      if (auto* p = preview.Get(); p && shown) p->sprite = shown->sprite;
                      if (auto* s = st.Get()) s->Purchase(category);
                  });
    return Carousel{holder, mark, cost};
}

}  // namespace

void ShopScene::Build(engine::Scene& scene) {
    StoreFrame f = BuildFrame(scene, "STORE");
    engine::Transform* root = f.canvas->transform();
    auto* shop = scene.CreateGameObject("ShopHandler")->AddComponent<ShopHandler>();
    engine::WeakRef<ShopHandler> sh(shop);
    engine::WeakRef<engine::Image> preview(f.preview);

    // Adds one cell per name in catalogue order, so an index into `cells` is also an index into
    // `items`.
    auto fill = [&](RectTransform* grid, const std::vector<std::string>& items,
                    std::vector<engine::WeakRef<GameObject>>& cells) {
        for (const std::string& item : items) {
            GameObject* cell = Cell(grid->transform(), item);
            auto* button = cell->AddComponent<engine::Button>();
            engine::WeakRef<engine::Image> picture(
                cell->transform()->GetChild(1)->gameObject()->GetComponent<engine::Image>());
            button->onClick.AddListener([sh, picture, preview] {
                engine::Image* image = picture.Get();
                // The preview is set before OnClick, which may open the confirmation.
                if (auto* p = preview.Get(); p && image) p->sprite = image->sprite;
                if (auto* s = sh.Get()) s->OnClick(image);
            });
            cells.push_back(cell);
        }
    };
    // Both sections scroll together between the top bar and the bottom of the screen (where a
    // banner may sit), so the trails stay reachable on any window.
    engine::Transform* content = ScrollArea(root);
    // Positions are written as distances from the screen's top and shifted by kScrollTop, as the
    // content starts there: 300 becomes 70 inside it.
    Heading(content, "STRIKERS", 300 - kScrollTop);
    fill(Grid(content, "StrikerGrid", 640 - kScrollTop), Catalogue::StrikerNames(), shop->strikers);
    Heading(content, "TRAILS", 1000 - kScrollTop);
    fill(Grid(content, "TrailGrid", 1340 - kScrollTop), Catalogue::TrailNames(), shop->trails);

    shop->ActionPanel = f.actionPanel;
    shop->PurchaseConfirmationPanel = f.confirmation;
    shop->PurchaseFailedPanel = f.failure;
    shop->CostInfo = f.costInfo;
    f.buy->onClick.AddListener([sh] {
        if (auto* s = sh.Get()) s->Buy();
    });
    f.cancel->onClick.AddListener([sh] {
        if (auto* s = sh.Get()) s->HidePurchaseConfirmationPanel();
    });
    f.ok->onClick.AddListener([sh] {
        if (auto* s = sh.Get()) s->HidePurchaseFailed();
    });
}

void ShopScene::BuildPaged(engine::Scene& scene) {
    StoreFrame f = BuildFrame(scene, "STORE");
    engine::Transform* root = f.canvas->transform();
    auto* store = scene.CreateGameObject("StoreHandler")->AddComponent<StoreHandler>();
    engine::WeakRef<StoreHandler> st(store);
    engine::WeakRef<engine::Image> preview(f.preview);

    Carousel strikers = BuildCarousel(root, Catalogue::kStrikers, "STRIKERS", 300, st, preview);
    Carousel trails = BuildCarousel(root, Catalogue::kTrails, "TRAILS", 980, st, preview);
    store->strikerHolder = strikers.holder;
    store->strikerSelectedImage = strikers.mark;
    store->strikerCostTxt = strikers.cost;
    store->trailHolder = trails.holder;
    store->trailSelectedImage = trails.mark;
    store->trailCostTxt = trails.cost;
    // A name without a display sprite is left out, so once one is skipped, later positions in this
    // list no longer match those in StrikerNames. The trails below are filled the same way.
    for (const auto& name : Catalogue::StrikerNames())
        if (auto sprite = Catalogue::DisplaySprite(name)) store->strikers.push_back(sprite);
    for (const auto& name : Catalogue::TrailNames())
        if (auto sprite = Catalogue::DisplaySprite(name)) store->trails.push_back(sprite);

    store->ActionPanel = f.actionPanel;
    store->PurchaseConfirmationPanel = f.confirmation;
    store->PurchaseFailedPanel = f.failure;
    store->CostInfo = f.costInfo;
    // These listeners mirror those in Build but call StoreHandler, so a change to how the pop-ups
    // behave has to be made in both builders.
    f.buy->onClick.AddListener([st] {
        if (auto* s = st.Get()) s->Buy();
    });
    f.cancel->onClick.AddListener([st] {
        if (auto* s = st.Get()) s->HidePurchaseConfirmationPanel();
    });
    f.ok->onClick.AddListener([st] {
        if (auto* s = st.Get()) s->HidePurchaseFailed();
    });
}

}  // namespace game
