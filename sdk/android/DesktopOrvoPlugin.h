#pragma once
// Desktop stand-in of the publisher's native Android plug-in, the Java class
// "com.orvo.bridge.OrvoPlugin", registered in a DesktopJavaRuntime.
//
// Java side as the game sees it:
//   static Activity mainActivity;                       // set by the game; the sets are counted
//   static OrvoPlugin getInstance();                    // the singleton; the calls are counted
//   void showDialog(String[] strings, AlertViewCallback cb)          // title, message, buttons...
//   void showParentalDialog(String[] strings, AlertViewCallback cb)  // same layout
//   void showConsentDialog(String serviceUrl, String privacyUrl, AlertViewCallback cb)
//   void showConsentUpdateDialog(String url, String status, AlertViewCallback cb)
//   void sendEmail(String body, String subject, String sendTo)
//   void loadWebView(String url, int pixelShift, WebViewCallback cb)   // a hidden browser view
//   void displayWebView(); void closeWebView();                       // show it; close it
//   void showBrowserView(String url, int pixelScale, WebViewCallback cb) // load and show
//   void closeBrowserView(WebViewCallback cb)        // close; cb hears closeBrowserView(0)
//
// Every instance call is recorded on the calling thread before it returns. Dialogs and the e-mail
// hand-off run on the plug-in's own thread, as on a phone, and each dialog reports the tapped
// button's title once through "onButtonTapped" of its callback, from that thread. Consent dialogs
// have the buttons "Accept" and "Decline".
//
// Two modes, chosen at creation from the environment and changeable by tests:
//  - Native: an SDL message box (shown from the plug-in's thread; the main loop keeps running).
//    Return picks the first button; Escape or closing the box picks the last. The e-mail goes to
//    the system's mail handler through SDL_OpenURL.
//  - Scripted (SDL_VIDEODRIVER offscreen or dummy, or no display): after a short delay, the next
//    queued answer is reported (default: the first button); the e-mail link is only logged.
//    Answers come from QueueAnswers or the KESTRUN_DIALOG_ANSWERS variable ("Decline|OK").
//    A native box that cannot be shown falls back to the script, with a warning.
//
// The browser view (web-view mode, chosen at creation, changeable by tests):
//  - Browser: a real page in a WebKitGTK helper process over the game window (DesktopWebView);
//    every address the page is about to open goes to "redirectURL" of the callback given with
//    the latest load, from the browser's own thread. Picked when dialogs are Native (a real
//    display), unless KESTRUN_WEBVIEW=record; KESTRUN_WEBVIEW=browser forces it.
//  - Record: the calls are only recorded (headless runs, tests).
// The pixel shift and pixel scale arguments do not change anything on the desktop.
//
// Shutdown (also run by the destructor and by the runtime's destructor) stops the thread and joins
// it: waits are cut short and unreported; an open native message box is waited for, since SDL
// cannot close one from outside. No thread outlives the plug-in.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/android/JavaObject.h"
#include "sdk/android/JavaProxy.h"
#include "sdk/android/JavaValue.h"

namespace sdk::android {

class DesktopJavaRuntime;
class DesktopWebView;

class DesktopOrvoPlugin {
    struct Passkey {};

  public:
    static constexpr const char* className = "com.orvo.bridge.OrvoPlugin";
    static constexpr const char* alertViewCallback = "com.orvo.bridge.AlertViewCallback";
    static constexpr const char* webViewCallback = "com.orvo.bridge.WebViewCallback";
    static constexpr const char* acceptButton = "Accept";
    static constexpr const char* declineButton = "Decline";
    static constexpr const char* answersVariable = "KESTRUN_DIALOG_ANSWERS";

    enum class Mode { Native, Scripted };
    enum class WebViewMode { Browser, Record };
    static constexpr const char* webViewVariable = "KESTRUN_WEBVIEW";

    struct Dialog {
        std::string method;  // the native method that asked for it: "showDialog", ...
        std::string title;
        std::string message;
        std::vector<std::string> buttons;  // never empty: a dialog asked without any shows "OK"
    };
    /// Shows a dialog and blocks until it is answered: the index of the tapped button, -1 when it
    /// was closed without one, nullopt when no box could be shown.
    using NativeBox = std::function<std::optional<int>(const Dialog&)>;
    /// Hands a URL to the system; false when that failed.
    using UrlOpener = std::function<bool(const std::string& url)>;

    struct RecordedCall {
        std::string method;
        std::vector<JavaValue> args;
    };
    struct Answer {
        Dialog dialog;
        std::string button;  // the string reported through onButtonTapped
        bool scripted;
        std::thread::id thread;  // where it was reported from
    };

    DesktopOrvoPlugin(Passkey, Mode mode);
    ~DesktopOrvoPlugin();
    DesktopOrvoPlugin(const DesktopOrvoPlugin&) = delete;
    DesktopOrvoPlugin& operator=(const DesktopOrvoPlugin&) = delete;

    /// Registers the class "com.orvo.bridge.OrvoPlugin" with the runtime and makes its singleton.
    static std::shared_ptr<DesktopOrvoPlugin> Install(DesktopJavaRuntime& runtime);
    /// Scripted under SDL_VIDEODRIVER offscreen/dummy or without DISPLAY and WAYLAND_DISPLAY.
    static Mode DetectMode();
    /// SDL_ShowMessageBox with the dialog's buttons, left to right.
    static std::optional<int> ShowSdlMessageBox(const Dialog& dialog);
    /// Browser for Native dialogs, Record otherwise; KESTRUN_WEBVIEW=record or =browser decides
    /// instead when set.
    static WebViewMode DetectWebViewMode(Mode dialogs);

    /// Stops the plug-in's thread and joins it; later calls raise IllegalStateException from the
    /// Java side. Safe to call twice.
    void Shutdown();

    // What the game did.
    int mainActivitySetCount() const;
    JavaObject mainActivity() const;
    int getInstanceCount() const;
    JavaObject instance() const { return instance_; }
    std::vector<RecordedCall> calls() const;
    std::vector<RecordedCall> CallsTo(const std::string& method) const;
    std::vector<Answer> answers() const;
    /// URLs handed to the system (or, when scripted, only logged).
    std::vector<std::string> openedUrls() const;

    // How dialogs are answered.
    Mode mode() const;
    void SetMode(Mode mode);
    /// Appended to the answer queue; each scripted dialog takes the front one. An answer that is
    /// not one of the dialog's buttons is replaced by the first button, with a warning.
    void QueueAnswers(const std::vector<std::string>& answers);
    void SetAnswerDelay(std::chrono::milliseconds delay);
    void SetNativeBox(NativeBox box);
    void SetUrlOpener(UrlOpener opener);

    // How the browser view is shown.
    WebViewMode webViewMode() const;
    void SetWebViewMode(WebViewMode mode);
    /// The helper program the browser view starts (default: DesktopWebView::FindHelper()).
    void SetWebViewHelper(std::string path);
    /// The browser view, once a page has been loaded in Browser mode (else null).
    std::shared_ptr<DesktopWebView> webView() const;

    /// Blocks until the plug-in's thread has nothing queued or running; false on timeout.
    bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  private:
    void Record(const std::string& method, const std::vector<JavaValue>& args);
    JavaValue GetInstance();
    void OnMainActivitySet(const JavaValue& value);
    void ShowLater(Dialog dialog, std::shared_ptr<JavaProxy> callback);
    void SendEmailLater(std::string body, std::string subject, std::string sendTo);
    void Enqueue(std::function<void()> task);
    void WorkerLoop();
    /// Waits, cut short by Shutdown; true when stopping.
    bool SleepUnlessStopped(std::chrono::milliseconds delay);
    bool stopping() const;
    void RunDialog(const Dialog& dialog, const std::shared_ptr<JavaProxy>& callback);
    std::string NextScriptedAnswer(const Dialog& dialog);
    void RunSendEmail(const std::string& body, const std::string& subject, const std::string& sendTo);
    // The browser view in Browser mode (made on first use when create is set), else null.
    std::shared_ptr<DesktopWebView> Browser(bool create);
    void BrowserLoad(const std::string& url, const std::shared_ptr<JavaProxy>& callback, bool show);
    void BrowserShow();
    void BrowserClose(const std::shared_ptr<JavaProxy>& callback);

    JavaObject instance_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stop_ = false;
    bool inNativeBox_ = false;
    std::thread worker_;

    Mode mode_;
    std::deque<std::string> scripted_;
    std::chrono::milliseconds delay_{300};
    NativeBox nativeBox_;
    UrlOpener urlOpener_;
    WebViewMode webViewMode_ = WebViewMode::Record;
    std::string webViewHelper_;
    std::shared_ptr<DesktopWebView> webView_;

    int mainActivitySets_ = 0;
    JavaObject mainActivity_;
    int getInstanceCalls_ = 0;
    std::vector<RecordedCall> calls_;
    std::vector<Answer> answers_;
    std::vector<std::string> openedUrls_;
};

}  // namespace sdk::android
