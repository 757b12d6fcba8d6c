// The level-selection screen: pages and icons from the level records, the unlocking rule, the
// page swiper and the page kept for the run.
#include <cmath>

#include "ShellFixture.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/AudioHandler.h"
#include "game/Level.h"
#include "game/LevelInfo.h"
#include "game/LevelSelector.h"
#include "game/PageSwiper.h"

using engine::GameObject;

namespace {

// The helpers look objects up by name in the live scene on each call, so they need a Start first
// and stay valid after a scene is loaded again. They don't check what they find: an icon number
// outside 1 to 60 would dereference null.
class LevelSelectorTest : public testsupport::ShellFixture {
  protected:
    // Stores a completed level. Tests call it before Start, so the records are already there when
    // the screen is built.
    void Record(int level, int stars) { LevelInfo::SaveLevelInfo(Level{level, stars, 0}); }
    GameObject* Icon(int n) {
        // An object already marked for destruction can still be listed, so it is skipped in favour
        // of a live icon with the same name.
        for (GameObject* go : engine->activeScene()->AllObjects())
            if (go->name == "Level " + std::to_string(n) && !go->IsDestroyRequested()) return go;
        return nullptr;
    }
    // True only if the button accepts taps and the star row is switched on. A false result doesn't
    // tell which of the two failed, so the tests check the lock badge separately.
    bool Playable(int n) {
        auto* b = Icon(n)->GetComponent<engine::Button>();
        return b && b->interactable && Icon(n)->transform()->Find("Stars")->gameObject()->activeSelf();
    }
    std::vector<std::string> StarSprites(int n) {
        std::vector<std::string> out;
        for (int j = 1; j <= 3; ++j)
            out.push_back(Icon(n)
                              ->transform()
                              ->Find("Stars/Star" + std::to_string(j))
                              ->gameObject()
                              ->GetComponent<engine::Image>()
                              ->sprite->name);
        return out;
    }
    // activeSelf reads the badge's own switch, whatever the state of its parents.
    bool Badge(int n) { return Icon(n)->transform()->Find("StatusImage")->gameObject()->activeSelf(); }
    PageSwiper* Swiper() { return GameObject::Find("Level Canvas/LevelHolder")->GetComponent<PageSwiper>(); }
    // The pages are children of the holder, so its x alone tells which page is in view.
    float StripX() { return GameObject::Find("Level Canvas/LevelHolder")->transform()->position().x; }
};

TEST(LevelSelectorPages, PageCountFollowsTheIconsThatFit) {
    struct Case {
        engine::Vec2 panel, icon, spacing;
        int perPage, pages, lastPage;
    } cases[] = {
        // 4 columns and 4 rows: (1000 + 40) / (220 + 40) = 4; the trailing gap is not needed.
        {{1000, 1000}, {220, 220}, {40, 40}, 16, 4, 12},
        {{1000, 1000}, {220, 220}, {41, 41}, 9, 7, 6},
        {{1200, 600}, {200, 200}, {40, 0}, 15, 4, 15},
        {{100, 100}, {200, 200}, {0, 0}, 0, 60, 1},  // nothing fits: one icon a page
    };
    // Second row: (1000 + 41) / (220 + 41) is just under 4, so 3 columns and 3 rows give 9 icons;
    // 60 levels then need 7 pages, the last with 60 - 9 * 6 = 6. Third row: 5 columns by 3 rows
    // give 15, which divides 60 evenly, so the last page is full.
    for (const auto& c : cases) {
        int perPage = LevelSelector::IconsPerPage(c.panel, c.icon, c.spacing);
        EXPECT_EQ(perPage, c.perPage);
        int pages = LevelSelector::PageCount(perPage);
        EXPECT_EQ(pages, c.pages);
        // Zero icons per page still means one shown: 60 - 1 * 59 leaves 1 on the last page.
        int shown = std::max(perPage, 1);
        EXPECT_EQ(LevelSelector::numberOfLevels - shown * (pages - 1), c.lastPage) << perPage;
    }
}

TEST_F(LevelSelectorTest, ANewPlayerHasOnlyLevelOneOpenWithEmptyStars) {
    Start("LevelScene");
    EXPECT_TRUE(Playable(1));
    EXPECT_FALSE(Badge(1));
    EXPECT_EQ(StarSprites(1), (std::vector<std::string>{"StarEmpty", "StarEmpty", "StarEmpty"}));
    for (int n = 2; n <= 60; ++n) {
        EXPECT_FALSE(Playable(n)) << n;
        EXPECT_TRUE(Badge(n)) << n;
    }
    EXPECT_EQ(Icon(60)->GetComponentInChildren<engine::Text>()->text, "60");
}

TEST_F(LevelSelectorTest, OnlyTheUnbrokenRunOfRecordsUnlocks) {
    // Level 2 gets two stars so that the sprite check below can tell a stored result from a fixed
    // one.
    for (int n = 1; n <= 5; ++n) Record(n, n == 2 ? 2 : 3);
    Record(7, 3);  // beyond the gap at 6
    Start("LevelScene");
    // Five records in a row open six levels: the completed ones and the next.
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(Playable(n)) << n;
    EXPECT_FALSE(Playable(7));
    EXPECT_TRUE(Badge(7));
    EXPECT_EQ(StarSprites(2), (std::vector<std::string>{"StarFilled", "StarFilled", "StarEmpty"}));
    // Level 6 is open but has no record, so its stars are empty.
    EXPECT_EQ(StarSprites(6), (std::vector<std::string>{"StarEmpty", "StarEmpty", "StarEmpty"}));
    EXPECT_FALSE(Badge(6));
}

TEST_F(LevelSelectorTest, FourFullPagesWithTheLastOneHoldingTheRest) {
    Start("LevelScene");
    GameObject* holder = GameObject::Find("Level Canvas/LevelHolder");
    // Both counts are asserted because GetChild(3) below needs four pages. Child indexes start at
    // 0, page names at 1.
    ASSERT_EQ(Swiper()->totalPages, 4);
    ASSERT_EQ(holder->transform()->childCount(), 4);
    EXPECT_EQ(holder->transform()->GetChild(0)->childCount(), 16);
    EXPECT_EQ(holder->transform()->GetChild(3)->gameObject()->name, "Page-4");
    EXPECT_EQ(holder->transform()->GetChild(3)->childCount(), 12);
}

TEST_F(LevelSelectorTest, SwipesChangePagesOnlyPastTheThresholdAndWithinTheStrip) {
    Start("LevelScene");
    const float w = static_cast<float>(engine::Screen::width());
    // Taken before any drag, while page 1 is in view; each later position is measured from it.
    const float home = StripX();
    struct Step {
        const char* what;
        float from, to;
        int page;
    } steps[] = {
        {"a swipe under 0.2 screen widths snaps back", 400, 400 - 0.19f * w, 1},
        {"back from the first page stays", 100, 400, 1},
        {"a long swipe left turns the page", 450, 100, 2},
        {"and again", 450, 100, 3},
        {"and to the last", 450, 100, 4},
        {"past the last page glides back", 450, 100, 4},
        {"a swipe right goes back one", 100, 450, 3},
    };
    // The steps share one scene, so each starts on the page the previous one left and their order
    // matters.
    for (const auto& s : steps) {
        Drag({s.from, 500}, {s.to, 500});
        Frame(20);  // the glide lasts 0.2 s
        EXPECT_EQ(Swiper()->currentPage, s.page) << s.what;
        // One page is one screen width: on page 3 the strip stands 2 * w left of home.
        EXPECT_NEAR(StripX(), home - w * static_cast<float>(s.page - 1), 0.5f) << s.what;
        EXPECT_EQ(AudioHandler::LevelLastPage, s.page) << s.what;
    }
}

TEST_F(LevelSelectorTest, ThePageIsKeptForTheRunAndATapStartsTheLevel) {
    // Completing level 1 opens level 2, the icon tapped below.
    Record(1, 3);
    Start("LevelScene");
    Drag({450, 500}, {100, 500});
    Frame(20);
    ASSERT_EQ(AudioHandler::LevelLastPage, 2);
    // Only the scene is loaded again, not the app, so the kept page has to survive.
    engine->LoadSceneNow("LevelScene");
    Frame(2);
    EXPECT_EQ(Swiper()->currentPage, 2);
    // Swipes back to page 1, where the icon of level 2 is.
    Drag({100, 500}, {450, 500});
    Frame(20);

    Tap("Level Canvas/LevelHolder/Page-1/Level 2");
    EXPECT_EQ(ActiveScene(), "PlayScene");
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 2);
    EXPECT_EQ(EventsNamed("Level Started"), std::vector<std::string>{"2"});

    Start("LevelScene");  // an app restart opens page 1
    EXPECT_EQ(Swiper()->currentPage, 1);
}

// A locked icon opens nothing, but answers: its lock shakes and flashes and a knock sounds.
TEST_F(LevelSelectorTest, ALockedIconDoesNotStartItsLevelButAnswersTheTap) {
    Start("LevelScene");
    auto* lock = Icon(3)->transform()->Find("StatusImage")->gameObject();
    auto* lockRect = lock->GetComponent<engine::RectTransform>();
    auto* lockImage = lock->GetComponent<engine::Image>();
    // The resting place and colour are read before the tap, since the answer changes both.
    const engine::Vec2 rest = lockRect->anchoredPosition();
    const engine::Color restColor = lockImage->color;
    Tap("Level Canvas/LevelHolder/Page-1/Level 3");
    EXPECT_EQ(ActiveScene(), "LevelScene");
    auto& oneShots = AudioHandler::sfxAudioSource->voices();
    ASSERT_FALSE(oneShots.empty());
    EXPECT_EQ(oneShots.back().clip->name(), "WallHit");
    float swing = 0;
    bool flashed = false;
    for (int i = 0; i < 20; ++i) {
        // Keeps the widest offset over the frames, because a shaking lock passes through its
        // resting place and a single sample could miss the movement.
        swing = std::max(swing, std::fabs(lockRect->anchoredPosition().x - rest.x));
        flashed = flashed || !(lockImage->color == restColor);
        Frame();
    }
    EXPECT_GT(swing, 4);
    EXPECT_TRUE(flashed);
    Frame(20);
    // Compared exactly: a lock left slightly off would drift further with repeated taps.
    EXPECT_EQ(lockRect->anchoredPosition(), rest);
    EXPECT_TRUE(lockImage->color == restColor);
}

// "swipe for more levels" promises a next page: the last page has none.
TEST_F(LevelSelectorTest, TheSwipeHintShowsWhileALaterPageExists) {
    Start("LevelScene");
    auto hint = [] { return GameObject::Find("Level Canvas/SwipeHint") != nullptr; };
    EXPECT_TRUE(hint());
    // TurnPage is called directly and no frame runs in between, so both the page number and the
    // hint must change within the call; the loop ends only because currentPage does.
    PageSwiper* swiper = Swiper();
    while (swiper->currentPage < swiper->totalPages) swiper->TurnPage(1);
    EXPECT_FALSE(hint());
    swiper->TurnPage(-1);
    EXPECT_TRUE(hint());
}

}  // namespace
