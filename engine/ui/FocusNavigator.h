#pragma once
// Keyboard and controller focus over the controls of the screen (UI buttons and toggles, and world
// sprites with a Button and a 2D collider).
//
// Keys (read from Input after the input system has applied the frame's events):
//   Tab / Shift+Tab   next / previous control in reading order (rows top to bottom, then left to right)
//   arrows            the nearest control in that direction; none there: the edge handlers are told
//   Return, keypad Enter, Space   activate the focused control, as a tap on it would
// The first of these keys shows the focus (on the first control) without acting. A mouse press or a
// touch hides it again.
//
// A control takes the focus only where a tap would reach it: interactable, on screen, and the
// topmost thing under its centre (a pop-up above it, a collider switched off or another collider
// taking the tap keep it out). Controls covering nearly the whole screen are input areas, not
// buttons, and are skipped. When the focused control stops being reachable (a pop-up opened, the
// scene changed, a page moved) the focus goes to the reachable control nearest to where it was.
//
// A screen can claim the arrows and Space (a screen that aims with them): while the claim
// holds and the focus is hidden, those keys are left to the screen; Tab still shows the focus, and
// an arrow then hides it again.
#include <functional>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;
class Graphics;
class RenderSystem;

class FocusNavigator : public EngineSystem {
  public:
    /// Order of the focus ring's screen pass: above the UI canvases, below diagnostics.
    static constexpr int kScreenPassOrder = 4000;
    /// Frames a control that is still there may stay out of reach before the focus leaves it.
    static constexpr int kLostFrames = 45;

    struct Candidate {
        GameObject* object = nullptr;
        Rect screen;  // pixels, bottom-left origin
        Vec2 centre;
    };

    static FocusNavigator* current();

    bool focusVisible() const { return visible_; }
    GameObject* focused() const { return focused_.Get(); }
    /// Shows the focus on go (when it is a reachable control); false otherwise.
    bool Focus(GameObject* go);
    void Hide();

    /// The controls that can take the focus now, in reading order.
    std::vector<Candidate> Candidates() const;

    /// While it returns true, the arrows and Space belong to the screen (see above). The owner's
    /// death ends the claim.
    void SetKeyClaim(const Object* owner, std::function<bool()> claims);
    bool keysClaimed() const;

    /// Told when an arrow finds no control in its direction (x or y is -1 or 1); a paged screen
    /// turns its page. Dropped when the owner dies.
    void AddEdgeHandler(const Object* owner, std::function<void(Vec2 direction)> handler);

    void OnEvent(const PlatformEvent& event) override;
    void BeginFrame() override;
    void OnSceneUnloading(Scene& scene) override;

  private:
    void Move(const std::vector<Candidate>& all, Vec2 direction);
    void Step(const std::vector<Candidate>& all, int delta);
    void Activate(const std::vector<Candidate>& all);
    const Candidate* Find(const std::vector<Candidate>& all, const GameObject* go) const;
    void SetFocus(const Candidate& c);
    void Draw(Graphics& g);

    template <class F>
    struct Owned {
        WeakRef<Object> owner;
        F fn;
    };
    std::vector<Owned<std::function<bool()>>> claims_;
    std::vector<Owned<std::function<void(Vec2)>>> edgeHandlers_;

    bool visible_ = false;
    bool pointerPressed_ = false;
    int settleFrames_ = 0;
    int lostFrames_ = 0;
    bool reachable_ = false;  // the focused control was reachable this frame (the ring is drawn)         //
                              // frames to wait after a scene change before moving a lost focus  // a real
                              // mouse press or touch since the last frame
    WeakRef<GameObject> focused_;
    Vec2 lastCentre_;
    std::optional<Vec2> relocateFrom_;  // where a lost focus looks for its next control, after an edge
    Rect lastRect_;
    RenderSystem* passOwner_ = nullptr;
};

}  // namespace engine
