// Scroll views: the content follows a drag and the wheel within its range, a drag that starts
// on a button scrolls instead of clicking it, and what the viewport's mask cuts off cannot be
// tapped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InstallUI.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {

class UIScrollTest : public ::testing::Test {
  protected:
    // At 1080 x 1920 a canvas unit is a pixel. The viewport is 600 x 800 around the centre
    // (x 240..840, y 560..1360); the content is 2000 tall with a button 900 below its top, just under the
    // viewport.
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        InstallInputAndUI(engine);
        input = engine.GetSystem<InputSystem>();
        RectTransform* c = RectTransform::Create("Canvas");
        c->gameObject()->AddComponent<Canvas>();
        canvas = c;
        RectTransform* behind = Element("Behind", canvas, {1080, 1920});
        auto* backdrop = behind->gameObject()->AddComponent<Button>();
        backdrop->onClick.AddListener([this] { clicks.push_back("Behind"); });
        view = Element("View", canvas, {600, 800});
        view->gameObject()->AddComponent<RectMask2D>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        content = RectTransform::Create("Content", view->transform());
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 2000});
        content->SetAnchoredPosition({0, 0});
        scroll->content = content;
        RectTransform* item = Element("Item", content, {400, 150});
        item->SetAnchors({0.5f, 1}, {0.5f, 1});
        item->SetAnchoredPosition({0, -900});
        button = item->gameObject()->AddComponent<Button>();
        button->onClick.AddListener([this] { clicks.push_back("Item"); });
        Frame();
    }
    RectTransform* Element(const std::string& name, RectTransform* parent, Vec2 size) {
        RectTransform* rt = RectTransform::Create(name, parent->transform());
        rt->SetSizeDelta(size);
        rt->gameObject()->AddComponent<Image>();
        return rt;
    }
    void Frame() { engine.Frame(1.f / 60.f); }
    void Drag(Vec2 from, Vec2 to, int steps = 6) {
        input->InjectPress(from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            input->InjectMove(Vec2::Lerp(from, to, static_cast<float>(i) / steps));
            Frame();
        }
        input->InjectRelease(to);
        Frame();
    }
    void Tap(Vec2 p) {
        input->InjectPress(p);
        Frame();
        input->InjectRelease(p);
        Frame();
    }
    Vec2 ItemCentre() { return button->GetComponent<RectTransform>()->screenCenter(); }

    Engine engine;
    InputSystem* input = nullptr;
    RectTransform* canvas = nullptr;
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    Button* button = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(UIScrollTest, ADragMovesTheContentWithinItsRange) {
    EXPECT_EQ(scroll->scrollRange().y, 1200);
    struct Case {
        float dragUp;  // pixels, screen y up
        float offset;  // expected offset from the top afterwards
    } cases[] = {{300, 300}, {-100, 200}, {5000, 1200}, {-5000, 0}};
    for (const Case& c : cases) {
        Drag({540, 900}, {540, 900 + c.dragUp});
        EXPECT_FLOAT_EQ(scroll->scrollOffset().y, c.offset) << "drag " << c.dragUp;
    }
    EXPECT_EQ(scroll->scrollOffset().x, 0);  // vertical only
}

TEST_F(UIScrollTest, ADragFromAButtonScrollsAndDoesNotClick) {
    scroll->ScrollBy({0, 400});
    Frame();
    Vec2 at = ItemCentre();
    ASSERT_GT(at.y, 560);
    Drag(at, at + Vec2{0, -200});
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 200);
    EXPECT_TRUE(clicks.empty());
    Tap(ItemCentre());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Item"}));
}

TEST_F(UIScrollTest, TheWheelScrollsTheViewUnderTheMouseOnly) {
    input->InjectMove({540, 900});
    input->InjectWheel(-2);  // two notches towards the user: further down the content
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 2 * scroll->scrollSensitivity);
    input->InjectWheel(5);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 0);

    input->InjectMove({100, 900});  // beside the view
    input->InjectWheel(-1);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 0);

    // A pop-up over the view takes the wheel away from it.
    RectTransform* popUp = RectTransform::Create("PopUp");
    auto* top = popUp->gameObject()->AddComponent<Canvas>();
    top->sortingLayerName = "PopUp";
    RectTransform* shade = Element("Shade", popUp, {1080, 1920});
    (void)shade;
    input->InjectMove({540, 900});
    input->InjectWheel(-1);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 0);
}

TEST_F(UIScrollTest, WhatTheMaskCutsOffIsNotHitAndShortContentStays) {
    // The item lies below the viewport: a tap there reaches what is behind the view.
    Vec2 at = ItemCentre();
    ASSERT_LT(at.y, 560);
    Tap(at);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Behind"}));

    content->SetSizeDelta({0, 500});
    Frame();
    EXPECT_EQ(scroll->scrollRange().y, 0);
    Drag({540, 900}, {540, 1200});
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 0);
}

TEST_F(UIScrollTest, ShowingAnItemScrollsAsLittleAsNeeded) {
    Rect item = button->GetComponent<RectTransform>()->screenRect();
    scroll->ScrollToShow(item);
    Frame();
    Rect now = button->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(now.y, 560, 0.5f);  // its bottom edge on the viewport's bottom edge
    scroll->ScrollToShow(now);      // already shown: nothing moves
    EXPECT_NEAR(button->GetComponent<RectTransform>()->screenRect().y, 560, 0.5f);
}

}  // namespace
