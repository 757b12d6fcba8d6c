/*
 * Runs a browser view in a helper process and talks to it in JSON lines over two pipes. Load
 * spawns the helper when none is running; it, Show, Follow and Close turn into commands that Send
 * writes, while a reader thread splits the helper's output into lines and answers each navigation
 * through the current callback. One mutex guards the pid, the write end, the callback and the
 * flags, and it is not recursive, so callers release it before calling Send. The reader also reaps
 * the process, and readerDone_ is its signal to Spawn and StopProcess that it is finished.
 */
#include "sdk/android/DesktopWebView.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Display.h"

extern char** environ;

namespace sdk::android {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

const std::string kTag = "OrvoPlugin (desktop) browser: ";
constexpr const char* kHelperName = "kestrun-webview-helper";

// One message must be exactly one line: compact output escapes newlines inside strings, so the one
// appended here is the only raw one. Invalid UTF-8 is replaced, since the default handler would
// throw.
std::string Dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Without a place the four keys are left out altogether, not sent as zeros.
json Place(json cmd, const std::optional<DesktopWebView::Geometry>& where) {
    if (where) {
        cmd["x"] = where->x;
        cmd["y"] = where->y;
        cmd["w"] = where->w;
        cmd["h"] = where->h;
    }
    return cmd;
}

// The helper's environment: the game's, plus what keeps GTK from starting session daemons that
// would outlive it, and software rendering.
std::vector<std::string> HelperEnvironment() {
    std::vector<std::string> env;
    bool hasBus = false;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        // Inherited values are dropped so that the ones appended below are the only entries with
        // these names.
        if (entry.rfind("NO_AT_BRIDGE=", 0) == 0 || entry.rfind("WEBKIT_DISABLE_COMPOSITING_MODE=", 0) == 0)
            continue;
        if (entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) hasBus = true;
        env.push_back(std::move(entry));
    }
    env.push_back("NO_AT_BRIDGE=1");
    env.push_back("WEBKIT_DISABLE_COMPOSITING_MODE=1");
    // A session bus that already runs is kept. Only without one does the address point at a socket
    // that does not exist, so that nothing tries to launch a bus.
    if (!hasBus) env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
    return env;
}

// Decodes a waitpid status: a helper that returned 3 gives "exit status 3", one ended by SIGKILL
// gives "signal 9".
std::string Status(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace

DesktopWebView::DesktopWebView(std::string helperPath) : helperPath_(std::move(helperPath)) {}

DesktopWebView::~DesktopWebView() {
    Shutdown();
}

std::string DesktopWebView::FindHelper() {
    if (const char* env = std::getenv(helperVariable); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // For a game at /opt/game/bin/run this tries /opt/game/bin/ first, then
    // /opt/game/libexec/kestrun/. A path from the environment variable was returned above without
    // this check for being executable.
    for (const fs::path& candidate :
         {exe.parent_path() / kHelperName,
          exe.parent_path().parent_path() / "libexec" / "kestrun" / kHelperName}) {
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::optional<DesktopWebView::Geometry> DesktopWebView::GameWindowGeometry() {
    engine::Engine* eng = engine::Engine::CurrentOrNull();
    engine::Display* display = eng ? eng->GetSystem<engine::Display>() : nullptr;
    SDL_Window* window = display ? display->window() : nullptr;
    if (!window) return std::nullopt;
    Geometry g;
    SDL_GetWindowPosition(window, &g.x, &g.y);
    SDL_GetWindowSize(window, &g.w, &g.h);
    // A window without an area counts as no place, so the commands then carry no coordinates.
    if (g.w <= 0 || g.h <= 0) return std::nullopt;
    return g;
}

bool DesktopWebView::running() const {
    std::lock_guard lock(mutex_);
    return pid_ > 0;
}

int DesktopWebView::answeredNavigations() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

// --- commands ------------------------------------------------------------------------------------

bool DesktopWebView::Load(const std::string& url, std::shared_ptr<JavaProxy> callback,
                          std::optional<Geometry> where) {
    {
        std::lock_guard lock(mutex_);
        if (shutdown_) return false;
        // Set before the load goes out: the first navigation of the page is answered by it.
        callback_ = std::move(callback);
        // Spawn relies on the lock being held here. pid_ stays positive until the reader has
        // reaped the old helper, so two helpers never run side by side.
        if (pid_ <= 0 && !Spawn()) return false;
        viewOpen_ = true;
        if (where) placed_ = where;
    }
    json cmd = Place({{"cmd", "load"}, {"url", url}}, where);
    // The page is fetched by the helper: it trusts the same extra authority as the web layer.
    if (const std::string& trust = engine::WebRequest::defaults().extraAuthorityFile; !trust.empty())
        cmd["trust"] = trust;
    // Send takes the mutex itself, which is why the block above ends first.
    return Send(Dump(cmd));
}

void DesktopWebView::Show(std::optional<Geometry> where) {
    if (where) {
        std::lock_guard lock(mutex_);
        placed_ = where;
    }
    Send(Dump(Place({{"cmd", "show"}}, where)));
}

void DesktopWebView::Follow(std::optional<Geometry> where) {
    if (!where) return;
    {
        std::lock_guard lock(mutex_);
        // Makes repeated calls cheap: with the window still at 100,100 and 800x600 nothing is
        // written, and a move to 120,100 sends one command.
        if (!viewOpen_ || pid_ <= 0 || placed_ == where) return;
        placed_ = where;
    }
    Send(Dump(Place({{"cmd", "place"}}, where)));
}

void DesktopWebView::Close() {
    {
        std::lock_guard lock(mutex_);
        // Cleared before the command goes out, so that Follow stops sending places for a view that
        // is going away.
        viewOpen_ = false;
    }
    Send(Dump({{"cmd", "close"}}));
}

bool DesktopWebView::Send(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (toHelper_ < 0) return false;
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = write(toHelper_, p, left);
        // A write may take only part of the line: of 100 bytes with 60 accepted, p moves on by 60
        // and the loop tries the remaining 40.
        if (n >= 0) {
            p += n;
            left -= static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        // Dropping is allowed only while no byte of this line has gone out. After a partial write
        // the next command would be glued to the fragment, so that case falls through to closing
        // the pipe.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && left == line.size()) {
            engine::Debug::LogWarning(kTag + "the helper is not reading; a command was dropped");
            return false;
        }
        // A dead helper, or half a line sent: this pipe is of no more use. Closing it tells a
        // live helper to end; the reader notices and a later Load starts a new one.
        engine::Debug::LogWarning(kTag + "the helper can no longer be reached (" + std::strerror(errno) +
                                  ")");
        close(toHelper_);
        // pid_ is left alone: the process still has to be reaped, and Reap resets it.
        toHelper_ = -1;
        return false;
    }
    return true;
}

// --- the helper process --------------------------------------------------------------------------

bool DesktopWebView::Spawn() {
    // Joined here only once it has finished (it sets readerDone_ last, under the lock).
    if (reader_.joinable() && readerDone_) reader_.join();
    // Still joinable means the old reader is at work. Joining it here would deadlock, because it
    // needs the mutex our caller holds to finish.
    if (reader_.joinable()) {
        engine::Debug::LogWarning(kTag + "the previous helper has not finished ending");
        return false;
    }
    const std::string path = helperPath_.empty() ? FindHelper() : helperPath_;
    if (path.empty()) {
        engine::Debug::LogWarning(kTag + std::string("no ") + kHelperName +
                                  " was found; pages are not shown");
        return false;
    }
    // A helper that dies while we write to it must not take the game with it.
    static const bool sigpipeIgnored = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)sigpipeIgnored;

    int toChild[2], fromChild[2];
    // Close-on-exec keeps the helper from inheriting our write end of its own input; with a copy
    // of it open, it would never see end of input.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        engine::Debug::LogWarning(kTag + "no pipe: " + std::strerror(errno));
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        engine::Debug::LogWarning(kTag + "no pipe: " + std::strerror(errno));
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies; every other descriptor of ours stays closed.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::vector<std::string> env = HelperEnvironment();
    std::vector<char*> envp;
    // These pointers refer into env, which must stay unchanged until posix_spawn has returned.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here. While we held the output's write end, the reader would
    // never get end of file, and while we held the input's read end, writing to a dead helper
    // would not fail.
    close(toChild[0]);
    close(fromChild[1]);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        engine::Debug::LogWarning(kTag + "could not start " + path + ": " + std::strerror(rc));
        close(toChild[1]);
        close(fromChild[0]);
        return false;
    }
    // Only our write end is non-blocking; the reader's end keeps blocking, as that thread has
    // nothing else to do.
    fcntl(toChild[1], F_SETFL, fcntl(toChild[1], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    toHelper_ = toChild[1];
    // Must be false before the thread starts, or a waiter could take the new reader for finished.
    readerDone_ = false;
    reader_ = std::thread([this, fd = fromChild[0], pid] { ReaderLoop(fd, pid); });
    engine::Debug::LogDebug(kTag + "started " + path + " (pid " + std::to_string(pid) + ")");
    return true;
}

// Reassembles lines from arbitrary chunks: after "ab\ncd" it handles "ab" and keeps "cd" for the
// next read. An unfinished line at end of file is discarded. The thread owns fd and closes it
// before reaping.
void DesktopWebView::ReaderLoop(int fd, pid_t pid) {
    std::string buffer;
    bool skipping = false;  // inside a line that was too long
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size_t start = 0;
        const size_t len = static_cast<size_t>(n);
        while (start < len) {
            const char* nl = static_cast<const char*>(std::memchr(chunk + start, '\n', len - start));
            const size_t end = nl ? static_cast<size_t>(nl - chunk) : len;
            if (!skipping) buffer.append(chunk + start, end - start);
            // Checked after each append, so the buffer never exceeds the limit of 1048576 bytes by
            // more than one 4096-byte chunk. A line of exactly the limit still passes.
            if (!skipping && buffer.size() > kMaxLineBytes) {
                engine::Debug::LogWarning(kTag + "a line from the helper longer than " +
                                          std::to_string(kMaxLineBytes) + " bytes was dropped");
                buffer.clear();
                skipping = true;
            }
            if (!nl) break;
            if (!skipping) HandleLine(buffer);
            buffer.clear();
            // The newline ends the oversized line too, so reading resumes with the one after it.
            skipping = false;
            start = end + 1;
        }
    }
    close(fd);
    Reap(pid);
}

void DesktopWebView::Reap(pid_t pid) {
    int status = 0;
    pid_t got;
    do {
        // Blocks until the process has really exited, which can be later than the end of its
        // output. The mutex is not held meanwhile, so commands and StopProcess can go on.
        got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    bool report;
    {
        std::lock_guard lock(mutex_);
        report = !shutdown_;
    }
    // An end that Shutdown asked for is expected and not reported.
    if (report)
        engine::Debug::LogWarning(kTag + "the helper ended (" +
                                  (got == pid ? Status(status) : "unknown status") +
                                  "); the next page starts a new one");
    std::lock_guard lock(mutex_);
    if (pid_ == pid) {
        pid_ = -1;
        // Send or StopProcess may have closed this end already; they set it to -1, so it is not
        // closed twice.
        if (toHelper_ >= 0) close(toHelper_);
        toHelper_ = -1;
    }
    readerDone_ = true;
    ended_.notify_all();
}

void DesktopWebView::HandleLine(const std::string& line) {
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test below.
    json msg = json::parse(line, nullptr, false);
    if (!msg.is_object() || !msg.contains("event") || !msg["event"].is_string()) {
        engine::Debug::LogWarning(kTag + "ignored a line from the helper that is not an event");
        return;
    }
    const std::string event = msg["event"].get<std::string>();
    if (event == "navigate") {
        auto id = msg.find("id");
        auto url = msg.find("url");
        if (id == msg.end() || !id->is_number_integer() || url == msg.end() || !url->is_string()) {
            engine::Debug::LogWarning(kTag + "ignored a navigation without an id or an address");
            return;
        }
        std::shared_ptr<JavaProxy> callback;
        {
            std::lock_guard lock(mutex_);
            // Copied so that redirectURL runs without the lock and a Load on the main thread need
            // not wait for it. The copy also keeps the proxy alive if that Load replaces the
            // callback.
            callback = callback_;
        }
        json answer;  // null: the page stays where it is
        if (callback) {
            try {
                JavaValue got = callback->Invoke("redirectURL", {JavaValue(url->get<std::string>())});
                if (got.type() == JavaType::String)
                    answer = got.AsString();
                else if (!got.isNull())
                    engine::Debug::LogWarning(kTag +
                                              "redirectURL answered with something that is not a string");
            } catch (const std::exception& e) {
                // On a phone this is an exception on the browser's thread; the navigation stops.
                engine::Debug::LogWarning(kTag + "redirectURL raised " + e.what());
            }
        }
        // Sent in every case, with a null url when there was no callback, an exception or a
        // non-string result. The id tells the helper which navigation is decided.
        Send(Dump({{"cmd", "decide"}, {"id", id->get<long>()}, {"url", answer}}));
        std::lock_guard lock(mutex_);
        ++answered_;
    } else if (event == "load-failed") {
        engine::Debug::LogWarning(kTag +
                                  "the page could not be loaded: " + msg.value("message", std::string()));
    } else if (event == "closed") {
        engine::Debug::LogDebug(kTag + "the view was closed (" + msg.value("by", std::string()) + ")");
    } else if (event == "loaded") {
        engine::Debug::LogDebug(kTag + "page loaded");
    }
}

// Expects the lock to be held. Each wait releases it, which lets Reap take it and set readerDone_.
void DesktopWebView::StopProcess(std::unique_lock<std::mutex>& lock) {
    if (pid_ > 0 && toHelper_ >= 0) {
        // Written directly because Send would lock the mutex again. The result is ignored, as
        // closing the pipe carries the same message.
        static const std::string quit = Dump({{"cmd", "quit"}});
        (void)!write(toHelper_, quit.data(), quit.size());
    }
    if (toHelper_ >= 0) close(toHelper_);  // end of input ends the helper too
    toHelper_ = -1;
    const pid_t pid = pid_;
    using namespace std::chrono_literals;
    // Escalates in steps: 500 ms to quit, then SIGTERM and 1000 ms more, then SIGKILL. A
    // redirectURL call in progress must also return before the reader can finish, and the last
    // wait has no time limit.
    if (pid > 0 && !ended_.wait_for(lock, 500ms, [&] { return readerDone_; })) {
        kill(pid, SIGTERM);
        if (!ended_.wait_for(lock, 1000ms, [&] { return readerDone_; })) {
            kill(pid, SIGKILL);
            ended_.wait(lock, [&] { return readerDone_; });
        }
    }
}

void DesktopWebView::Shutdown() {
    std::thread reader;
    {
        std::unique_lock lock(mutex_);
        // Set first, so that Load refuses from here on and Reap stays silent.
        shutdown_ = true;
        StopProcess(lock);
        // Moved out so that the join happens without the lock. A second call, such as the
        // destructor's, finds nothing left to join.
        reader = std::move(reader_);
        callback_.reset();
    }
    if (reader.joinable()) reader.join();
}

}  // namespace sdk::android
