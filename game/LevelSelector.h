#pragma once
// The level-selection screen: builds the pages of level icons once when the scene starts and
// starts a level when an unlocked icon is tapped. It also owns the two statics that the whole
// game uses for level numbers.
//
// Unlocking: levels 1 to R + 1 are playable, where R is the length of the unbroken run of stored
// level records from level 1 (LevelInfo::GetAllLevelInfo); a record beyond a gap unlocks nothing.
//
// The icon template must have a Button on its root, a child "Stars" with the star images
// "Stars/Star1" to "Stars/Star3", a child "StatusImage" (the lock badge, visible in the template)
// and a Text among its children.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextAnchor.h"

namespace engine {
class GameObject;
}

class LevelSelector : public engine::Behaviour {
  public:
    /// 1-based number of the level to play; lives for the run, back to 1 at every app start.
    static int SELECTED_LEVEL;
    /// How many levels the game has (records "Level1" to "Level60" of the level file).
    static constexpr int numberOfLevels = 60;

    /// The page strip; its rectangle is the size of one page.
    engine::WeakRef<engine::GameObject> levelHolder;
    /// Template of one level icon; its rectangle is the size of one icon.
    engine::Prefab levelIcon;
    /// The screen's canvas.
    engine::WeakRef<engine::GameObject> thisCanvas;
    engine::Rect panelDimensions, iconDimensions;
    /// Horizontal and vertical gap between icons, in canvas units.
    engine::Vec2 iconSpacing;
    int amountPerPage = 0;
    /// Icons made so far during this visit; the level number of the icon being made.
    int currentLevelCount = 0;
    engine::SpritePtr ScoredStar, EmptyStar;

    // The screen's look beyond the rules: a locked icon's picture, and one dot per page (made
    // under pageDots, showing the current page) when the scene has a dot row.
    engine::SpritePtr lockedIconSprite;
    engine::WeakRef<engine::GameObject> pageDots;
    engine::SpritePtr pageDotSprite;
    /// "swipe for more levels": shown while a later page exists (handed to the page swiper).
    engine::WeakRef<engine::GameObject> swipeHint;

    void LoadPanels(int numberOfPanels);
    void SetUpGrid(engine::GameObject* panel, engine::TextAnchor alignment);
    void LoadIcons(int numberOfIcons, engine::GameObject* parentObject);
    void StartGamePlay(int level);

    /// Pages needed for the level count at `perPage` icons a page (at least one icon a page).
    static int PageCount(int perPage);
    /// Icons per page: full columns times full rows, a trailing gap not needed.
    static int IconsPerPage(engine::Vec2 panelSize, engine::Vec2 iconSize, engine::Vec2 spacing);

    void Start() override;
    void LateUpdate() override;

  private:
    /// Measures the strip and the icon, then makes the pages, their icons and dots.
    void BuildPages();
    engine::Vec2 holderRest_{};
};
