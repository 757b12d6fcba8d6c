// Pointer routing of the UI event system: which object gets which event, clicks, drags,
// the world picker, and the controls built on it (Button, Toggle).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InstallUI.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Shared record of the probes, written as "object:event". It outlives a test, so SetUp clears it,
// and tests clear it again between their phases.
std::vector<std::string> g_events;

struct ClickProbe : Behaviour, IPointerClickHandler {
    void OnPointerClick(PointerEventData&) override { g_events.push_back(name() + ":click"); }
};

// Press, click and drag have separate probes because the set of handlers on an object decides
// which events stop there and which go on to its parents.
struct PressProbe : Behaviour, IPointerDownHandler, IPointerUpHandler {
    void OnPointerDown(PointerEventData&) override { g_events.push_back(name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { g_events.push_back(name() + ":up"); }
};

struct DragProbe : Behaviour, IBeginDragHandler, IDragHandler, IEndDragHandler {
    std::vector<PointerEventData> drags;
    void OnBeginDrag(PointerEventData&) override { g_events.push_back(name() + ":begin"); }
    void OnDrag(PointerEventData& e) override {
        g_events.push_back(name() + ":drag");
        // Stores a copy, so each entry keeps the values of its own moment for later checks.
        drags.push_back(e);
    }
    void OnEndDrag(PointerEventData&) override { g_events.push_back(name() + ":end"); }
};

// Tests inject pointer input, run frames so the event system routes it, and compare the probes'
// record. Input is only queued by the Inject calls; nothing is expected to reach a handler before
// the next Frame().
class UIEventSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_events.clear();
        // The screen size is static and one test below changes it, so it is set again for each
        // test.
        Screen::SetSize(1080, 1920);
        InstallInputAndUI(engine);
        // Both systems belong to the engine; these pointers are only borrowed.
        input = engine.GetSystem<InputSystem>();
        events = engine.GetSystem<EventSystem>();
        canvas = MakeCanvas("Canvas", "Default", 0);
    }
    Canvas* MakeCanvas(const std::string& name, const std::string& layer, int order) {
        RectTransform* rt = RectTransform::Create(name);
        auto* c = rt->gameObject()->AddComponent<Canvas>();
        c->sortingLayerName = layer;
        c->sortingOrder = order;
        return c;
    }
    /// An image of the given size whose centre is at a screen point (canvas units are pixels here).
    GameObject* Box(const std::string& name, Transform* parent, Vec2 centre, Vec2 size) {
        RectTransform* rt = RectTransform::Create(name, parent);
        rt->SetSizeDelta(size);
        // Set as a position and not as an offset from the parent, so nested boxes take screen
        // points too: a child at {540, 960} lies right over a parent at {540, 960}.
        rt->transform()->SetPosition({centre.x, centre.y, 0});
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject();
    }
    GameObject* Box(const std::string& name, Vec2 centre, Vec2 size = {200, 200}) {
        return Box(name, canvas->transform(), centre, size);
    }
    void Frame() { engine.Frame(1.f / 60.f); }
    // Press and release get a frame each, so the press is fully handled before the release
    // arrives.
    void Tap(Vec2 p, int pointer = kMouseLeftPointer) {
        input->InjectPress(p, pointer);
        Frame();
        input->InjectRelease(p, pointer);
        Frame();
    }
    void Drag(Vec2 from, Vec2 to, int steps, int pointer = kMouseLeftPointer) {
        input->InjectPress(from, pointer);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            // The cast keeps the division from being done in integers, which would give 0 until
            // the last step. Moving from y 900 to 1000 in 4 steps gives 925, 950, 975 and 1000, so
            // the last move is already at the release point.
            input->InjectMove(Vec2::Lerp(from, to, static_cast<float>(i) / steps), pointer);
            Frame();
        }
        input->InjectRelease(to, pointer);
        Frame();
    }

    Engine engine;
    InputSystem* input = nullptr;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UIEventSystemTest, LaterSiblingIsOnTopAndSiblingOrderCanChangeIt) {
    Box("A", {500, 900})->AddComponent<ClickProbe>();
    GameObject* b = Box("B", {540, 960});
    b->AddComponent<ClickProbe>();
    // A covers x 400..600 and y 800..1000, B covers x 440..640 and y 860..1060; this point is in
    // both.
    Tap({520, 940});
    EXPECT_EQ(g_events, (std::vector<std::string>{"B:click"}));
    g_events.clear();
    // As first sibling B comes before A in the order, which leaves A as the later one and so on
    // top.
    b->transform()->SetAsFirstSibling();
    Tap({520, 940});
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:click"}));
}

TEST_F(UIEventSystemTest, CanvasLayerAndOrderDecideWhichCanvasIsOnTop) {
    struct Case {
        const char* layerA;
        int orderA;
        const char* layerB;  // B is created after A
        int orderB;
        const char* winner;
    };
    // The layer is compared before the order: PopUp at 0 beats Default at 9. With layer and order
    // equal, the canvas created later wins. A canvas on the Hidden layer takes no pointer at all,
    // even at order 9.
    const std::vector<Case> cases = {
        {"Default", 0, "Default", 0, "B"}, {"Default", 1, "Default", 0, "A"},
        {"PopUp", 0, "Default", 9, "A"},   {"Default", 5, "PopUp", -3, "B"},
        {"Default", 0, "Hidden", 9, "A"},  {"Hidden", 0, "Default", -9, "B"},
    };
    // The fixture's own canvas is switched off so that only CA and CB compete.
    canvas->gameObject()->SetActive(false);
    for (const Case& c : cases) {
        g_events.clear();
        Canvas* ca = MakeCanvas("CA", c.layerA, c.orderA);
        Canvas* cb = MakeCanvas("CB", c.layerB, c.orderB);
        Box("A", ca->transform(), {540, 960}, {300, 300})->AddComponent<ClickProbe>();
        Box("B", cb->transform(), {540, 960}, {300, 300})->AddComponent<ClickProbe>();
        Tap({540, 960});
        EXPECT_EQ(g_events, (std::vector<std::string>{std::string(c.winner) + ":click"}))
            << c.layerA << " " << c.orderA << " vs " << c.layerB << " " << c.orderB;
        Object::Destroy(ca->gameObject());
        Object::Destroy(cb->gameObject());
        // Lets the deletion finish, so the boxes of this round cannot be hit in the next.
        Frame();
    }
}

TEST_F(UIEventSystemTest, HiddenCanvasAndNonTargetsLetThePointerThrough) {
    Box("Below", {540, 960}, {400, 400})->AddComponent<ClickProbe>();
    // Order 100 is far above the fixture's canvas, so only the layer can keep this one from taking
    // the tap.
    Canvas* hidden = MakeCanvas("HiddenCanvas", "Hidden", 100);
    Box("OnHidden", hidden->transform(), {540, 960}, {400, 400})->AddComponent<ClickProbe>();
    GameObject* label = Box("Label", {540, 960}, {400, 400});
    label->GetComponent<Image>()->raycastTarget = false;
    // The things in the way carry a click probe as well, so one that wrongly takes the tap shows
    // up under its own name.
    label->AddComponent<ClickProbe>();
    GameObject* group = Box("Group", {540, 960}, {400, 400});
    // The flag sits on the group, yet it must also let the pointer through the child box, whose
    // image is an ordinary target.
    group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Box("InGroup", group->transform(), {540, 960}, {400, 400})->AddComponent<ClickProbe>();

    Tap({540, 960});
    EXPECT_EQ(g_events, (std::vector<std::string>{"Below:click"}));
}

TEST_F(UIEventSystemTest, EventsBubbleToTheFirstParentThatHandlesThem) {
    GameObject* panel = Box("Panel", {540, 960}, {600, 600});
    panel->AddComponent<ClickProbe>();
    panel->AddComponent<PressProbe>();
    GameObject* icon = Box("Icon", panel->transform(), {540, 960}, {100, 100});
    Box("Star", icon->transform(), {540, 960}, {50, 50});
    Tap({540, 960});  // lands on Star: nothing there or on Icon handles it
    EXPECT_EQ(g_events, (std::vector<std::string>{"Panel:down", "Panel:up", "Panel:click"}));

    g_events.clear();
    // With handlers on the nearer Icon the search ends there, and Panel hears nothing: an event
    // goes to one object on the way up, not to each.
    icon->AddComponent<ClickProbe>();
    icon->AddComponent<PressProbe>();
    Tap({540, 960});
    EXPECT_EQ(g_events, (std::vector<std::string>{"Icon:down", "Icon:up", "Icon:click"}));
}

TEST_F(UIEventSystemTest, WorldPickerTakesPointersThatMissTheUI) {
    GameObject* sprite = GameObject::Create("Sprite");
    sprite->AddComponent<ClickProbe>();
    std::vector<Vec2> asked;
    // The picker gets the pointer's screen position and returns the object there, or null for
    // none. It also records each question, so a test can tell whether it was asked at all.
    events->SetWorldPicker([&](Vec2 p) -> GameObject* {
        asked.push_back(p);
        return p.x < 300 ? sprite : nullptr;
    });
    Box("Ui", {200, 1500});  // covers x 100..300 at the top
    Tap({200, 500}, 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Sprite:click"}));
    // Only the first question is compared, since the picker may be asked more than once during a
    // tap.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), (Vec2{200, 500}));
    EXPECT_FALSE(events->IsPointerOverUI());

    g_events.clear();
    asked.clear();
    // At x 200 the picker would return the sprite if asked. The box has no click handler, yet
    // being hit is enough to keep the click from the world.
    Tap({200, 1500}, 0);  // the UI element is hit: the world is not asked
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(asked.empty());
}

TEST_F(UIEventSystemTest, DragBeginsOnlyPastTheScaledThreshold) {
    struct Case {
        Vec2 screen;
        float move;
        bool drag;
    };
    // 10 design pixels: 10 px at 1080 x 1920, 5 px at 540 x 960.
    const std::vector<Case> cases = {
        {{1080, 1920}, 5, false}, {{1080, 1920}, 12, true}, {{540, 960}, 4, false}, {{540, 960}, 6, true}};
    for (const Case& c : cases) {
        // The size has to be in place before the box and the drag, as the threshold in pixels
        // depends on it.
        Screen::SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
        g_events.clear();
        // The box is larger than the screen, so the pointer stays on it and only the distance
        // moved decides between click and drag.
        GameObject* target = Box("T", {c.screen.x / 2, c.screen.y / 2}, {2000, 2000});
        target->AddComponent<ClickProbe>();
        target->AddComponent<DragProbe>();
        Vec2 from{c.screen.x / 2, c.screen.y / 2};
        Drag(from, from + Vec2{c.move, 0}, 1);
        // One move past the threshold brings both begin and the first drag. A drag ends without a
        // click, and a shorter move still counts as a click.
        std::vector<std::string> want = c.drag ? std::vector<std::string>{"T:begin", "T:drag", "T:end"}
                                               : std::vector<std::string>{"T:click"};
        EXPECT_EQ(g_events, want) << c.screen.x << "x" << c.screen.y << " move " << c.move;
        Object::Destroy(target);
        Frame();
    }
}

TEST_F(UIEventSystemTest, DragEventsCarryPositionsAndComeInOrder) {
    GameObject* area = Box("Area", {540, 960}, {1080, 1920});
    area->AddComponent<PressProbe>();
    auto* drag = area->AddComponent<DragProbe>();
    // The first move of 25 px is already past the threshold, so each of the four moves gives a
    // drag event.
    Drag({500, 900}, {500, 1000}, 4);
    // On release, up comes before end.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Area:down", "Area:begin", "Area:drag", "Area:drag",
                                                  "Area:drag", "Area:drag", "Area:up", "Area:end"}));
    ASSERT_EQ(drag->drags.size(), 4u);
    EXPECT_EQ(drag->drags[0].position, (Vec2{500, 925}));
    // The first delta is measured from the press: 925 - 900 = 25. The press position stays the
    // same through the whole drag.
    EXPECT_EQ(drag->drags[0].delta, (Vec2{0, 25}));
    EXPECT_EQ(drag->drags[3].pressPosition, (Vec2{500, 900}));
    EXPECT_TRUE(drag->drags[3].dragging);
}

TEST_F(UIEventSystemTest, ClickNeedsTheReleaseOnThePressedElement) {
    GameObject* a = Box("A", {300, 960});
    a->AddComponent<ClickProbe>();
    a->AddComponent<PressProbe>();
    Box("B", {800, 960})->AddComponent<ClickProbe>();
    Drag({300, 960}, {800, 960}, 3);  // no drag handler: a press that wanders off
    // A gets the up event although the release is over B, because up goes to the object that was
    // pressed. Neither box gets a click.
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:down", "A:up"}));

    g_events.clear();
    input->InjectPress({300, 960});
    Frame();
    input->InjectMove({800, 960});
    Frame();
    // Leaving the element does not cancel the click; what counts is where the release happens, and
    // {310, 960} is inside A's x range of 200..400.
    input->InjectMove({310, 960});  // back on A before letting go
    Frame();
    input->InjectRelease({310, 960});
    Frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
}

TEST_F(UIEventSystemTest, DraggingTheStripUnderAButtonIsNoClick) {
    GameObject* strip = Box("Strip", {540, 960}, {1080, 800});
    // Drag handling sits on the parent and press handling on the child. Each kind of event looks
    // for its own handler, so one pointer can press Icon and drag Strip.
    strip->AddComponent<DragProbe>();
    GameObject* icon = Box("Icon", strip->transform(), {540, 960}, {200, 200});
    int clicks = 0;
    icon->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    icon->AddComponent<PressProbe>();
    // Five moves of 40 px each; the first is already past the threshold.
    Drag({540, 960}, {340, 960}, 5);
    EXPECT_EQ(clicks, 0);
    // The button lets go as soon as the strip starts moving.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"Icon:down", "Strip:begin", "Icon:up", "Strip:drag", "Strip:drag",
                                        "Strip:drag", "Strip:drag", "Strip:drag", "Strip:end"}));
    // A plain tap afterwards still clicks, so the drag leaves nothing behind that blocks the
    // button.
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventSystemTest, TwoFingersClickTwoButtonsAtOnce) {
    int left = 0, right = 0;
    Box("L", {300, 960})->AddComponent<Button>()->onClick.AddListener([&] { ++left; });
    Box("R", {800, 960})->AddComponent<Button>()->onClick.AddListener([&] { ++right; });
    // Both presses fall in one frame and the releases come in the opposite order, so each pointer
    // must remember its own pressed button.
    input->InjectPress({300, 960}, 0);
    input->InjectPress({800, 960}, 1);
    Frame();
    input->InjectRelease({800, 960}, 1);
    input->InjectRelease({300, 960}, 0);
    Frame();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
}

TEST_F(UIEventSystemTest, ButtonClicksOnlyWhileInteractableAndTintsItsState) {
    GameObject* go = Box("Button", {540, 960});
    auto* button = go->AddComponent<Button>();
    Image* image = go->GetComponent<Image>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    input->InjectMove({540, 960});
    Frame();
    Frame();  // Update applies the tint
    EXPECT_EQ(button->currentState(), Selectable::State::Highlighted);
    EXPECT_EQ(image->tint, button->colors.highlightedColor);
    input->InjectPress({540, 960});
    Frame();
    EXPECT_EQ(button->currentState(), Selectable::State::Pressed);
    EXPECT_EQ(image->tint, button->colors.pressedColor);
    input->InjectRelease({540, 960});
    Frame();
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    // The tap's two frames also give Update the chance to apply the disabled colour that is
    // checked next.
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->tint, button->colors.disabledColor);

    // The button's own flag is on again, so the disabled state below can only come from the group.
    button->interactable = true;
    go->AddComponent<CanvasGroup>()->interactable = false;
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
}

TEST_F(UIEventSystemTest, ToggleFlipsAndTellsItsListeners) {
    GameObject* go = Box("Toggle", {540, 960});
    auto* toggle = go->AddComponent<Toggle>();
    Image* check = Box("Check", go->transform(), {540, 960}, {50, 50})->GetComponent<Image>();
    // Keeps the check mark out of hit testing, so the tap lands on the toggle's own image.
    check->raycastTarget = false;
    toggle->graphic = check;
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    Tap({540, 960});
    // The first tap turns the toggle off, so it starts out on. The graphic is enabled and disabled
    // along with the value.
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->enabled());
    Tap({540, 960});
    EXPECT_TRUE(toggle->isOn());
    // Changes the value without calling listeners, which is why the record below holds only the
    // two taps.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(UIEventSystemTest, ObjectDestroyedMidPressGetsNothingMore) {
    GameObject* a = Box("A", {540, 960});
    a->AddComponent<PressProbe>();
    a->AddComponent<ClickProbe>();
    a->AddComponent<DragProbe>();
    input->InjectPress({540, 960});
    Frame();
    Object::Destroy(a);
    // The deletion finishes while the pointer is still down, so the press now refers to an object
    // that is gone.
    Frame();
    // A move of 240 px would begin a drag, and the release would bring an up event, if A were
    // still there to hear them.
    input->InjectMove({540, 1200});
    Frame();
    input->InjectRelease({540, 1200});
    Frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:down"}));
}

TEST_F(UIEventSystemTest, HandlerThatThrowsIsLoggedAndOthersStillHear) {
    struct Thrower : Behaviour, IPointerClickHandler {
        void OnPointerClick(PointerEventData&) override { throw std::runtime_error("boom"); }
    };
    GameObject* a = Box("A", {540, 960});
    // Both handlers sit on one object, with the throwing one added first; the exception must not
    // keep the event from the probe beside it.
    a->AddComponent<Thrower>();
    a->AddComponent<ClickProbe>();
    testsupport::LogCapture log;
    Tap({540, 960});
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:click"}));
    EXPECT_TRUE(log.Contains("boom"));
}

}  // namespace
