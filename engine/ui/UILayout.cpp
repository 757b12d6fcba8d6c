#include "engine/ui/UILayout.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
bool Usable(const Component* c) {
    return c && c->enabled() && !c->IsDestroyRequested();
}

void LayoutTree(GameObject* go) {
    if (!go->activeSelf() || go->IsDestroyRequested()) return;
    if (RectTransform* rt = go->GetComponent<RectTransform>()) rt->Sync();
    // Parents first: a group sets its children's rectangles before their own groups use them.
    if (LayoutGroup* lg = go->GetComponent<LayoutGroup>(); Usable(lg)) lg->SetLayout();
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) LayoutTree(t->GetChild(i)->gameObject());
}

struct Walk {
    std::vector<UIDrawItem>& out;
    Canvas* root;

    void Visit(GameObject* go, int rank, int order, float alpha, bool blocks, bool interactable,
               bool clipped = false, Rect clip = {}) {
        if (!go->activeSelf() || go->IsDestroyRequested()) return;
        if (RectMask2D* mask = go->GetComponent<RectMask2D>(); Usable(mask)) {
            if (RectTransform* rt = go->GetComponent<RectTransform>()) {
                Rect own = rt->screenRect();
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
            if (!Usable(c)) return;
            if (c->overrideSorting) {
                rank = Canvas::SortingLayerRank(c->sortingLayerName);
                order = c->sortingOrder;
            }
        }
        if (CanvasGroup* g = go->GetComponent<CanvasGroup>(); Usable(g)) {
            if (g->ignoreParentGroups) {
                alpha = 1;
                blocks = true;
                interactable = true;
            }
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
            interactable = interactable && g->interactable;
        }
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
            if (Usable(c) && c->isRootCanvas()) out.push_back(c);
        }
    return out;
}

void UILayout::Update() {
    for (Canvas* c : RootCanvases()) LayoutTree(c->gameObject());
}

std::vector<UIDrawItem> UILayout::DrawList() {
    std::vector<UIDrawItem> items;
    for (Canvas* c : RootCanvases()) {
        int rank = Canvas::SortingLayerRank(c->sortingLayerName);
        Walk w{items, c};
        w.Visit(c->gameObject(), rank, c->sortingOrder, 1, true, true);
    }
    std::stable_sort(items.begin(), items.end(), [](const UIDrawItem& a, const UIDrawItem& b) {
        return a.layerRank != b.layerRank ? a.layerRank < b.layerRank : a.sortingOrder < b.sortingOrder;
    });
    std::erase_if(items, [](const UIDrawItem& i) { return i.layerRank == Canvas::kHiddenLayerRank; });
    return items;
}

}  // namespace engine
