/*
 * Lays out the level icons in pages on a horizontal strip and starts the level whose icon is
 * tapped. Start and, after a resize, LateUpdate call BuildPages, which measures the strip and the
 * icon, works out how many icons fit and hands the page count to LoadPanels. That adds the swiper
 * and the pages, and LoadIcons fills each page from the stored records. currentLevelCount runs on
 * from page to page, so pages must be filled in order and the count must be 0 before a rebuild. A
 * tap leaves its level in SELECTED_LEVEL for the play scene.
 */
#include "game/LevelSelector.h"

#include <charconv>
#include <cmath>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/StaticResets.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CoinsHandler.h"
#include "game/LevelInfo.h"
#include "game/LockedLevelFeedback.h"
#include "game/PageSwiper.h"
#include "game/Services.h"

// Static because it has to outlive this scene: the board's loader reads it when the play scene
// starts. The reset below repeats the initial value, so change both together.
int LevelSelector::SELECTED_LEVEL = 1;

KESTRUN_STATIC_RESET(LevelSelector, [] { LevelSelector::SELECTED_LEVEL = 1; });

using engine::GameObject;
using engine::RectTransform;

namespace {

// A null object or one without a RectTransform gives an empty rectangle. BuildPages then finds
// that nothing fits and falls back to one icon a page.
engine::Rect RectOf(GameObject* go) {
    if (!go) return {};
    auto* rt = go->GetComponent<RectTransform>();
    return rt ? rt->rect() : engine::Rect{};
}

// A page: a transparent rectangle the size of the strip, so a drag that starts between icons
// still reaches the swiper.
GameObject* MakePage(engine::Vec2 size) {
    RectTransform* rt = RectTransform::Create("Page");
    rt->SetSizeDelta(size);
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = engine::Color::clear();
    return rt->gameObject();
}

}  // namespace

// n icons in a row need only n - 1 gaps, so one spacing is added to the panel before dividing.
// With a panel 950 wide, icons of 200 and spacing 50, (950 + 50) / 250 gives 4 columns; 950 / 250
// would give 3. Rows work the same way. The result is 0 when not even one icon fits or a cell has
// no size.
int LevelSelector::IconsPerPage(engine::Vec2 panelSize, engine::Vec2 iconSize, engine::Vec2 spacing) {
    float cw = iconSize.x + spacing.x, ch = iconSize.y + spacing.y;
    if (cw <= 0 || ch <= 0) return 0;
    int columns = static_cast<int>(std::floor((panelSize.x + spacing.x) / cw));
    int rows = static_cast<int>(std::floor((panelSize.y + spacing.y) / ch));
    return std::max(columns, 0) * std::max(rows, 0);
}

// Rounds up so that a partly filled last page counts: 50 levels at 12 a page give 5 pages, the
// last with 2 icons. The lower bound of 1 keeps the division from meeting zero.
int LevelSelector::PageCount(int perPage) {
    if (perPage < 1) perPage = 1;
    return static_cast<int>(std::ceil(static_cast<float>(numberOfLevels) / static_cast<float>(perPage)));
}

void LevelSelector::Start() {
    CoinsHandler::UpdateScreen();
    Services::ShowBanner();
    // The rest position is taken before BuildPages adds a swiper to the strip, so a rebuild can
    // return the strip to where the scene put it.
    if (GameObject* holder = levelHolder.Get())
        if (auto* rt = holder->GetComponent<RectTransform>()) holderRest_ = rt->anchoredPosition();
    BuildPages();
}

void LevelSelector::LateUpdate() {
    // A window resize changes the page size: the pages are built again for the new size, on
    // the page the player was looking at (the swiper keeps it for the run).
    GameObject* holder = levelHolder.Get();
    // BuildPages leaves amountPerPage at 1 or more, so a smaller value means there is no layout to
    // replace yet.
    if (!holder || amountPerPage < 1) return;
    engine::Rect now = RectOf(holder);
    // Compared with the size stored by the last BuildPages. Differences under half a unit are
    // ignored, so rounding noise doesn't rebuild the pages every frame.
    if (std::fabs(now.width - panelDimensions.width) < 0.5f &&
        std::fabs(now.height - panelDimensions.height) < 0.5f)
        return;
    for (int i = 0; i < holder->transform()->childCount(); ++i)
        engine::Object::Destroy(holder->transform()->GetChild(i)->gameObject());
    // LoadPanels adds a new swiper each time; the old one would otherwise stay on the strip with
    // references to the destroyed dots.
    if (auto* swiper = holder->GetComponent<PageSwiper>()) engine::Object::Destroy(swiper);
    if (GameObject* dots = pageDots.Get())
        for (int i = 0; i < dots->transform()->childCount(); ++i)
            engine::Object::Destroy(dots->transform()->GetChild(i)->gameObject());
    if (auto* rt = holder->GetComponent<RectTransform>()) rt->SetAnchoredPosition(holderRest_);
    // LoadIcons numbers on from this count. Left at 50 after a first build of 50 levels, the new
    // first page would begin with level 51.
    currentLevelCount = 0;
    BuildPages();
}

void LevelSelector::BuildPages() {
    panelDimensions = RectOf(levelHolder.Get());
    if (levelIcon) {
        // The template's own rectangle gives the icon size; the measuring copy goes again.
        GameObject* probe = engine::Instantiate(levelIcon);
        iconDimensions = RectOf(probe);
        engine::Object::Destroy(probe);
    }
    amountPerPage = IconsPerPage({panelDimensions.width, panelDimensions.height},
                                 {iconDimensions.width, iconDimensions.height}, iconSpacing);
    if (amountPerPage < 1) {
        engine::Debug::LogError("LevelSelector: no level icon fits on a page; showing one icon a page");
        amountPerPage = 1;
    }
    int pages = PageCount(amountPerPage);
    engine::Debug::Log(std::to_string(pages) + ":totalPages     " + std::to_string(amountPerPage) +
                       ":amountPerPage");
    LoadPanels(pages);
}

// Page i sits i - 1 strip widths to the right of the first: at a width of 800 the pages lie at 0,
// 800 and 1600. Without a strip or a canvas it logs an error and builds nothing.
void LevelSelector::LoadPanels(int numberOfPanels) {
    GameObject* holder = levelHolder.Get();
    GameObject* canvas = thisCanvas.Get();
    if (!holder || !canvas) {
        engine::Debug::LogError("LevelSelector: the scene gives no page strip or canvas");
        return;
    }
    engine::Vec2 pageSize{panelDimensions.width, panelDimensions.height};
    auto* swiper = holder->AddComponent<PageSwiper>();
    for (int i = 1; i <= numberOfPanels; ++i) {
        swiper->totalPages = numberOfPanels;
        GameObject* page = MakePage(pageSize);
        page->transform()->SetParent(canvas->transform(), false);
        page->transform()->SetParent(holder->transform(), true);
        page->name = "Page-" + std::to_string(i);
        auto* rt = page->GetComponent<RectTransform>();
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetSizeDelta(pageSize);
        rt->SetAnchoredPosition({panelDimensions.width * static_cast<float>(i - 1), 0});
        SetUpGrid(page, engine::TextAnchor::MiddleCenter);
        // The last page takes what the earlier pages left over: with 50 levels at 12 a page, the
        // count stands at 48 by then and 2 remain.
        LoadIcons(i == numberOfPanels ? numberOfLevels - currentLevelCount : amountPerPage, page);
    }

    // Dots are added in page order, one per page, so the swiper's list index follows the page
    // order. They don't take raycasts and so can't catch a drag.
    if (GameObject* dots = pageDots.Get()) {
        for (int i = 1; i <= numberOfPanels; ++i) {
            RectTransform* dot = RectTransform::Create("Dot " + std::to_string(i), dots->transform());
            dot->SetSizeDelta({34, 34});
            auto* image = dot->gameObject()->AddComponent<engine::Image>();
            image->sprite = pageDotSprite;
            image->raycastTarget = false;
            swiper->pageDots.push_back(image);
        }
    }
    swiper->swipeHint = swipeHint;
}

// Uses the same icon size and spacing as IconsPerPage; if the two differed, the icons on a page
// could overflow it.
void LevelSelector::SetUpGrid(GameObject* panel, engine::TextAnchor alignment) {
    auto* grid = panel->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {iconDimensions.width, iconDimensions.height};
    grid->childAlignment = alignment;
    grid->spacing = iconSpacing;
}

// Adds the next numberOfIcons levels to the page. Only an unbroken run of records from level 1
// counts as finished, and the level right after that run is open too: with records for 1 to 3,
// level 4 can be played without stars and level 5 is locked.
void LevelSelector::LoadIcons(int numberOfIcons, GameObject* parentObject) {
    const std::vector<Level> records = LevelInfo::GetAllLevelInfo();
    const int finished = static_cast<int>(records.size());
    GameObject* canvas = thisCanvas.Get();
    for (int k = 0; k < numberOfIcons; ++k) {
        currentLevelCount += 1;
        const int n = currentLevelCount;
        GameObject* icon = levelIcon ? engine::Instantiate(levelIcon) : nullptr;
        if (!icon) {
            engine::Debug::LogError("LevelSelector: no level icon template");
            return;
        }
        auto* button = icon->GetComponent<engine::Button>();
        engine::Transform* stars = icon->transform()->Find("Stars");
        engine::Transform* badge = icon->transform()->Find("StatusImage");
        auto* label = icon->GetComponentInChildren<engine::Text>(true);

        if (n > finished + 1) {
            if (stars) stars->gameObject()->SetActive(false);
            if (button) button->interactable = false;
            if (lockedIconSprite) {
                if (auto* image = icon->GetComponent<engine::Image>()) image->sprite = lockedIconSprite;
            }
            if (label) label->color = {0.55f, 0.6f, 0.75f, 0.7f};
            // The tap is answered all the same: the lock shakes and flashes, a knock sounds.
            auto* feedback = icon->AddComponent<LockedLevelFeedback>();
            if (badge) feedback->lockImage = badge->gameObject()->GetComponent<engine::Image>();
        } else {
            engine::Debug::Log("Current Level = " + std::to_string(n));
            if (button) {
                engine::WeakRef<GameObject> iconRef(icon);
                // The level is read from the label at tap time, so the label must hold the bare
                // number that is written at the end of this loop. The weak reference covers an
                // icon that was destroyed meanwhile.
                button->onClick.AddListener([this, iconRef] {
                    GameObject* tapped = iconRef.Get();
                    if (!tapped) return;
                    auto* text = tapped->GetComponentInChildren<engine::Text>(true);
                    std::string shown = text ? text->text : "";
                    engine::Transform* page = tapped->transform()->parent();
                    engine::Debug::Log((page ? page->gameObject()->name : std::string()) +
                                       "Tapped on :  " + shown);
                    Services::PlaySfx("Select");
                    int level = 0;
                    auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), level);
                    // The whole label must be digits: "12" passes, while "12a" stops early and an
                    // empty label fails to parse, and neither starts a level.
                    if (ec != std::errc() || end != shown.data() + shown.size()) {
                        engine::Debug::LogWarning("LevelSelector: icon label '" + shown +
                                                  "' is not a level number");
                        return;
                    }
                    StartGamePlay(level);
                });
            }
            auto setStar = [&](int j, bool scored) {
                if (!stars) return;
                engine::Transform* star = stars->Find("Star" + std::to_string(j));
                auto* image = star ? star->gameObject()->GetComponent<engine::Image>() : nullptr;
                if (image) image->sprite = scored ? ScoredStar : EmptyStar;
            };
            const bool stored = engine::PlayerPrefs::HasKey("Level" + std::to_string(n));
            // A key can exist while its record doesn't parse; the list then ends before this
            // level, and the bounds check keeps the index inside it. Such a level shows three
            // empty stars.
            if (stored && n - 1 < static_cast<int>(records.size())) {
                int earned = records[static_cast<size_t>(n - 1)].stars;
                engine::Debug::Log("earnedStar    ====   " + std::to_string(earned));
                // With 2 stars earned, stars 1 and 2 get the scored sprite and star 3 the empty
                // one.
                for (int j = 1; j <= 3; ++j) setStar(j, j <= earned);
            } else {
                for (int j = 1; j <= 3; ++j) setStar(j, false);
            }
            if (badge) badge->gameObject()->SetActive(false);
        }

        if (canvas) icon->transform()->SetParent(canvas->transform(), false);
        icon->transform()->SetParent(parentObject->transform(), true);
        if (label) label->text = std::to_string(n);
        icon->name = "Level " + std::to_string(n);
    }
}

void LevelSelector::StartGamePlay(int level) {
    Services::LogLevelEvent("Level Started", level);
    // Must be set before the scene is loaded, because the play scene picks its level record by
    // this number.
    SELECTED_LEVEL = level;
    engine::SceneManager::LoadScene("PlayScene");
}
