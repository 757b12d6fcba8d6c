#pragma once
// The diagnostics overlay: a small panel in the top left corner with what the frames cost while
// the game runs. F3 switches it (or SetEnabled; the app's --overlay starts with it on).
//
//   fps               frames begun in the last second
//   frame / p99       time from one frame's start to the next (mean and 99th percentile, last second)
//   work / cpu        the engine's part of a frame (wall clock, without waiting for the display) and
//                     the process's CPU time per frame, all threads
//   memory            resident memory
//   sprites, draws    renderers drawn in the last frame (the glow pass's redraws apart) and SDL draw
//                     calls of the last frame, the overlay's own excluded
//   bodies            physics bodies in the world
//   routines, tweens  running routines of every live component, running tweens
//   web               web requests in flight (Diagnostics::WebRequestStarted/Finished)
//
// Off, it costs one key lookup a frame: no clock is read, nothing is counted or drawn, and its
// screen pass is not registered. The text is refreshed four times a second (or every 15 frames when
// frames run faster than real time) so it stays readable.
// Install it after the input system (it reads F3 from Input) and as the last system, so its
// BeginFrame and EndFrame bracket the frame's work.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/diag/FrameStats.h"
#include "engine/ui/TextCache.h"

namespace engine {

class Graphics;
class RenderSystem;

class DiagnosticsOverlay : public EngineSystem {
  public:
    /// Order of its screen pass: above the UI canvases.
    static constexpr int kScreenPassOrder = 5000;
    /// Seconds between text refreshes.
    static constexpr double kRefreshSeconds = 0.25;
    /// ...or after this many frames, whichever comes first.
    static constexpr int kRefreshFrames = 15;

    DiagnosticsOverlay() = default;
    ~DiagnosticsOverlay() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    void Toggle() { SetEnabled(!enabled_); }

    /// The lines last shown (refreshed every kRefreshSeconds while on); empty while off.
    const std::vector<std::string>& lines() const { return lines_; }
    const FrameStats& stats() const { return stats_; }
    /// Reads the figures into lines() now (the overlay does so every kRefreshSeconds while on).
    void Refresh();

    void BeginFrame() override;
    void EndFrame() override;
    /// Off: never (F3 is input). On: the time to its next refresh, so an idle window still shows
    /// live figures four times a second.
    double SecondsUntilChange() const override;
    void OnSceneUnloading(Scene& scene) override;

  private:
    void Draw(Graphics& g);
    void Unregister();

    bool enabled_ = false;
    FrameStats stats_{1.0};
    std::vector<std::string> lines_;
    TextCache text_;
    RenderSystem* passOwner_ = nullptr;
    int passId_ = 0;

    // Clocks of the current frame (seconds); negative until the first sampled frame.
    double frameStart_ = -1, cpuStart_ = -1, lastRefresh_ = -1;
    double workMs_ = 0;  // of the previous frame
    int framesSinceRefresh_ = 0;
    long drawCallsBeforeFrame_ = 0;
    int lastFrameDrawCalls_ = 0;
    long overlayFrame_ = 0;
};

}  // namespace engine
