/*
 * Plays the publisher's plug-in on a desktop: it registers a Java class whose methods record each
 * call and then act on it. Dialogs and e-mails are queued to one worker thread, which shows a
 * message box or takes a scripted answer and then invokes the game's callback. Browser calls act
 * on the view from the calling thread, and just the report of a close goes through the queue. One
 * mutex guards the settings, the queue and the records; it is released before a callback, message
 * box or link opener runs, since these may block or call the plug-in again. Once Shutdown has set
 * stop_, new tasks are ignored and queued ones are dropped.
 */
#include "sdk/android/DesktopOrvoPlugin.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/Debug.h"
#include "sdk/android/AndroidPlayer.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopWebView.h"
#include "sdk/android/FakeJavaClass.h"
#include "sdk/android/JavaException.h"
#include "sdk/android/MailtoLink.h"

namespace sdk::android {

namespace {

const std::string kTag = "OrvoPlugin (desktop): ";

// Returns a strong pointer, so the plug-in can't be destroyed in the middle of the call that asked
// for it.
std::shared_ptr<DesktopOrvoPlugin> Live(const std::weak_ptr<DesktopOrvoPlugin>& weak) {
    auto p = weak.lock();
    if (!p)
        throw JavaException("java.lang.IllegalStateException",
                            std::string(DesktopOrvoPlugin::className) + " has shut down");
    return p;
}

std::string Str(const JavaValue& v) {
    return v.isNull() ? std::string() : v.AsString();
}

// Control characters shown as \xNN, so a hostile string cannot forge log lines.
std::string Printable(const std::string& s) {
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable. A newline, 0x0A, becomes
    // the four characters \x0A. The loop variable is unsigned because a negative char would count
    // as below 0x20.
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The layout of showDialog and showParentalDialog: title, message, then the buttons in order.
DesktopOrvoPlugin::Dialog FromArray(const std::string& method, const JavaValue& value) {
    // The array {"T", "M", "Yes", "No"} gives title T, message M and two buttons. Shorter arrays
    // leave the remaining parts empty, and RunDialog copes with a missing button list.
    std::vector<std::string> a = value.isNull() ? std::vector<std::string>() : value.AsStringArray();
    DesktopOrvoPlugin::Dialog d;
    d.method = method;
    if (a.size() > 0) d.title = a[0];
    if (a.size() > 1) d.message = a[1];
    if (a.size() > 2) d.buttons.assign(a.begin() + 2, a.end());
    return d;
}

// Empty parts are dropped: "Yes||No" gives Yes and No. For "Yes|" the last round starts at 4, the
// size of the text, where substr still returns an empty string rather than throwing.
std::vector<std::string> SplitAnswers(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!part.empty()) out.push_back(part);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

// The last comparison makes both strings end together, so "dummy" does not match "dummy2". The
// casts are needed because tolower is undefined for negative char values.
bool EqualsIgnoreCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

}  // namespace

// The web view mode is derived here once from the dialog mode; a later SetMode leaves it alone.
DesktopOrvoPlugin::DesktopOrvoPlugin(Passkey, Mode mode)
    : mode_(mode), nativeBox_(&ShowSdlMessageBox), webViewMode_(DetectWebViewMode(mode)) {}

// Queued tasks hold a plain this, so the worker has to be stopped before the members go. After an
// earlier Shutdown that joined the thread, this call finds nothing left to do.
DesktopOrvoPlugin::~DesktopOrvoPlugin() {
    Shutdown();
}

// Scripted means no user can answer a box. The SDL driver is asked first, so a headless driver
// wins even where a display exists.
DesktopOrvoPlugin::Mode DesktopOrvoPlugin::DetectMode() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (EqualsIgnoreCase(driver, "offscreen") || EqualsIgnoreCase(driver, "dummy")))
        return Mode::Scripted;
#if defined(__linux__)
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset; either display server is enough for Native.
    if ((!x || !*x) && (!wl || !*wl)) return Mode::Scripted;
#endif
    return Mode::Native;
}

// The environment variable wins over the dialog mode. An empty value is ignored silently, an
// unknown one with a warning, and both fall through to the default.
DesktopOrvoPlugin::WebViewMode DesktopOrvoPlugin::DetectWebViewMode(Mode dialogs) {
    if (const char* env = std::getenv(webViewVariable); env && *env) {
        if (EqualsIgnoreCase(env, "record")) return WebViewMode::Record;
        if (EqualsIgnoreCase(env, "browser")) return WebViewMode::Browser;
        engine::Debug::LogWarning(kTag + webViewVariable + " is \"" + Printable(env) +
                                  "\"; expected \"browser\" or \"record\"");
    }
    return dialogs == Mode::Native ? WebViewMode::Browser : WebViewMode::Record;
}

// The returned pointer is the plug-in's owner, because the registered class refers to it weakly.
// If the caller drops it, later method calls raise IllegalStateException.
std::shared_ptr<DesktopOrvoPlugin> DesktopOrvoPlugin::Install(DesktopJavaRuntime& runtime) {
    using T = FakeJavaClass;
    auto plugin = std::make_shared<DesktopOrvoPlugin>(Passkey{}, DetectMode());
    if (const char* env = std::getenv(answersVariable)) plugin->QueueAnswers(SplitAnswers(env));
    // Must be weak: instance_ holds the class and the class holds these closures, so a strong
    // pointer would close a cycle and the plug-in would never be destroyed.
    std::weak_ptr<DesktopOrvoPlugin> weak = plugin;

    auto cls = std::make_shared<FakeJavaClass>(className);
    // The hook runs when the game sets the field. Once the plug-in is gone the write is simply not
    // noted, unlike a method call, which raises.
    cls->AddStaticField("mainActivity", T::Object(AndroidPlayer::activityBaseClass), {},
                        [weak](const JavaValue& v) {
                            if (auto p = weak.lock()) p->OnMainActivitySet(v);
                        });
    // Checks that the plug-in exists but not that it is stopping, so the instance can still be
    // fetched after Shutdown, while its methods raise.
    cls->AddStaticMethod("getInstance", {}, T::Object(className),
                         [weak](const std::vector<JavaValue>&) { return Live(weak)->GetInstance(); });

    using Act = std::function<void(DesktopOrvoPlugin&, const std::vector<JavaValue>&)>;
    // Wraps each instance method alike: refuse after shutdown, record, then act. This outer lambda
    // captures by reference and is used within Install alone; the one it registers outlives
    // Install and therefore copies weak, name and act.
    auto method = [&](const std::string& name, std::vector<T::Type> params, Act act) {
        cls->AddMethod(name, std::move(params), T::Void(),
                       [weak, name, act](const JavaObject&, const std::vector<JavaValue>& args) {
                           auto p = Live(weak);
                           if (p->stopping())
                               throw JavaException("java.lang.IllegalStateException",
                                                   std::string(className) + " has shut down");
                           // Recorded before acting, so the call shows up in calls() even when the
                           // mode makes the action do nothing.
                           p->Record(name, args);
                           if (act) act(*p, args);
                           return JavaValue();
                       });
    };
    // Accepts compares the interface name, so a proxy of another interface raises
    // NoSuchMethodError before any of these bodies run. A null callback does pass that check.
    const T::Type alert = T::Interface(alertViewCallback);
    const T::Type web = T::Interface(webViewCallback);

    method("showDialog", {T::StringArray(), alert},
           [](DesktopOrvoPlugin& p, auto& a) { p.ShowLater(FromArray("showDialog", a[0]), a[1].AsProxy()); });
    method("showParentalDialog", {T::StringArray(), alert}, [](DesktopOrvoPlugin& p, auto& a) {
        p.ShowLater(FromArray("showParentalDialog", a[0]), a[1].AsProxy());
    });
    method("showConsentDialog", {T::String(), T::String(), alert}, [](DesktopOrvoPlugin& p, auto& a) {
        // The accept button stands first on purpose of order: it is what Return and an empty
        // script choose, while Escape gives the last button, decline.
        Dialog d{"showConsentDialog",
                 "Terms and privacy",
                 "Please read and accept our Terms of Service and Privacy Policy.\n\nTerms of Service: " +
                     Str(a[0]) + "\nPrivacy Policy: " + Str(a[1]),
                 {acceptButton, declineButton}};
        p.ShowLater(std::move(d), a[2].AsProxy());
    });
    // The second argument, the current choice, is shown first; the first one supplies the details
    // line.
    method("showConsentUpdateDialog", {T::String(), T::String(), alert}, [](DesktopOrvoPlugin& p, auto& a) {
        Dialog d{
            "showConsentUpdateDialog",
            "Privacy choices",
            "Your current choice: " + Str(a[1]) + "\n\nYou can change it at any time.\nDetails: " + Str(a[0]),
            {acceptButton, declineButton}};
        p.ShowLater(std::move(d), a[2].AsProxy());
    });
    // The Java order is body, subject, recipient, and all three are strings, so a swap would
    // compile unnoticed. MailtoLink::Build takes them the other way round.
    method("sendEmail", {T::String(), T::String(), T::String()},
           [](DesktopOrvoPlugin& p, auto& a) { p.SendEmailLater(Str(a[0]), Str(a[1]), Str(a[2])); });
    // The browser view: recorded, and shown in Browser mode.
    method("loadWebView", {T::String(), T::Int(), web},
           [](DesktopOrvoPlugin& p, auto& a) { p.BrowserLoad(Str(a[0]), a[2].AsProxy(), false); });
    method("displayWebView", {}, [](DesktopOrvoPlugin& p, auto&) { p.BrowserShow(); });
    method("closeWebView", {}, [](DesktopOrvoPlugin& p, auto&) { p.BrowserClose(nullptr); });
    method("showBrowserView", {T::String(), T::Int(), web},
           [](DesktopOrvoPlugin& p, auto& a) { p.BrowserLoad(Str(a[0]), a[2].AsProxy(), true); });
    method("closeBrowserView", {web}, [](DesktopOrvoPlugin& p, auto& a) { p.BrowserClose(a[0].AsProxy()); });

    // Registration has to come first, since NewObject looks the class up by name.
    runtime.RegisterClass(cls);
    plugin->instance_ = runtime.NewObject(className);
    return plugin;
}

// --- what the game did ---------------------------------------------------------------------------

void DesktopOrvoPlugin::Record(const std::string& method, const std::vector<JavaValue>& args) {
    std::lock_guard lock(mutex_);
    // Stores the arguments too, callbacks included, so a recorded proxy is held at least as long
    // as its record.
    calls_.push_back({method, args});
}

JavaValue DesktopOrvoPlugin::GetInstance() {
    std::lock_guard lock(mutex_);
    ++getInstanceCalls_;
    return JavaValue(instance_);
}

void DesktopOrvoPlugin::OnMainActivitySet(const JavaValue& value) {
    std::lock_guard lock(mutex_);
    ++mainActivitySets_;
    mainActivity_ = value.AsObject();
}

int DesktopOrvoPlugin::mainActivitySetCount() const {
    std::lock_guard lock(mutex_);
    return mainActivitySets_;
}

JavaObject DesktopOrvoPlugin::mainActivity() const {
    std::lock_guard lock(mutex_);
    return mainActivity_;
}

int DesktopOrvoPlugin::getInstanceCount() const {
    std::lock_guard lock(mutex_);
    return getInstanceCalls_;
}

// This and the getters around it return copies, so the caller can read them while the worker goes
// on adding entries.
std::vector<DesktopOrvoPlugin::RecordedCall> DesktopOrvoPlugin::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<DesktopOrvoPlugin::RecordedCall> DesktopOrvoPlugin::CallsTo(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedCall> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [&](auto& c) { return c.method == method; });
    return out;
}

std::vector<DesktopOrvoPlugin::Answer> DesktopOrvoPlugin::answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

std::vector<std::string> DesktopOrvoPlugin::openedUrls() const {
    std::lock_guard lock(mutex_);
    return openedUrls_;
}

// --- settings ------------------------------------------------------------------------------------

DesktopOrvoPlugin::Mode DesktopOrvoPlugin::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

// RunDialog reads the mode when a dialog starts, so a change applies to dialogs still waiting in
// the queue but not to the one on screen.
void DesktopOrvoPlugin::SetMode(Mode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

// Appends to what is already queued. Each scripted dialog takes one answer from the front.
void DesktopOrvoPlugin::QueueAnswers(const std::vector<std::string>& answers) {
    std::lock_guard lock(mutex_);
    scripted_.insert(scripted_.end(), answers.begin(), answers.end());
}

void DesktopOrvoPlugin::SetAnswerDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    // A negative delay is treated as none.
    delay_ = std::max(delay, std::chrono::milliseconds(0));
}

void DesktopOrvoPlugin::SetNativeBox(NativeBox box) {
    std::lock_guard lock(mutex_);
    // An empty function restores the SDL box, so nativeBox_ is never empty and RunDialog can call
    // it unchecked.
    nativeBox_ = box ? std::move(box) : NativeBox(&ShowSdlMessageBox);
}

// An empty opener returns the choice to the mode: log the link in Scripted, open it through SDL in
// Native.
void DesktopOrvoPlugin::SetUrlOpener(UrlOpener opener) {
    std::lock_guard lock(mutex_);
    urlOpener_ = std::move(opener);
}

DesktopOrvoPlugin::WebViewMode DesktopOrvoPlugin::webViewMode() const {
    std::lock_guard lock(mutex_);
    return webViewMode_;
}

// An existing view is kept when the mode leaves Browser, but Browser() no longer hands it out.
void DesktopOrvoPlugin::SetWebViewMode(WebViewMode mode) {
    std::lock_guard lock(mutex_);
    webViewMode_ = mode;
}

// Read when the view is created, so it must be set before the first load to have an effect.
void DesktopOrvoPlugin::SetWebViewHelper(std::string path) {
    std::lock_guard lock(mutex_);
    webViewHelper_ = std::move(path);
}

std::shared_ptr<DesktopWebView> DesktopOrvoPlugin::webView() const {
    std::lock_guard lock(mutex_);
    return webView_;
}

// --- the browser view ----------------------------------------------------------------------------

std::shared_ptr<DesktopWebView> DesktopOrvoPlugin::Browser(bool create) {
    std::lock_guard lock(mutex_);
    // This is what turns browser calls into mere records in Record mode. Testing stop_ under the
    // same lock in which Shutdown takes the view means no new view can appear after that.
    if (webViewMode_ != WebViewMode::Browser || stop_) return nullptr;
    if (!webView_ && create) webView_ = std::make_shared<DesktopWebView>(webViewHelper_);
    return webView_;
}

void DesktopOrvoPlugin::BrowserLoad(const std::string& url, const std::shared_ptr<JavaProxy>& callback,
                                    bool show) {
    auto view = Browser(true);
    if (!view) return;
    // Read on the calling thread (the game's main thread, where SDL's window lives).
    auto where = DesktopWebView::GameWindowGeometry();
    // Shown only if the load was accepted, and with the same geometry that was passed to it.
    if (view->Load(url, callback, where) && show) view->Show(where);
}

void DesktopOrvoPlugin::BrowserShow() {
    // Does not create a view, so showing before any load does nothing.
    if (auto view = Browser(false)) view->Show(DesktopWebView::GameWindowGeometry());
}

// The view is closed on the calling thread and the callback is told later from the worker. In
// Browser mode a callback is told even when there was no view; in Record mode it hears nothing.
void DesktopOrvoPlugin::BrowserClose(const std::shared_ptr<JavaProxy>& callback) {
    auto view = Browser(false);
    if (view) view->Close();
    if (!callback || webViewMode() != WebViewMode::Browser) return;
    // The view reports its closing from the plug-in's thread, as on a phone.
    Enqueue([callback] {
        try {
            callback->Invoke("closeBrowserView", {JavaValue(int32_t{0})});
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(kTag + "closeBrowserView raised " + e.what());
        }
    });
}

// --- the plug-in's thread ------------------------------------------------------------------------

void DesktopOrvoPlugin::Enqueue(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    // Besides dropping the task, this prevents a new thread from being started after Shutdown has
    // looked for one to join.
    if (stop_) return;
    tasks_.push_back(std::move(task));
    // Started on first use: a run that never opens a dialog has no extra thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
    // May also wake a worker in SleepUnlessStopped, but its condition tests stop_ alone, so a new
    // task doesn't shorten an answer delay.
    wake_.notify_all();
}

void DesktopOrvoPlugin::WorkerLoop() {
    // The lock is held throughout except while a task runs, which lets tasks use the plug-in's
    // other methods and enqueue more work.
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
        // Stopping wins over waiting tasks; they are not run but dropped below.
        if (stop_) break;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // Set under the same lock as the pop, so WaitIdle can't see an empty queue while the task
        // just taken is still to run.
        busy_ = true;
        lock.unlock();
        // An exception that left the thread function would end the whole process.
        try {
            task();
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(kTag + "task failed: " + e.what());
        }
        task = nullptr;  // releases the callback it held, outside the lock
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    // Swapped into a local so that the tasks, and the callbacks they hold, are destroyed after the
    // unlock. The emptied queue also lets WaitIdle finish.
    std::deque<std::function<void()>> dropped;
    dropped.swap(tasks_);
    busy_ = false;
    idle_.notify_all();
    lock.unlock();
    if (!dropped.empty())
        engine::Debug::LogDebug(kTag + std::to_string(dropped.size()) +
                                " queued dialog(s) dropped at shutdown");
}

// Returns true if shutdown cut the wait short or had already begun, false if the full delay
// passed.
bool DesktopOrvoPlugin::SleepUnlessStopped(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, delay, [&] { return stop_; });
}

bool DesktopOrvoPlugin::stopping() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

// Returns false on timeout. From inside a task it can't succeed, because busy_ stays true until
// that task returns. Work inside the browser view is not counted.
bool DesktopOrvoPlugin::WaitIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [&] { return tasks_.empty() && !busy_; });
}

void DesktopOrvoPlugin::Shutdown() {
    // Marks the stop and takes the view in one locked step, then closes the view, wakes the worker
    // and joins it. The join lasts until the running task ends, so an open message box holds up
    // the caller until someone answers it.
    bool waitingForBox;
    std::shared_ptr<DesktopWebView> view;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        waitingForBox = inNativeBox_;
        view = std::move(webView_);
    }
    // Outside the lock: the browser's thread may be inside a callback that calls the plug-in.
    if (view) view->Shutdown();
    if (waitingForBox) engine::Debug::Log(kTag + "waiting for the open message box to be answered");
    // Wakes both an idle worker and one sleeping out an answer delay.
    wake_.notify_all();
    // No dialog, e-mail or close report was ever queued, so there is no thread to join.
    if (!worker_.joinable()) return;
    if (worker_.get_id() == std::this_thread::get_id()) {
        // Only reachable if a task dropped the last owner; joining here would deadlock.
        engine::Debug::LogError(kTag + "shut down from its own thread; not joined");
        return;
    }
    worker_.join();
}

// --- dialogs -------------------------------------------------------------------------------------

void DesktopOrvoPlugin::ShowLater(Dialog dialog, std::shared_ptr<JavaProxy> callback) {
    // The callback is held until the dialog has been answered, as the Java side would hold it.
    Enqueue(
        [this, dialog = std::move(dialog), callback = std::move(callback)] { RunDialog(dialog, callback); });
}

// Runs on the worker: gets a button from the box or the script, records the answer, then tells the
// callback. Being one task, it holds back the next dialog until the callback returns.
void DesktopOrvoPlugin::RunDialog(const Dialog& asked, const std::shared_ptr<JavaProxy>& callback) {
    Dialog dialog = asked;
    // From here on there is at least one button, which the index arithmetic and NextScriptedAnswer
    // rely on.
    if (dialog.buttons.empty()) {
        engine::Debug::LogWarning(kTag + dialog.method + " got no button titles; showing \"OK\"");
        dialog.buttons = {"OK"};
    }
    Mode mode;
    NativeBox box;
    std::chrono::milliseconds delay;
    {
        // Copied so that the box and the delay run without the lock; settings changed meanwhile
        // apply to the next dialog.
        std::lock_guard lock(mutex_);
        mode = mode_;
        box = nativeBox_;
        delay = delay_;
    }
    std::string button;
    bool scripted = true;
    if (mode == Mode::Native) {
        {
            std::lock_guard lock(mutex_);
            // Lets Shutdown log why it is about to wait.
            inNativeBox_ = true;
        }
        std::optional<int> hit = box(dialog);
        {
            std::lock_guard lock(mutex_);
            inNativeBox_ = false;
        }
        if (hit) {
            // With two buttons last is 1: a hit of 0 picks the first, while -1 or 5 picks the
            // second.
            int last = static_cast<int>(dialog.buttons.size()) - 1;
            // Escape and the window's close button answer with the last button.
            int index = *hit < 0 || *hit > last ? last : *hit;
            button = dialog.buttons[static_cast<size_t>(index)];
            scripted = false;
        } else {
            engine::Debug::LogWarning(kTag + "no message box could be shown; answering \"" +
                                      Printable(dialog.title) + "\" from the script");
        }
    }
    if (scripted) {
        // Stopping during the delay leaves before a scripted answer is taken from the queue.
        if (SleepUnlessStopped(delay)) return;
        button = NextScriptedAnswer(dialog);
    }
    // An app that is going away hears no answer, as after a process death.
    if (stopping()) return;
    {
        // Recorded before the callback runs, so code inside the callback already finds its answer
        // in answers().
        std::lock_guard lock(mutex_);
        answers_.push_back({dialog, button, scripted, std::this_thread::get_id()});
    }
    engine::Debug::LogDebug(kTag + dialog.method + " \"" + Printable(dialog.title) + "\" answered \"" +
                            Printable(button) + "\"" + (scripted ? " by the script" : ""));
    if (!callback) {
        engine::Debug::LogWarning(kTag + dialog.method + " came without a callback; the answer goes nowhere");
        return;
    }
    try {
        callback->Invoke("onButtonTapped", {JavaValue(button)});
    } catch (const std::exception& e) {
        // On a phone this would be an exception on the plug-in's thread; the dialog is gone anyway.
        engine::Debug::LogWarning(kTag + "onButtonTapped raised " + e.what());
    }
}

// The queued answer is used up even when it doesn't fit. With "Maybe" queued and the buttons Yes
// and No, "Maybe" is removed and Yes is returned. The match is exact, including case, and an empty
// queue also gives the first button.
std::string DesktopOrvoPlugin::NextScriptedAnswer(const Dialog& dialog) {
    std::string answer;
    {
        std::lock_guard lock(mutex_);
        if (scripted_.empty()) return dialog.buttons.front();
        answer = std::move(scripted_.front());
        scripted_.pop_front();
    }
    if (std::find(dialog.buttons.begin(), dialog.buttons.end(), answer) != dialog.buttons.end())
        return answer;
    engine::Debug::LogWarning(kTag + "scripted answer \"" + Printable(answer) + "\" is not a button of \"" +
                              Printable(dialog.title) + "\"; answering \"" +
                              Printable(dialog.buttons.front()) + "\"");
    return dialog.buttons.front();
}

std::optional<int> DesktopOrvoPlugin::ShowSdlMessageBox(const Dialog& dialog) {
    std::vector<SDL_MessageBoxButtonData> buttons(dialog.buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i].flags = 0;
        // A single button satisfies both tests and so answers to Return and Escape alike.
        if (i == 0) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size()) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The id is the index, so the value SDL reports can be used directly on dialog.buttons.
        buttons[i].buttonid = static_cast<int>(i);
        // SDL gets pointers into dialog's strings, which stay valid because dialog outlives the
        // blocking call.
        buttons[i].text = dialog.buttons[i].c_str();
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;  // no parent: the box may be shown from any thread
    data.title = dialog.title.c_str();
    data.message = dialog.message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    // Stays negative when the box is closed without a button, which RunDialog maps to the last
    // one. That differs from nullopt, which means no box appeared and sends RunDialog to the
    // script.
    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0) {
        engine::Debug::LogWarning(kTag + "SDL_ShowMessageBox failed: " + SDL_GetError());
        return std::nullopt;
    }
    return hit;
}

// --- e-mail --------------------------------------------------------------------------------------

void DesktopOrvoPlugin::SendEmailLater(std::string body, std::string subject, std::string sendTo) {
    Enqueue([this, body = std::move(body), subject = std::move(subject), sendTo = std::move(sendTo)] {
        RunSendEmail(body, subject, sendTo);
    });
}

void DesktopOrvoPlugin::RunSendEmail(const std::string& body, const std::string& subject,
                                     const std::string& sendTo) {
    // Build gives no link for a recipient it rejects; then nothing is opened and nothing is added
    // to openedUrls_.
    std::optional<std::string> url = MailtoLink::Build(sendTo, subject, body);
    if (!url) {
        engine::Debug::LogWarning(kTag + "sendEmail refused the recipient \"" + Printable(sendTo) +
                                  "\": only one plain address is accepted");
        return;
    }
    Mode mode;
    UrlOpener opener;
    {
        std::lock_guard lock(mutex_);
        mode = mode_;
        opener = urlOpener_;
        // Noted before any attempt to open it, so the list also holds links that were just logged
        // or that failed to open.
        openedUrls_.push_back(*url);
    }
    // A custom opener comes before the mode, so it receives the link in Scripted runs too.
    if (opener) {
        if (!opener(*url)) engine::Debug::LogWarning(kTag + "the e-mail could not be handed to the system");
    } else if (mode == Mode::Scripted) {
        engine::Debug::LogDebug(kTag + "e-mail link (not opened in a headless run): " + *url);
    } else if (SDL_OpenURL(url->c_str()) != 0) {
        engine::Debug::LogWarning(kTag + "the e-mail could not be handed to the system: " + SDL_GetError());
    }
}

}  // namespace sdk::android
