/*
 * Draws the UI as a screen pass of the RenderSystem and looks after the lifetime of its text
 * textures. BeginFrame hooks DrawCanvases into the RenderSystem; the pass then updates the layout,
 * takes the draw list and has each graphic draw itself into a context with its pixel rectangle,
 * scale and alpha. EndFrame drops text textures that have gone unused, and a scene unload clears
 * them all.
 */
#include "engine/ui/UIRenderer.h"

#include <cmath>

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
    // Runs each frame, but adds the pass once per RenderSystem; a second one would draw the UI
    // twice.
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
    // Must come before DrawList, whose clips are computed from the rectangles placed here.
    UILayout::Update();
    int screenHeight = Screen::height();
    for (const UIDrawItem& item : UILayout::DrawList()) {
        RectTransform* rt = item.graphic->rectTransform();
        Rect r = rt->screenRect();
        if (r.width <= 0 || r.height <= 0) continue;
        if (item.clipped) {
            if (item.clip.width <= 0 || item.clip.height <= 0) continue;
            // Outside the clip altogether; rectangles that merely touch its edge count as outside.
            if (r.x >= item.clip.x + item.clip.width || r.x + r.width <= item.clip.x ||
                r.y >= item.clip.y + item.clip.height || r.y + r.height <= item.clip.y)
                continue;
            // Whole pixels, rounded outwards, in SDL's y-down convention.
            int x0 = static_cast<int>(std::floor(item.clip.x));
            // A clip from x 10.2 to 30.2 becomes 10 to 31, so partly covered pixels are kept.
            int x1 = static_cast<int>(std::ceil(item.clip.x + item.clip.width));
            // The upper edge in y-up becomes the top in y-down: on a screen 600 high, a clip from
            // y 100 to 150 runs from row 450 to 500.
            int yTop = screenHeight - static_cast<int>(std::ceil(item.clip.y + item.clip.height));
            int yBottom = screenHeight - static_cast<int>(std::floor(item.clip.y));
            SDL_Rect clip{x0, yTop, x1 - x0, yBottom - yTop};
            SDL_RenderSetClipRect(g.sdl(), &clip);
        }
        UIDrawContext ctx{g, textCache_};
        ctx.scale = item.canvas->scaleFactor();
        ctx.alpha = item.alpha;
        ctx.screenHeight = screenHeight;
        // Screen pixels with y up to SDL's y down.
        ctx.rect = {r.x, static_cast<float>(screenHeight) - (r.y + r.height), r.width, r.height};
        InvokeSafely(item.graphic, "Draw", [&] { item.graphic->Draw(ctx); });
        // The clip belongs to the renderer, so without this reset the next unclipped graphic would
        // be cut by it too.
        if (item.clipped) SDL_RenderSetClipRect(g.sdl(), nullptr);
    }
}

}  // namespace engine
