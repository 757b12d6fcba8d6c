#pragma once
// The desktop browser view behind the plug-in stand-in: a helper process of ours
// (kestrun-webview-helper, WebKitGTK) started with posix_spawn and driven over two close-on-exec
// pipes, one JSON object a line (the protocol is at the top of tools/webview-helper/main.cpp).
//
// Navigations: the helper reports every address the page is about to open; a thread of this
// class (the reader, playing the phone's browser thread) asks the current callback's
// "redirectURL" and sends the answer back: null stops that navigation, a string is the address
// to go on with. The current callback is the one given with the latest Load.
//
// The game never waits for the helper: commands are written without blocking (a helper that
// does not read loses them, with a warning), the helper is started on the first Load and again
// after it has ended, and a missing or dead helper is logged and changes nothing else. SIGPIPE is
// ignored in the process once a helper has been started, so writing to a dead one cannot end the
// game. Shutdown (also the destructor) asks the helper to quit, ends it after a short grace and
// joins the reader.
//
// Load, Show, Close and Shutdown are called from the thread that owns the plug-in (the main
// thread); the reader runs the callback on its own thread.
#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/android/JavaProxy.h"

namespace sdk::android {

class DesktopWebView {
  public:
    /// Where the view sits on the screen: the game window's client area, in screen pixels.
    struct Geometry {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Geometry&) const = default;
    };

    /// A line longer than this from the helper is dropped.
    static constexpr size_t kMaxLineBytes = 1u << 20;
    /// Overrides where the helper is looked for.
    static constexpr const char* helperVariable = "KESTRUN_WEBVIEW_HELPER";

    /// helperPath: the program to start; empty means FindHelper().
    explicit DesktopWebView(std::string helperPath = {});
    ~DesktopWebView();
    DesktopWebView(const DesktopWebView&) = delete;
    DesktopWebView& operator=(const DesktopWebView&) = delete;

    /// $KESTRUN_WEBVIEW_HELPER, else kestrun-webview-helper beside the running program, else in
    /// ../libexec/kestrun/ from it; empty when none is there.
    static std::string FindHelper();
    /// The game window's place on the screen, when there is one.
    static std::optional<Geometry> GameWindowGeometry();

    /// Starts the helper if needed and loads url into a hidden view; callback answers the
    /// navigations from now on. False when no helper could be started (logged).
    bool Load(const std::string& url, std::shared_ptr<JavaProxy> callback, std::optional<Geometry> where);
    /// Shows the loaded view over the game window.
    void Show(std::optional<Geometry> where);
    /// Moves a loaded or shown view to where the game window is now (it moved or changed size);
    /// nothing when the view is already there, none is open or no place is known.
    void Follow(std::optional<Geometry> where);
    /// Closes the view; the helper stays for the next Load.
    void Close();
    void Shutdown();

    /// True while a helper process runs.
    bool running() const;
    /// Navigations answered so far (for tests and diagnostics).
    int answeredNavigations() const;

  private:
    bool Spawn();
    bool Send(const std::string& line);
    void ReaderLoop(int fd, pid_t pid);
    void HandleLine(const std::string& line);
    void Reap(pid_t pid);
    void StopProcess(std::unique_lock<std::mutex>& lock);

    std::string helperPath_;

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    pid_t pid_ = -1;
    int toHelper_ = -1;
    bool readerDone_ = true;
    std::thread reader_;
    std::shared_ptr<JavaProxy> callback_;
    int answered_ = 0;
    bool shutdown_ = false;
    bool viewOpen_ = false;           // loaded since the last Close
    std::optional<Geometry> placed_;  // where the view was last put
};

}  // namespace sdk::android
