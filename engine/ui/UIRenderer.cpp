#include "engine/ui/UIRenderer.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/input/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"

namespace engine {

UIRenderer* UIRenderer::current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<UIRenderer>() : nullptr;
}

void UIRenderer::BeginFrame() {
    RenderSystem* rs = Engine::Current().GetSystem<RenderSystem>();
    if (rs && rs != registeredWith_) {
        // Never removed: the RenderSystem and this system live and die with the same Engine.
        rs->AddScreenPass(kScreenPassOrder, [this](Graphics& g) { DrawCanvases(g); });
        registeredWith_ = rs;
    }
}

void UIRenderer::EndFrame() {
    textCache_.Evict(Time::frameCount());
}

void UIRenderer::OnSceneUnloading(Scene&) {
    textCache_.Clear();
}

void UIRenderer::DrawCanvases(Graphics& g) {
    UILayout::Update();
    int screenHeight = Screen::height();
    for (const UIDrawItem& item : UILayout::DrawList()) {
        RectTransform* rt = item.graphic->rectTransform();
        Rect r = rt->screenRect();
        if (r.width <= 0 || r.height <= 0) continue;
        UIDrawContext ctx{g, textCache_};
        ctx.scale = item.canvas->scaleFactor();
        ctx.alpha = item.alpha;
        ctx.screenHeight = screenHeight;
        // Screen pixels with y up to SDL's y down.
        ctx.rect = {r.x, static_cast<float>(screenHeight) - (r.y + r.height), r.width, r.height};
        InvokeSafely(item.graphic, "Draw", [&] { item.graphic->Draw(ctx); });
    }
}

}  // namespace engine
