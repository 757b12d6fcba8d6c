#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

// Where a control sits on screen: its rectangle for UI, its collider's bounds through the main
// camera for world sprites. False when it has neither.
bool ScreenRectOf(GameObject* go, Rect& out) {
    if (auto* rt = go->GetComponent<RectTransform>()) {
        out = rt->screenRect();
        return out.width > 0 && out.height > 0;
    }
    auto* collider = go->GetComponent<Collider2D>();
    Camera* cam = Camera::main();
    if (!collider || !collider->isActiveAndEnabled() || !cam) return false;
    Bounds2D b = collider->bounds();
    Vec3 lo = cam->WorldToScreenPoint({b.min().x, b.min().y, 0});
    Vec3 hi = cam->WorldToScreenPoint({b.max().x, b.max().y, 0});
    out = {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
    return out.width > 0 && out.height > 0;
}

// Reading order: rows from the top (centres within a third of the smaller height are one row),
// then from the left.
bool ReadsBefore(const FocusNavigator::Candidate& a, const FocusNavigator::Candidate& b) {
    float rowTolerance = std::min(a.screen.height, b.screen.height) / 3;
    if (std::fabs(a.centre.y - b.centre.y) > rowTolerance) return a.centre.y > b.centre.y;
    return a.centre.x < b.centre.x;
}

// On a canvas of the "Hidden" layer: neither drawn nor hit, as good as gone.
bool OnHiddenCanvas(GameObject* go) {
    for (Transform* t = go->transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<Canvas>())
            return canvas->sortingLayerRank() == Canvas::kHiddenLayerRank;
    return false;
}

bool OffScreen(GameObject* go) {
    Rect r;
    if (!ScreenRectOf(go, r)) return false;
    Vec2 c{r.x + r.width / 2, r.y + r.height / 2};
    return c.x < 0 || c.y < 0 || c.x >= static_cast<float>(Screen::width()) ||
           c.y >= static_cast<float>(Screen::height());
}

}  // namespace

FocusNavigator* FocusNavigator::current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<FocusNavigator>() : nullptr;
}

std::vector<FocusNavigator::Candidate> FocusNavigator::Candidates() const {
    std::vector<Candidate> out;
    Engine* e = Engine::CurrentOrNull();
    EventSystem* events = EventSystem::current();
    if (!e || !events) return out;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (Scene* s : e->loadedScenes())
        for (GameObject* go : s->AllObjects()) {
            if (go->IsDestroyRequested() || !go->activeInHierarchy()) continue;
            auto* sel = go->GetComponent<Selectable>();
            if (!sel || !sel->isActiveAndEnabled() || !sel->IsInteractable()) continue;
            Candidate c{go, {}, {}};
            if (!ScreenRectOf(go, c.screen)) continue;
            if (c.screen.width * c.screen.height > 0.8f * w * h) continue;  // an input area
            c.centre = {c.screen.x + c.screen.width / 2, c.screen.y + c.screen.height / 2};
            if (c.centre.x < 0 || c.centre.y < 0 || c.centre.x >= w || c.centre.y >= h) continue;
            // Only where a tap on its centre would land on it.
            if (EventSystem::ClickTargetOf(events->Raycast(c.centre)) != go) continue;
            out.push_back(c);
        }
    std::stable_sort(out.begin(), out.end(), ReadsBefore);
    return out;
}

const FocusNavigator::Candidate* FocusNavigator::Find(const std::vector<Candidate>& all,
                                                      const GameObject* go) const {
    if (!go) return nullptr;
    for (const Candidate& c : all)
        if (c.object == go) return &c;
    return nullptr;
}

void FocusNavigator::SetFocus(const Candidate& c) {
    focused_ = c.object;
    reachable_ = true;
    lastCentre_ = c.centre;
    lastRect_ = c.screen;
    visible_ = true;
}

bool FocusNavigator::Focus(GameObject* go) {
    auto all = Candidates();
    if (const Candidate* c = Find(all, go)) {
        SetFocus(*c);
        return true;
    }
    return false;
}

void FocusNavigator::Hide() {
    visible_ = false;
}

void FocusNavigator::SetKeyClaim(const Object* owner, std::function<bool()> claims) {
    claims_.push_back({WeakRef<Object>(const_cast<Object*>(owner)), std::move(claims)});
}

bool FocusNavigator::keysClaimed() const {
    for (const auto& c : claims_)
        if (c.owner.Get() && c.fn && c.fn()) return true;
    return false;
}

void FocusNavigator::AddEdgeHandler(const Object* owner, std::function<void(Vec2)> handler) {
    edgeHandlers_.push_back({WeakRef<Object>(const_cast<Object*>(owner)), std::move(handler)});
}

void FocusNavigator::OnEvent(const PlatformEvent& platformEvent) {
    const SDL_Event& event = platformEvent.sdl;
    // Real pointer input hands the screen back to the pointer (injected input never comes here).
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN) pointerPressed_ = true;
}

void FocusNavigator::OnSceneUnloading(Scene&) {
    settleFrames_ = 2;
    std::erase_if(claims_, [](const auto& c) { return !c.owner.Get(); });
    std::erase_if(edgeHandlers_, [](const auto& h) { return !h.owner.Get(); });
}

void FocusNavigator::Move(const std::vector<Candidate>& all, Vec2 d) {
    const Candidate* from = Find(all, focused_.Get());
    Vec2 origin = from ? from->centre : lastCentre_;
    const Candidate* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Candidate& c : all) {
        if (&c == from) continue;
        Vec2 v = c.centre - origin;
        float along = v.x * d.x + v.y * d.y;
        if (along <= 1) continue;
        Vec2 side = v - d * along;
        float score = along + 2 * side.magnitude();
        if (score < bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    if (best) {
        SetFocus(*best);
        relocateFrom_.reset();
        return;
    }
    // Copies: a handler may add handlers.
    auto handlers = edgeHandlers_;
    for (auto& h : handlers)
        if (h.owner.Get() && h.fn) h.fn(d);
    // When the handler moved the screen on (a page turned), the focus comes back in from the
    // other side: the control nearest to the mirrored point takes it.
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    relocateFrom_ = Vec2{d.x != 0 ? w - origin.x : origin.x, d.y != 0 ? h - origin.y : origin.y};
}

void FocusNavigator::Step(const std::vector<Candidate>& all, int delta) {
    if (all.empty()) return;
    relocateFrom_.reset();
    const Candidate* from = Find(all, focused_.Get());
    int n = static_cast<int>(all.size());
    int at = from ? static_cast<int>(from - all.data()) : (delta > 0 ? -1 : 0);
    SetFocus(all[static_cast<size_t>(((at + delta) % n + n) % n)]);
}

void FocusNavigator::Activate(const std::vector<Candidate>& all) {
    const Candidate* c = Find(all, focused_.Get());
    if (!c) return;
    if (EventSystem* events = EventSystem::current()) events->Submit(c->object, c->centre);
}

void FocusNavigator::BeginFrame() {
    if (RenderSystem* rs = Engine::Current().GetSystem<RenderSystem>(); rs && rs != passOwner_) {
        // Never removed: the render system and this system live and die with the same engine.
        rs->AddScreenPass(kScreenPassOrder, [this](Graphics& g) { Draw(g); });
        passOwner_ = rs;
    }
    if (pointerPressed_) visible_ = false;
    pointerPressed_ = false;

    const bool tab = Input::GetKeyDown(KeyCode::Tab);
    const bool back = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    Vec2 dir;
    if (Input::GetKeyDown(KeyCode::UpArrow))
        dir = {0, 1};
    else if (Input::GetKeyDown(KeyCode::DownArrow))
        dir = {0, -1};
    else if (Input::GetKeyDown(KeyCode::LeftArrow))
        dir = {-1, 0};
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        dir = {1, 0};
    const bool arrow = dir.x != 0 || dir.y != 0;
    const bool enter = Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter);
    const bool space = Input::GetKeyDown(KeyCode::Space);
    const bool claimed = (arrow || space) && keysClaimed();

    if (!visible_) {
        // The first key shows the focus; a claimed key stays with the screen.
        if (!(tab || enter || ((arrow || space) && !claimed))) return;
        auto all = Candidates();
        if (all.empty()) return;
        const Candidate* keep = Find(all, focused_.Get());
        SetFocus(keep ? *keep : all.front());
        return;
    }
    if (claimed && arrow) {
        Hide();
        return;
    }
    auto all = Candidates();
    const bool anyKey = tab || arrow || enter || space;
    if (const Candidate* c = Find(all, focused_.Get())) {
        SetFocus(*c);  // follows a control that moves
        lostFrames_ = 0;
    } else {
        reachable_ = false;
        // A new scene's screens claim keys and lay out in their first frames: decide after them.
        if (settleFrames_ > 0) {
            --settleFrames_;
            return;
        }
        // A control that is still there may be out of reach only for a moment (its collider is
        // off while it slides): the focus waits for it, up to kLostFrames or the next key.
        GameObject* go = focused_.Get();
        bool gone = !go || go->IsDestroyRequested() || !go->activeInHierarchy() || OnHiddenCanvas(go) ||
                    OffScreen(go);
        if (!gone && !anyKey && ++lostFrames_ <= kLostFrames) return;
        lostFrames_ = 0;
        if (keysClaimed()) {
            // Lost on a screen that plays with the keys (it has just opened).
            Hide();
            return;
        }
        // Lost for good (pop-up, scene change, page moved): the nearest reachable control takes
        // over; the key that found it out only shows where the focus went.
        Vec2 from = relocateFrom_.value_or(lastCentre_);
        relocateFrom_.reset();
        const Candidate* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const Candidate& c : all)
            if (float d = (c.centre - from).magnitude(); d < best) {
                best = d;
                nearest = &c;
            }
        if (nearest)
            SetFocus(*nearest);
        else
            focused_ = {};
        return;
    }
    if (tab)
        Step(all, back ? -1 : 1);
    else if (arrow)
        Move(all, dir);
    else if (enter || space)
        Activate(all);
}

void FocusNavigator::Draw(Graphics& g) {
    if (!visible_ || !reachable_ || !focused_.Get()) return;
    const float screenH = static_cast<float>(Screen::height());
    const float t = std::max(3.f, std::round(std::min(Screen::width(), Screen::height()) / 180.f));
    const float gap = t;
    // A white ring inside a dark one: it reads on light and dark art alike, by brightness, not hue.
    auto ring = [&](float x, float y, float w, float h, float thick, Color c) {
        g.FillRect({x, y, w, thick}, c);
        g.FillRect({x, y + h - thick, w, thick}, c);
        g.FillRect({x, y + thick, thick, h - 2 * thick}, c);
        g.FillRect({x + w - thick, y + thick, thick, h - 2 * thick}, c);
    };
    float x = lastRect_.x - gap - t, y = screenH - (lastRect_.y + lastRect_.height) - gap - t;
    float w = lastRect_.width + 2 * (gap + t), h = lastRect_.height + 2 * (gap + t);
    ring(x - t, y - t, w + 2 * t, h + 2 * t, t, Color(0, 0, 0, 0.85f));
    ring(x, y, w, h, t, Color(1, 1, 1, 1));
}

}  // namespace engine
