/*
 * Places the UI elements and lists the graphics in drawing order, repeating either pass when
 * something it depends on has changed. Update walks each root canvas from parent to child, syncing
 * rectangles and running layout groups. DrawList walks the same trees, carrying alpha, clip and
 * sorting down to each graphic, and then sorts the result. Both keep their results in one static
 * Cache and compare the scene change count with the one they stored, plus copies of plain fields
 * that game code may write directly.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneChanges.h"
#include "engine/StaticResets.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/input/Screen.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Tests the component's own state; whether its object is active is checked by the callers.
bool Usable(const Component* c) {
    return c && c->enabled() && !c->IsDestroyRequested();
}

// The public fields of canvases and canvas groups are written directly by game code (a pop-up
// moves to the "PopUp" layer, a fade sets alpha), so the cached passes compare them too.
struct CanvasFields {
    Canvas* canvas;
    std::string layer;
    int order;
    bool overrideSorting;
    Vec2 reference;
    float match;
    ScreenMatchMode mode;
    explicit CanvasFields(Canvas* c)
        : canvas(c),
          layer(c->sortingLayerName),
          order(c->sortingOrder),
          overrideSorting(c->overrideSorting),
          reference(c->referenceResolution),
          match(c->matchWidthOrHeight),
          mode(c->screenMatchMode) {}
    // Dereferences the stored canvas, so it may be called only while that canvas still exists. The
    // callers compare the change count first and get here if it has not moved.
    bool Same() const {
        return canvas->sortingLayerName == layer && canvas->sortingOrder == order &&
               canvas->overrideSorting == overrideSorting && canvas->referenceResolution == reference &&
               canvas->matchWidthOrHeight == match && canvas->screenMatchMode == mode;
    }
};
struct GroupFields {
    CanvasGroup* group;
    float alpha;
    bool interactable, blocksRaycasts, ignoreParentGroups;
    explicit GroupFields(CanvasGroup* g)
        : group(g),
          alpha(g->alpha),
          interactable(g->interactable),
          blocksRaycasts(g->blocksRaycasts),
          ignoreParentGroups(g->ignoreParentGroups) {}
    bool Same() const {
        return group->alpha == alpha && group->interactable == interactable &&
               group->blocksRaycasts == blocksRaycasts && group->ignoreParentGroups == ignoreParentGroups;
    }
};

// What the last passes saw. A pass is redone when the change count moved since it began, the
// screen size changed, or a field above differs.
struct Cache {
    unsigned long layoutSeen = 0;
    // No real screen has this size, so the first Update runs a full pass.
    int screenW = -1, screenH = -1;
    std::vector<CanvasFields> layoutCanvases;
    std::vector<LayoutGroup*> groups;  // in layout order

    unsigned long drawSeen = 0;
    std::vector<CanvasFields> drawCanvases;
    std::vector<GroupFields> drawGroups;
    std::vector<UIDrawItem> draw;
};
Cache& State() {
    static Cache c;
    return c;
}

template <class T>
bool AllSame(const std::vector<T>& v) {
    for (const T& f : v)
        if (!f.Same()) return false;
    return true;
}

// Checking activeSelf is enough: the walk starts at a canvas active in the hierarchy and stops at
// the first inactive object, so the parents of whatever it reaches are active.
void LayoutTree(GameObject* go, std::vector<LayoutGroup*>& groups) {
    if (!go->activeSelf() || go->IsDestroyRequested()) return;
    if (RectTransform* rt = go->GetComponent<RectTransform>()) rt->Sync();
    // Parents first: a group sets its children's rectangles before their own groups use them.
    if (LayoutGroup* lg = go->GetComponent<LayoutGroup>(); Usable(lg)) {
        groups.push_back(lg);
        lg->SetLayout();
    }
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) LayoutTree(t->GetChild(i)->gameObject(), groups);
}

struct Walk {
    std::vector<UIDrawItem>& out;
    Canvas* root;
    Cache& cache;

    // The inherited values are passed by copy, so what a mask, canvas or group changes here
    // reaches this object and its descendants but not its siblings.
    void Visit(GameObject* go, int rank, int order, float alpha, bool blocks, bool interactable,
               bool clipped = false, Rect clip = {}) {
        if (!go->activeSelf() || go->IsDestroyRequested()) return;
        if (RectMask2D* mask = go->GetComponent<RectMask2D>(); Usable(mask)) {
            if (RectTransform* rt = go->GetComponent<RectTransform>()) {
                Rect own = rt->screenRect();
                // Nested masks intersect. A clip of x 0 to 100 and y 0 to 100 with an own
                // rectangle of x 80 to 140 and y 50 to 130 leaves x 80 to 100 and y 50 to 100.
                // Rectangles that do not overlap give a width or height of 0 rather than a
                // negative one.
                if (clipped) {
                    float x0 = std::max(clip.x, own.x), y0 = std::max(clip.y, own.y);
                    float x1 = std::min(clip.x + clip.width, own.x + own.width);
                    float y1 = std::min(clip.y + clip.height, own.y + own.height);
                    own = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
                }
                clip = own;
                clipped = true;
            }
        }
        if (Canvas* c = go->GetComponent<Canvas>(); c && c != root) {
            // A disabled nested canvas hides its whole subtree, while a disabled mask or group
            // merely has no effect.
            if (!Usable(c)) return;
            cache.drawCanvases.emplace_back(c);
            // Without the override, a nested canvas keeps the rank and order of the canvas around
            // it.
            if (c->overrideSorting) {
                rank = Canvas::SortingLayerRank(c->sortingLayerName);
                order = c->sortingOrder;
            }
        }
        if (CanvasGroup* g = go->GetComponent<CanvasGroup>(); Usable(g)) {
            cache.drawGroups.emplace_back(g);
            // Drops what the groups above have set; this group's own values still apply below.
            // With 0.5 above and 0.5 here the alpha is 0.25, or 0.5 when the parents are ignored.
            if (g->ignoreParentGroups) {
                alpha = 1;
                blocks = true;
                interactable = true;
            }
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
            interactable = interactable && g->interactable;
        }
        // Added before the children are visited, so a parent is drawn beneath them.
        for (Graphic* gr : go->GetComponents<Graphic>())
            if (Usable(gr))
                out.push_back({gr, root, alpha, blocks, interactable, rank, order, clipped, clip});
        Transform* t = go->transform();
        for (int i = 0; i < t->childCount(); ++i)
            Visit(t->GetChild(i)->gameObject(), rank, order, alpha, blocks, interactable, clipped, clip);
    }
};
}  // namespace

std::vector<Canvas*> UILayout::RootCanvases() {
    std::vector<Canvas*> out;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return out;
    for (Scene* s : e->loadedScenes())
        for (GameObject* go : s->AllObjects()) {
            if (go->IsDestroyRequested() || !go->activeInHierarchy()) continue;
            Canvas* c = go->GetComponent<Canvas>();
            // Nested canvases are skipped, as the walks reach them through their root; listing
            // them would visit their graphics twice.
            if (Usable(c) && c->isRootCanvas()) out.push_back(c);
        }
    return out;
}

// The cache holds raw pointers to components, so it must not outlive the objects it was filled
// from.
KESTRUN_STATIC_RESET(UILayout, [] { State() = Cache(); });

void UILayout::Update() {
    Cache& cache = State();
    const int w = Screen::width(), h = Screen::height();
    // Taken before the groups run, so that a change made by one of them shows up in the comparison
    // below.
    const unsigned long before = SceneChanges::count();
    if (before == cache.layoutSeen && w == cache.screenW && h == cache.screenH &&
        AllSame(cache.layoutCanvases)) {
        // Nothing moved: every element is where the last pass put it. Groups still run, as
        // their settings are plain fields; one that places a child differently marks a change.
        for (LayoutGroup* lg : cache.groups)
            if (Usable(lg) && lg->gameObject()->activeInHierarchy()) lg->SetLayout();
        // If a group did move something, the full pass below runs in this same call.
        if (SceneChanges::count() == before) return;
    }
    // Read before the pass, not after it: a change counted during the pass leaves this value
    // behind, and the next Update lays out again until nothing moves.
    cache.layoutSeen = SceneChanges::count();
    cache.screenW = w;
    cache.screenH = h;
    cache.layoutCanvases.clear();
    cache.groups.clear();
    for (Canvas* c : RootCanvases()) {
        cache.layoutCanvases.emplace_back(c);
        LayoutTree(c->gameObject(), cache.groups);
    }
}

std::vector<UIDrawItem> UILayout::DrawList() {
    Cache& cache = State();
    // The count has to be compared first, because the two field checks follow stored pointers.
    if (cache.drawSeen == SceneChanges::count() && AllSame(cache.drawCanvases) && AllSame(cache.drawGroups))
        return cache.draw;
    cache.drawSeen = SceneChanges::count();
    cache.drawCanvases.clear();
    cache.drawGroups.clear();
    std::vector<UIDrawItem> items;
    for (Canvas* c : RootCanvases()) {
        // Recorded even if the canvas is on the hidden layer, so a later change of its layer or
        // order is noticed.
        cache.drawCanvases.emplace_back(c);
        int rank = Canvas::SortingLayerRank(c->sortingLayerName);
        Walk w{items, c, cache};
        w.Visit(c->gameObject(), rank, c->sortingOrder, 1, true, true);
    }
    // The sort has to be stable: items of equal rank and order keep the order of the walk, parents
    // before children and earlier siblings before later ones.
    std::stable_sort(items.begin(), items.end(), [](const UIDrawItem& a, const UIDrawItem& b) {
        return a.layerRank != b.layerRank ? a.layerRank < b.layerRank : a.sortingOrder < b.sortingOrder;
    });
    // Works on items rather than canvases: a nested canvas that overrides its sorting can be
    // hidden under a visible root, or visible under a hidden one.
    std::erase_if(items, [](const UIDrawItem& i) { return i.layerRank == Canvas::kHiddenLayerRank; });
    cache.draw = items;
    return items;
}

}  // namespace engine
