#pragma once
// The two ways of running the engine's frames.
//
// Headless: no window and no audio device; every frame is exactly 1/60 s, so a run with the same
// inputs gives the same results every time (tests, tools, scripted checks).
// Windowed: an SDL window (the app's Display, or one opened here) drawn by a RenderSystem; real
// frame times, capped at Time::targetFrameRate (60 when unset). A headless run that has a Display
// (screenshots) draws every frame too; the frame is read back before any Present.
#include <functional>
#include <string>

namespace engine {

class Engine;

struct LoopOptions {
    int frames = -1;      // stop after this many frames; -1 runs until quit
    double seconds = -1;  // windowed runs: stop after this many seconds of real time; -1: no limit
    int width = 540;
    int height = 960;
    /// The window's title; "" takes the product's (Application::product().windowTitle).
    std::string title;
    /// Called before each frame with its number (1-based): input scripts hook in here.
    std::function<void(long frame)> beforeFrame;
    /// Called after the last frame, before the window closes (screenshots).
    std::function<void()> afterLastFrame;
};

/// Runs headless frames; returns the process exit code.
int RunHeadless(Engine& engine, const LoopOptions& options);
/// Opens a window and runs frames in it. Without a display it says so and returns 1.
/// Frames are capped at Time::targetFrameRate; while nothing would change
/// (Engine::SecondsUntilChange) no frame is drawn and the loop waits for events.
int RunWindowed(Engine& engine, const LoopOptions& options);
/// Frames drawn and idle waits of the last windowed run (usage reports).
long WindowedFramesDrawn();
long WindowedIdleWaits();

}  // namespace engine
