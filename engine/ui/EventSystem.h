#pragma once
// Delivers pointer events (down, up, click, begin drag, drag, end drag, enter, exit) to the
// handler interfaces of EventHandlers.h, at the start of each frame, in the order the input
// happened.
//
// Target: the topmost UI raycast target under the pointer (canvas layer and order, then
// hierarchy and sibling order; see Canvas), or, when no UI element is hit, the object the world
// picker returns (sprites with 2D colliders). An event goes to the first object from the hit
// upwards through its parents that has an active, enabled handler for it, and to every handler
// component on that object.
//
// Rules, per pointer (the mouse's buttons and each finger):
//  - down: pointerPress = the first handler of pointer-down (else of click) from the hit up;
//    pointerDrag = the first drag handler from the hit up.
//  - a drag begins when the pointer has moved dragThreshold reference pixels (scaled like the
//    canvases) from the press; from then on the press is no click, and a press target that is
//    not the drag target gets its pointer-up at once.
//  - up: pointer-up to the press target; click when the release is over the same click target;
//    end-drag when dragging.
//  - enter/exit follow the mouse while it hovers, and each finger while it is down.
// Objects destroyed or deactivated mid-gesture just stop receiving events.
#include <functional>
#include <map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/input/InputEvent.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class GameObject;
class InputSystem;

class EventSystem : public EngineSystem {
  public:
    using WorldPicker = std::function<GameObject*(Vec2 screenPoint)>;

    explicit EventSystem(InputSystem& input);

    /// The engine's event system, or nullptr.
    static EventSystem* current();

    /// Picks a world object under a screen point (pixels, bottom-left origin) when no UI element
    /// is hit; nullptr for none.
    void SetWorldPicker(WorldPicker picker) { worldPicker_ = std::move(picker); }

    /// Travel before a drag begins, in pixels of the 1080 x 1920 design resolution.
    float dragThreshold = 10;
    /// dragThreshold at the current screen size.
    float DragThresholdPixels() const;

    /// Whether the pointer is over a UI raycast target: the mouse (also the first finger on
    /// touch screens) for a mouse pointer id, else the touch with that fingerId.
    bool IsPointerOverUI(int pointerId = kMouseLeftPointer) const;
    /// The topmost UI raycast target under a screen point, or nullptr.
    GameObject* RaycastUI(Vec2 screenPoint) const;
    /// The UI hit, else the world picker's object; overUI tells which.
    GameObject* Raycast(Vec2 screenPoint, bool* overUI = nullptr) const;

    /// A tap on target without a pointer (keyboard and controller activation): pointer down,
    /// up and click at `position` to the first handlers from target upwards, as a press and
    /// release over it would deliver them. False when target has no click handler.
    bool Submit(GameObject* target, Vec2 position);
    /// The first object from go upwards with an active, enabled click handler, or nullptr.
    static GameObject* ClickTargetOf(GameObject* go);

    void BeginFrame() override;

  private:
    struct Pointer {
        PointerEventData data;
        bool down = false;
        WeakRef<GameObject> press, rawPress, drag, current, lastPress;
        std::vector<WeakRef<GameObject>> hovered;  // the object under the pointer and its parents
        double clickTime = -1;
    };

    void Down(int id, Vec2 pos);
    void Move(int id, Vec2 pos);
    void Up(int id, Vec2 pos, bool canceled);
    void Hover(Pointer& p, GameObject* hit);
    void Fill(Pointer& p);
    Pointer& State(int id);

    InputSystem& input_;
    WorldPicker worldPicker_;
    std::map<int, Pointer> pointers_;
};

}  // namespace engine
