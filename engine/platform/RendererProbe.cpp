/*
 * Forks a child that creates a hidden GL window and writes the renderer's name to a pipe, which is
 * read when the answer is first needed. Start either settles the answer from the environment or
 * leaves the child and the pipe's read end in the globals. PreferSoftware then collects the child
 * once and keeps the result for later calls. Without a child or a settled answer it returns false.
 */
#include "engine/platform/RendererProbe.h"

#include <SDL.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {
int g_pipe = -1;
pid_t g_child = -1;
bool g_answered = false;
bool g_software = false;
std::string g_renderer;

bool IsSoftwareGL(const std::string& name) {
    // Matches anywhere in the name, since drivers add details around these words; case counts.
    for (const char* s : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (name.find(s) != std::string::npos) return true;
    return false;
}

// In the child: the GL renderer's name on the pipe, then exit without running any destructor.
[[noreturn]] void Probe(int fd) {
    std::string name;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
        using GetString = const unsigned char* (*)(unsigned);
        auto get = ctx ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
        if (const unsigned char* s = get ? get(0x1F01 /* GL_RENDERER */) : nullptr)
            name = reinterpret_cast<const char*>(s);
    }
    // If any step failed the name is empty and nothing is written; the exit then closes the pipe,
    // and the parent reads an empty answer.
    ssize_t ignored = write(fd, name.data(), name.size());
    (void)ignored;
    _exit(0);
}
}  // namespace

void RendererProbe::Start() {
    if (g_child > 0 || g_answered) return;
    if (const char* forced = std::getenv("KESTRUN_RENDERER"); forced && *forced) {
        // Any other non-empty value also settles the question, as false.
        g_software = std::strcmp(forced, "software") == 0;
        g_answered = true;
        return;
    }
    if (const char* driver = std::getenv("SDL_RENDER_DRIVER"); driver && *driver) {
        g_answered = true;  // SDL follows the user's choice
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Probe(fds[1]);
    }
    // The parent must drop its own write end, or read() would never see the end of the pipe after
    // the child exits.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    g_child = pid;
    g_pipe = fds[0];
}

bool RendererProbe::PreferSoftware() {
    if (g_answered) return g_software;
    if (g_child <= 0) return false;
    std::string name;
    char buf[256];
    for (;;) {
        pollfd p{g_pipe, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) break;  // no answer in time: let SDL choose
        ssize_t n = read(g_pipe, buf, sizeof buf);
        // Zero means the child has closed its end, so the name is complete.
        if (n <= 0) break;
        name.append(buf, static_cast<size_t>(n));
    }
    close(g_pipe);
    g_pipe = -1;
    int status = 0;
    // Zero means the child is still running: it is killed, and the second, blocking wait reaps it
    // so that no zombie stays behind.
    if (waitpid(g_child, &status, WNOHANG) == 0) {
        kill(g_child, SIGKILL);
        waitpid(g_child, &status, 0);
    }
    g_child = -1;
    g_renderer = name;
    // No GL at all: the GPU renderers would fail anyway; a software GL: SDL's own is cheaper.
    g_software = name.empty() || IsSoftwareGL(name);
    g_answered = true;
    return g_software;
}

const char* RendererProbe::glRenderer() {
    // Points into g_renderer, so the text lasts only until that string is next assigned.
    return g_renderer.c_str();
}

}  // namespace engine
