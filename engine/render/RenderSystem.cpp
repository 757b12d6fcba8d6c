/*
 * Draws a frame in layers: each camera's background, its visible renderers and their glow, then
 * the screen passes on top. Render gathers the renderers once, already sorted, and hands the same
 * list to DrawCamera for every camera, which filters it by culling mask. One Graphics object
 * serves the whole frame, so state set on it carries over to later drawing. The painted background
 * is kept between frames and redone only when its key changes or its pixels are lost.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/CallGuarded.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/platform/Display.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/render/Camera.h"
#include "engine/render/GlowPass.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteLibrary.h"

namespace engine {

// Holds the display by reference and asks it for the SDL renderer at each Render, so none has to
// exist yet here.
RenderSystem::RenderSystem(Display& d) : display_(d), glow_(std::make_unique<GlowPass>()) {}

// Textures belong to the renderer's cache (released by Display::Close), so nothing here touches
// SDL: the display may already be gone when the systems are torn down.
RenderSystem::~RenderSystem() = default;

int RenderSystem::AddScreenPass(int order, std::function<void(Graphics&)> pass) {
    Pass p{nextId_, order, std::move(pass)};
    // upper_bound finds the place after all equal orders, which keeps them in the order they were
    // added: with 0, 10, 10 present, a new 10 goes last and a 5 goes second.
    auto at = std::upper_bound(passes_.begin(), passes_.end(), order,
                               [](int o, const Pass& q) { return o < q.order; });
    passes_.insert(at, std::move(p));
    return nextId_++;
}

void RenderSystem::RemoveScreenPass(int id) {
    // An unknown id removes nothing, and ids only count up, so an old id cannot hit a newer pass.
    std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

namespace {

// Calls fn for each live, enabled component of type T or derived from it, across the loaded
// scenes; without an engine it does nothing. fn runs in the middle of the walk, so both callers
// only store the pointer.
template <class T, class Fn>
void ForEachActive(Fn&& fn) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return;
    for (Scene* s : e->loadedScenes())
        for (GameObject* go : s->AllObjects()) {
            if (go->IsDestroyRequested() || !go->activeInHierarchy()) continue;
            for (auto& c : go->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->IsDestroyRequested()) fn(t);
        }
}

}  // namespace

std::vector<Renderer*> RenderSystem::CollectRenderers() {
    std::vector<Renderer*> out;
    ForEachActive<Renderer>([&](Renderer* r) { out.push_back(r); });
    // std::sort does not keep equal elements in place; the instance id settles ties so that
    // overlapping renderers don't swap between frames.
    std::sort(out.begin(), out.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return out;
}

std::vector<Camera*> RenderSystem::CollectCameras() {
    std::vector<Camera*> out;
    ForEachActive<Camera>([&](Camera* c) { out.push_back(c); });
    // Lower depth comes first, so a camera with a higher depth paints over it.
    std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return out;
}

void RenderSystem::OnEvent(const PlatformEvent& platformEvent) {
    const SDL_Event& event = platformEvent.sdl;
    // These events mean the target texture's pixels may be gone. An empty key has valid false and
    // matches no real one, which forces a repaint at the next draw.
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) background_ = {};
}

void RenderSystem::DrawBackground(Graphics& g, Color colour, int w, int h) {
    SDL_Renderer* r = g.sdl();
    SDL_Color c = Graphics::ToSDL(colour);
    SpritePtr backdrop = backdropSprite.empty() ? nullptr : SpriteLibrary::Find(backdropSprite);
    SDL_Texture* art = backdrop ? g.TextureOf(*backdrop) : nullptr;
    if (!art) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
        Graphics::CountDrawCall();
        SDL_RenderFillRect(r, nullptr);
        return;
    }
    // Colour and vignette are painted once into a frame-sized texture and copied unblended after
    // that: stretching and blending the vignette every frame costs milliseconds on the CPU.
    bool fresh = false;
    // One slot serves all cameras, so two solid-colour cameras with different colours each repaint
    // it every frame.
    SDL_Texture* cached = g.RenderTarget(kBackgroundSlot, w, h, &fresh);
    Background key{art, c.r, c.g, c.b, w, h, true};
    // fresh is checked besides the key because a remade texture has undefined pixels even when
    // colour, art and size are unchanged.
    if (cached && (fresh || !(background_ == key))) {
        // The former target is put back after painting; otherwise the rest of the frame would land
        // in the background texture.
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, cached);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
        SDL_RenderClear(r);
        g.DrawSprite(backdrop.get(), {0, 0, static_cast<float>(w), static_cast<float>(h)}, Color::white());
        SDL_SetRenderTarget(r, previous);
        background_ = key;
    }
    if (cached) {
        SDL_SetTextureBlendMode(cached, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(cached, 255, 255, 255);
        Graphics::CountDrawCall();
        SDL_RenderCopy(r, cached, nullptr, nullptr);
    } else {
        // Without a target texture, the fill and the stretched backdrop go straight to the current
        // target every frame.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
        Graphics::CountDrawCall();
        SDL_RenderFillRect(r, nullptr);
        g.DrawSprite(backdrop.get(), {0, 0, static_cast<float>(w), static_cast<float>(h)}, Color::white());
    }
}

void RenderSystem::DrawCamera(Graphics& g, Camera& cam, const std::vector<Renderer*>& renderers) {
    const int w = display_.width(), h = display_.height();
    // With other clear flags nothing is filled, and the camera draws over what earlier ones left.
    if (cam.clearFlags == CameraClearFlags::SolidColor) DrawBackground(g, cam.backgroundColor, w, h);
    auto draw = [&](Renderer* r) {
        InvokeSafely(r, "Draw", [&] { r->Draw(g, cam); });
        ++stats_.renderers;
    };
    // Noted during the normal draw so that the glow pass is skipped when no visible renderer would
    // add to it.
    bool anyAdditive = false;
    for (Renderer* r : renderers) {
        if (!r->IsVisibleTo(cam)) continue;
        draw(r);
        anyAdditive = anyAdditive || (r->blend == BlendMode::Additive && r->glowIntensity > 0);
    }
    if (!glowEnabled || !anyAdditive) return;
    glow_->Apply(
        g, w, h,
        [&] {
            // Repeats the test above in the same sorted order. These redraws count in both totals:
            // five visible renderers, two of them glowing, give renderers 7 and glowRenderers 2.
            for (Renderer* r : renderers)
                if (r->blend == BlendMode::Additive && r->glowIntensity > 0 && r->IsVisibleTo(cam)) {
                    g.SetColorScale(r->glowIntensity);
                    draw(r);
                    ++stats_.glowRenderers;
                }
            // Later cameras and the screen passes use the same Graphics and would otherwise be
            // tinted by the last glow intensity.
            g.SetColorScale(1);
        },
        display_.softwareFramebuffer());
}

void RenderSystem::Render() {
    // Cleared before the early return, so a call without an SDL renderer reports zeros rather than
    // the previous frame's counts.
    stats_ = {};
    SDL_Renderer* sdl = display_.renderer();
    if (!sdl) return;
    Graphics g(sdl);
    std::vector<Renderer*> renderers = CollectRenderers();
    for (Camera* cam : CollectCameras()) {
        ++stats_.cameras;
        DrawCamera(g, *cam, renderers);
    }
    // A pass may add or remove passes: walk a copy.
    std::vector<Pass> passes = passes_;
    // Because of the copy, a pass removed by an earlier one still runs this frame, and an added
    // one waits for the next.
    for (const Pass& p : passes) CallGuarded("Screen pass", [&] { p.fn(g); });
    // SDL queues draw commands until something needs the pixels; a headless run never presents,
    // so without this the queue would grow for the whole run.
    SDL_RenderFlush(sdl);
}

}  // namespace engine
