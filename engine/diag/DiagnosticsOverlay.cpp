/*
 * Measures frames and shows the figures as text over the picture, switched by F3. BeginFrame times
 * the span since the last BeginFrame and feeds it to the statistics, EndFrame times the work done
 * in between, and Refresh now and then turns the averages and counters into lines. The render
 * system calls Draw through a screen pass, which paints those lines and counts the frame's draw
 * calls. A start time of -1 means not yet measured, so the first frame after switching on adds no
 * sample.
 */
#include "engine/diag/DiagnosticsOverlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/diag/Diagnostics.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Format(const char* fmt, auto... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Objects already marked for destruction are skipped, though the scene may still list them.
int RunningRoutines() {
    int n = 0;
    for (Scene* s : Engine::Current().loadedScenes())
        for (GameObject* go : s->AllObjects()) {
            if (go->IsDestroyRequested()) continue;
            for (auto& c : go->components()) n += c->runningRoutineCount();
        }
    return n;
}

}  // namespace

// Nothing to undo: an installed overlay dies with its engine, whose frames (and the render
// system's passes) have ended by then; the engine's systems may already be gone, so they are not
// touched here.
DiagnosticsOverlay::~DiagnosticsOverlay() = default;

// Starts the measurements afresh at each change, so the time spent switched off is not counted as
// one long frame.
void DiagnosticsOverlay::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    stats_.Clear();
    frameStart_ = cpuStart_ = lastRefresh_ = -1;
    lines_.clear();
    drawCallsBeforeFrame_ = Graphics::drawCallCount();
    if (!on) {
        Unregister();
        text_.Clear();
    }
}

// The stored pointer is used only if it still equals the current engine's render system; otherwise
// that system may be gone and is not touched.
void DiagnosticsOverlay::Unregister() {
    Engine* e = Engine::CurrentOrNull();
    if (passOwner_ && e && e->GetSystem<RenderSystem>() == passOwner_) passOwner_->RemoveScreenPass(passId_);
    passOwner_ = nullptr;
    passId_ = 0;
}

void DiagnosticsOverlay::BeginFrame() {
    if (Input::GetKeyDown(KeyCode::F3)) Toggle();
    if (!enabled_) return;
    // Tested each frame, so a render system that appears later or is replaced gets the pass too;
    // passOwner_ keeps it from being added twice.
    if (RenderSystem* rs = Engine::Current().GetSystem<RenderSystem>(); rs && rs != passOwner_) {
        passOwner_ = rs;
        passId_ = rs->AddScreenPass(kScreenPassOrder, [this](Graphics& g) { Draw(g); });
    }
    double now = Now(), cpu = Diagnostics::ProcessCpuSeconds();
    if (frameStart_ >= 0) {
        // Frames starting at 2.000 s and 2.016 s give 16 ms. The EndFrame between the two set
        // workMs_, so it belongs to the same frame.
        double frameMs = (now - frameStart_) * 1000.0;
        double cpuMs = (cpu - cpuStart_) * 1000.0;
        stats_.Add(now, frameMs, workMs_, cpuMs);
    }
    frameStart_ = now;
    cpuStart_ = cpu;
    // Real time, or frames for runs faster than real time (headless screenshots).
    if (lastRefresh_ < 0 || now - lastRefresh_ >= kRefreshSeconds ||
        ++framesSinceRefresh_ >= kRefreshFrames) {
        Refresh();
        lastRefresh_ = now;
        framesSinceRefresh_ = 0;
    }
}

void DiagnosticsOverlay::EndFrame() {
    // The start is still negative when the overlay was switched on after this frame's BeginFrame.
    if (!enabled_ || frameStart_ < 0) return;
    workMs_ = (Now() - frameStart_) * 1000.0;
    text_.Evict(++overlayFrame_, 8);
}

// With a refresh 0.1 s ago the answer is kRefreshSeconds less 0.1; an overdue refresh gives 0, not
// a negative time.
double DiagnosticsOverlay::SecondsUntilChange() const {
    if (!enabled_) return EngineSystem::SecondsUntilChange();
    if (lastRefresh_ < 0) return 0;
    return std::max(0.0, kRefreshSeconds - (Now() - lastRefresh_));
}

void DiagnosticsOverlay::OnSceneUnloading(Scene&) {
    text_.Clear();
}

void DiagnosticsOverlay::Refresh() {
    Engine& e = Engine::Current();
    lines_.clear();
    lines_.push_back(Format("fps %.1f", stats_.fps()));
    lines_.push_back(Format("frame %.2f ms  p99 %.2f ms", stats_.meanFrameMs(), stats_.p99FrameMs()));
    lines_.push_back(Format("work %.2f ms  cpu %.2f ms", stats_.meanWorkMs(), stats_.meanCpuMs()));
    lines_.push_back(
        Format("memory %.1f MB", static_cast<double>(Diagnostics::ResidentBytes()) / (1024.0 * 1024.0)));
    if (RenderSystem* rs = e.GetSystem<RenderSystem>()) {
        // With 120 renderers, 20 of them glow, the line shows 100 (+20 glow). The draw calls are
        // those counted by the latest Draw.
        const RenderSystem::Stats& s = rs->lastStats();
        lines_.push_back(Format("sprites %d (+%d glow)  draws %d", s.renderers - s.glowRenderers,
                                s.glowRenderers, lastFrameDrawCalls_));
    } else {
        lines_.push_back("sprites -  draws - (no display)");
    }
    Physics2D* physics = e.GetSystem<Physics2D>();
    lines_.push_back(Format("bodies %d", physics ? physics->bodyCount() : 0));
    TweenSystem* tweens = e.GetSystem<TweenSystem>();
    lines_.push_back(
        Format("routines %d  tweens %d", RunningRoutines(), tweens ? tweens->runningCount() : 0));
    lines_.push_back(Format("web requests %d", Diagnostics::webRequestsInFlight()));
}

void DiagnosticsOverlay::Draw(Graphics& g) {
    // Everything drawn so far this frame; the overlay's own calls are left out.
    lastFrameDrawCalls_ = static_cast<int>(Graphics::drawCallCount() - drawCallsBeforeFrame_);
    if (!lines_.empty()) {
        // A screen of 640 by 480 gives 480 / 32 = 15 pixels, with pad 7 and gap 3; 1920 by 1080
        // gives 33, cut to 28.
        int px = std::clamp(std::min(Screen::width(), Screen::height()) / 32, 11, 28);
        int pad = px / 2, lineGap = px / 4;
        std::vector<const TextCache::Entry*> entries;
        int w = 0, h = 0;
        for (const std::string& line : lines_) {
            TextCache::Request req;
            req.text = line;
            req.pixelSize = px;
            req.color = {180, 255, 200, 255};
            const TextCache::Entry* en = text_.Get(g.sdl(), req, overlayFrame_);
            entries.push_back(en);
            if (en) {
                w = std::max(w, en->width);
                h += en->height + lineGap;
            }
        }
        if (w > 0) {
            float x = static_cast<float>(pad), y = static_cast<float>(pad);
            // The height h holds one gap per line, so the one after the last line is taken off
            // again.
            g.FillRect({x, y, static_cast<float>(w + 2 * pad), static_cast<float>(h - lineGap + 2 * pad)},
                       Color(0, 0, 0, 0.72f));
            float ty = y + static_cast<float>(pad);
            for (const TextCache::Entry* en : entries) {
                // A line without a texture takes no space, as it added none to h.
                if (!en) continue;
                SDL_FRect dst{x + static_cast<float>(pad), ty, static_cast<float>(en->width),
                              static_cast<float>(en->height)};
                SDL_SetTextureBlendMode(en->texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(en->texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(en->texture, 255);
                SDL_RenderCopyF(g.sdl(), en->texture, nullptr, &dst);
                ty += static_cast<float>(en->height + lineGap);
            }
        }
    }
    // Read after the overlay's own calls, so the next frame's difference does not include them.
    drawCallsBeforeFrame_ = Graphics::drawCallCount();
}

}  // namespace engine
