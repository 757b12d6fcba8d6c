/*
 * Works out an element's size and placement from its parent's rectangle and keeps the Transform
 * beside it in step. The setters first sync, so that a move made directly on the Transform is
 * taken into anchored_, then hand the full set of layout values to Changed, which stores them and
 * syncs again. Sizes are not stored: each size() call climbs the parents again, so a resize above
 * shows at once. Queries in screen pixels go through the Transform's matrices, which is why they
 * bring the chain of parents up to date first.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneChanges.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vec2 LerpV(Vec2 a, Vec2 b, Vec2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
}  // namespace

RectTransform* RectTransform::Create(std::string name, Transform* parent) {
    GameObject* go = parent ? parent->gameObject()->scene()->CreateGameObject(std::move(name), parent)
                            : GameObject::Create(std::move(name));
    return go->AddComponent<RectTransform>();
}

// Looks at the direct parent only. If that has no RectTransform the element counts as having no
// parent rectangle, even when one exists further up.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

bool RectTransform::IsRootCanvas() const {
    Canvas* c = gameObject()->GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

float RectTransform::canvasScale() const {
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.f;
}

// A root canvas takes its size from the screen: 540 x 960 pixels at scale 0.5 give 1080 x 1920
// units. For others, a parent 400 wide with anchors 0.25 and 0.75 and a sizeDelta of 20 gives 400
// * 0.5 + 20 = 220. With no parent rectangle the size is sizeDelta alone.
Vec2 RectTransform::size() const {
    if (IsRootCanvas()) {
        float s = canvasScale();
        return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
    }
    RectTransform* p = parentRect();
    Vec2 ps = p ? p->size() : Vec2{};
    return Mul(ps, anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    // Sync places a root canvas by its centre, so its own pivot_ is ignored here as well.
    Vec2 pv = IsRootCanvas() ? Vec2{0.5f, 0.5f} : pivot_;
    return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

// The point in the parent's space from which anchored_ is measured. A parent rectangle starting at
// -200 and 400 wide, with anchors 0.25 and 0.75 and pivot 0.5, gives -200 + 400 * 0.5 = 0.
Vec2 RectTransform::AnchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    Vec2 ps{pr.width, pr.height};
    return Vec2{pr.x, pr.y} + Mul(ps, LerpV(anchorMin_, anchorMax_, pivot_));
}

void RectTransform::Sync() const {
    Transform* t = transform();
    t->uiElement_ = true;
    if (IsRootCanvas()) {
        // An overlay canvas covers the screen: its centre in pixels, scaled to the screen.
        float s = canvasScale();
        Vec3 centre{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f,
                    0};
        if (t->position() != centre) t->SetPosition(centre);
        if (t->localScale() != Vec3{s, s, 1}) t->SetLocalScale({s, s, 1});
        if (!(t->localRotation() == Quat::identity())) t->SetLocalRotation(Quat::identity());
        lastLocal_ = t->localPosition().xy();
        synced_ = true;
        return;
    }
    Vec2 ref = AnchorReference();
    Vec3 local = t->localPosition();
    Vec2 l = local.xy();
    // First sight, or moved by other code since the last sync: take the placement it has.
    if (!synced_ || l != lastLocal_) anchored_ = l - ref;
    // If the parent grew and ref went from 100 to 150, an anchored_ of 20 moves the element from
    // 120 to 170. The z value is left alone, as the layout covers x and y only.
    Vec2 want = ref + anchored_;
    if (want != l) t->SetLocalPosition({want.x, want.y, local.z});
    // Remembers the layout's own result. Otherwise the next Sync would take it for a move by other
    // code and absorb a parent's resize into anchored_.
    lastLocal_ = want;
    synced_ = true;
}

void RectTransform::SyncChain() const {
    std::vector<const RectTransform*> chain;
    for (const RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchored_;
}

void RectTransform::Changed(Vec2 amin, Vec2 amax, Vec2 pv, Vec2 anchored, Vec2 sd) {
    // Layout groups set the same values every frame: nothing to do then.
    if (amin == anchorMin_ && amax == anchorMax_ && pv == pivot_ && anchored == anchored_ && sd == sizeDelta_)
        return;
    anchorMin_ = amin;
    anchorMax_ = amax;
    pivot_ = pv;
    anchored_ = anchored;
    sizeDelta_ = sd;
    SceneChanges::Mark();
    // The callers have synced already, so the Transform still stands at lastLocal_ and the new
    // values are written out. Without that earlier sync, a move made by other code would be
    // adopted here and replace the anchored value just stored.
    Sync();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Sync();
    Changed(v, anchorMax_, pivot_, anchored_, sizeDelta_);
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Sync();
    Changed(anchorMin_, v, pivot_, anchored_, sizeDelta_);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Sync();
    Changed(min, max, pivot_, anchored_, sizeDelta_);
}

// The anchored position is kept, so the rectangle shifts around it: with both anchors at one
// point, going from pivot 0.5 to 0 moves an element 100 wide 50 to the right.
void RectTransform::SetPivot(Vec2 v) {
    Sync();
    Changed(anchorMin_, anchorMax_, v, anchored_, sizeDelta_);
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Sync();
    Changed(anchorMin_, anchorMax_, pivot_, v, sizeDelta_);
}

void RectTransform::SetSizeDelta(Vec2 v) {
    Sync();
    Changed(anchorMin_, anchorMax_, pivot_, anchored_, v);
}

Vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - Mul(sizeDelta_, pivot_);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(sizeDelta_, Vec2{1, 1} - pivot_);
}

// Moves the lower-left corner and leaves the upper-right one in place. With anchored 10, sizeDelta
// 100 and pivot 0.5 the offsets are -40 and 60; setting -20 makes d 20, anchored 20 and sizeDelta
// 80, and the upper offset stays 60. The offsetMin() call also does the sync that Changed relies
// on.
void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 d = v - offsetMin();
    Changed(anchorMin_, anchorMax_, pivot_, anchored_ + Mul(d, Vec2{1, 1} - pivot_), sizeDelta_ - d);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 d = v - offsetMax();
    Changed(anchorMin_, anchorMax_, pivot_, anchored_ + Mul(d, pivot_), sizeDelta_ + d);
}

void RectTransform::StretchToParent() {
    Sync();
    Changed({0, 0}, {1, 1}, pivot_, {}, {});
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float sz) {
    Sync();
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.f : 0.f;
    Vec2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = anchored_;
    float pv = axis == 0 ? pivot_.x : pivot_.y;
    // The distance from the chosen edge to the pivot. Inset 10, size 100 and pivot 0.5 give 60
    // from the left edge, or -60 from the right one.
    float pos = end ? -inset - sz * (1 - pv) : inset + sz * pv;
    if (axis == 0) {
        amin.x = amax.x = anchor;
        sd.x = sz;
        ap.x = pos;
    } else {
        amin.y = amax.y = anchor;
        sd.y = sz;
        ap.y = pos;
    }
    Changed(amin, amax, pivot_, ap, sd);
}

// Solves the size formula for sizeDelta: a width of 300 in a parent 400 wide with anchors 0 and 1
// needs 300 - 400 = -100. The element grows or shrinks around its pivot.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float sz) {
    Sync();
    RectTransform* p = parentRect();
    Vec2 ps = p ? p->size() : Vec2{};
    Vec2 sd = sizeDelta_;
    if (axis == Axis::Horizontal)
        sd.x = sz - ps.x * (anchorMax_.x - anchorMin_.x);
    else
        sd.y = sz - ps.y * (anchorMax_.y - anchorMin_.y);
    Changed(anchorMin_, anchorMax_, pivot_, anchored_, sd);
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
    SyncChain();
    Rect r = rect();
    Mat4 m = transform()->localToWorldMatrix();
    corners[0] = m.MultiplyPoint({r.x, r.y, 0});
    corners[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
    corners[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    corners[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

// Takes the extremes of all four corners because a rotated element has no fixed lowest or leftmost
// one; a 100 pixel square turned by 45 degrees has bounds about 141 wide.
Rect RectTransform::screenRect() const {
    Vec3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::screenCenter() const {
    Rect r = screenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool RectTransform::ContainsScreenPoint(Vec2 p, bool syncChain) const {
    if (syncChain) SyncChain();
    // In the element's own space, so rotated or scaled elements are hit where they are drawn.
    Vec3 local = transform()->InverseTransformPoint({p.x, p.y, 0});
    return rect().Contains(local.xy());
}

}  // namespace engine
