// What the engine remembers between frames so that a frame does not redo all its work: the
// answers of GetComponent, the active-in-hierarchy flag, which components have frame hooks,
// and the UI layout and draw list. Each case changes the scene in one way and checks that the
// remembered answer follows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"

using namespace engine;

namespace {

class Marker : public Behaviour {};
// Overrides both hooks that the test watches, where Marker overrides neither; one object carries
// both kinds in the hook test.
class Counter : public Behaviour {
  public:
    int updates = 0, lates = 0;
    void Update() override { ++updates; }
    void LateUpdate() override { ++lates; }
};

TEST(FrameCaches, GetComponentFollowsAddsAndDestroys) {
    Engine engine;
    GameObject* go = GameObject::Create("Thing");
    EXPECT_EQ(go->GetComponent<Marker>(), nullptr);  // a remembered "none"...
    auto* first = go->AddComponent<Marker>();
    EXPECT_EQ(go->GetComponent<Marker>(), first);  // ...is forgotten when one is added
    auto* second = go->AddComponent<Marker>();
    // With two of a kind the one added first is the answer, so adding another must not replace it.
    EXPECT_EQ(go->GetComponent<Marker>(), first);
    Object::Destroy(first);
    EXPECT_EQ(go->GetComponent<Marker>(), second);  // at once, before the end of the frame
    // The frame lets the destroyed component go for good; the answer must not change when that
    // happens.
    engine.Frame(1.f / 60);
    EXPECT_EQ(go->GetComponent<Marker>(), second);
    // Destroying the object also takes its components out of the lookup, here with no frame in
    // between. The object is still asked afterwards, so Destroy cannot free it on the spot.
    Object::Destroy(go);
    EXPECT_EQ(go->GetComponent<Marker>(), nullptr);
}

TEST(FrameCaches, ActiveInHierarchyFollowsParentsAndReparenting) {
    Engine engine;
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid");
    GameObject* leaf = GameObject::Create("Leaf");
    mid->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(mid->transform());
    GameObject* other = GameObject::Create("Other");
    other->SetActive(false);

    // The change is made two levels above Leaf, so it has to pass through Mid, whose own switch is
    // not touched.
    root->SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    leaf->transform()->SetParent(other->transform());  // under an inactive parent
    EXPECT_FALSE(leaf->activeInHierarchy());
    // Moving under an inactive parent changes the answer for the hierarchy and leaves the object's
    // own flag alone.
    EXPECT_TRUE(leaf->activeSelf());
    other->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    // Leaf has left Mid by now, so this makes no cycle: the chain is Other, Leaf, Mid.
    mid->transform()->SetParent(leaf->transform());
    other->SetActive(false);
    EXPECT_FALSE(mid->activeInHierarchy());  // two levels down
    // Without a parent Mid depends on its own flag again, so it is active although Other is still
    // off.
    mid->transform()->SetParent(nullptr);
    EXPECT_TRUE(mid->activeInHierarchy());
}

TEST(FrameCaches, HooksRunOnlyWhereOverriddenAndKeepRunning) {
    Engine engine;
    GameObject* go = GameObject::Create("Thing");
    auto* counter = go->AddComponent<Counter>();
    go->AddComponent<Marker>();
    for (int i = 0; i < 3; ++i) engine.Frame(1.f / 60);
    EXPECT_EQ(counter->updates, 3);
    EXPECT_EQ(counter->lates, 3);
    counter->SetEnabled(false);
    engine.Frame(1.f / 60);
    counter->SetEnabled(true);
    engine.Frame(1.f / 60);
    // Three frames, none while disabled, and one after enabling: 3 + 0 + 1 = 4. A component
    // dropped from the list of hooks when disabled has to come back into it.
    EXPECT_EQ(counter->updates, 4);
}

class UICacheTest : public ::testing::Test {
  protected:
    // Builds a canvas with one panel that has a group and an image. Layout and draw list are both
    // asked for here, so each test starts with remembered answers and its changes have something
    // to make stale.
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        canvasRect = RectTransform::Create("Canvas");
        canvas = canvasRect->gameObject()->AddComponent<Canvas>();
        panel = RectTransform::Create("Panel", canvasRect->transform());
        panel->SetSizeDelta({400, 200});
        group = panel->gameObject()->AddComponent<CanvasGroup>();
        image = panel->gameObject()->AddComponent<Image>();
        UILayout::Update();
        ASSERT_EQ(UILayout::DrawList().size(), 1u);
    }
    Engine engine;
    RectTransform* canvasRect = nullptr;
    RectTransform* panel = nullptr;
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
};

TEST_F(UICacheTest, DrawListFollowsEveryKindOfChange) {
    // The cases run in order on one scene that is not reset, so each row counts on the rows before
    // it. The alpha, for example, stays 0.25 in the rows after the fade.
    struct Case {
        const char* change;
        std::function<void()> apply;
        size_t items;
        float alpha;
    };
    std::vector<Case> cases = {
        {"canvas moved to the hidden layer", [&] { canvas->sortingLayerName = "Hidden"; }, 0, 1},
        {"canvas back on the default layer", [&] { canvas->sortingLayerName = "Default"; }, 1, 1},
        {"group faded (a plain field)", [&] { group->alpha = 0.25f; }, 1, 0.25f},
        {"image disabled", [&] { image->SetEnabled(false); }, 0, 0.25f},
        {"image enabled", [&] { image->SetEnabled(true); }, 1, 0.25f},
        {"panel deactivated", [&] { panel->gameObject()->SetActive(false); }, 0, 0.25f},
        {"panel activated", [&] { panel->gameObject()->SetActive(true); }, 1, 0.25f},
        {"a second image under the panel",
         [&] {
             // The icon sits under the panel, so it is drawn as a second item and the count goes
             // from 1 to 2.
             RectTransform* icon = RectTransform::Create("Icon", panel->transform());
             icon->gameObject()->AddComponent<Image>();
         },
         2, 0.25f},
        {"the image destroyed", [&] { Object::Destroy(image); }, 1, 0.25f},
    };
    for (const Case& c : cases) {
        c.apply();
        // No UILayout::Update comes before this: DrawList has to notice the change by itself.
        auto items = UILayout::DrawList();
        // An assertion that ends the test, since a wrong count would also spoil the rows that
        // follow.
        ASSERT_EQ(items.size(), c.items) << c.change;
        // An empty list has no first item, so the alpha given in those rows is not checked.
        if (!items.empty()) {
            EXPECT_FLOAT_EQ(items[0].alpha, c.alpha) << c.change;
        }
    }
}

TEST_F(UICacheTest, LayoutFollowsMovesResizesAndGroupSettings) {
    // The panel's placement is redone when its Transform is moved by other code...
    panel->transform()->SetPosition({100, 100, 0});
    UILayout::Update();
    // The anchored position counts from the centre of the canvas: 100 - 1080 / 2 = -440.
    EXPECT_NEAR(panel->anchoredPosition().x, 100 - 540, 0.01f);
    // ...when the screen changes size (the canvas's centre moves)...
    Screen::SetSize(540, 960);
    UILayout::Update();
    // The new centre is 540 / 2 = 270.
    EXPECT_NEAR(canvasRect->transform()->position().x, 270, 0.01f);
    // ...and when a layout group's plain settings change.
    auto* row = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
    RectTransform* a = RectTransform::Create("A", panel->transform());
    RectTransform* b = RectTransform::Create("B", panel->transform());
    a->SetSizeDelta({50, 50});
    b->SetSizeDelta({50, 50});
    UILayout::Update();
    UILayout::Update();  // settled: the second pass finds nothing changed
    // Measured before the change, so the test needs no knowledge of where the row places its
    // children.
    float gap = b->screenRect().x - a->screenRect().x;
    // A plain assignment, with no setter to announce it, so the next Update has to find the
    // difference by itself.
    row->spacing = 40;
    UILayout::Update();
    // Spacing is in canvas units and screenRect in screen units, so the 40 is multiplied by the
    // scale factor. The gap grows by the full amount, which takes a spacing of 0 to start with.
    EXPECT_NEAR(b->screenRect().x - a->screenRect().x, gap + 40 * canvas->scaleFactor(), 0.01f);
}

}  // namespace
