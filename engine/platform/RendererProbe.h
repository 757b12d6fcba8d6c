#pragma once
// Is the machine's OpenGL a software one (Mesa's llvmpipe, softpipe, swrast)?
//
// Where the only OpenGL draws with the CPU, SDL's own software renderer is two to three times
// cheaper per frame, and it spares the process the GL driver (about 60 MB of LLVM code and one
// thread per core). Finding out means creating a GL context, which loads that driver for good,
// so a child process asks: Start() forks it first thing in main(), while the process still has
// one thread, and the window opens with whatever renderer the answer calls for.
namespace engine {

class RendererProbe {
  public:
    /// Forks the probe (no-op when already started, when SDL_RENDER_DRIVER or KESTRUN_RENDERER
    /// decide, or without a display). Call while the process is single-threaded.
    static void Start();
    /// True when the window should use SDL's software renderer: the probe found a software GL
    /// or none, or KESTRUN_RENDERER=software. Waits for the probe (at most 3 s).
    static bool PreferSoftware();
    /// The GL renderer's name the probe reported ("" when unknown).
    static const char* glRenderer();
};

}  // namespace engine
