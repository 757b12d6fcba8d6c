// The plug-in stand-in's own thread: answers come from it, the caller is never blocked, and
// shutdown joins it. These run under ThreadSanitizer (the "Threads." tests).
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/JavaClass.h"

using namespace sdk::android;
using namespace std::chrono_literals;
using Plugin = DesktopOrvoPlugin;

namespace {

// Shows dialogs through the Java bridge and checks on which thread, how often and when their
// callbacks are reported. PluginRig builds a scripted plug-in without delay, and its Show returns
// a recorder that notes the tapped title and the calling thread under a mutex. A test waits for
// the plug-in to become idle, or shuts it down, before it judges the results.
class ThreadRecorder : public JavaProxy {
  public:
    ThreadRecorder() : JavaProxy(Plugin::alertViewCallback) {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method != "onButtonTapped") return JavaProxy::Invoke(method, args);
        std::lock_guard lock(mutex);
        taps.push_back(args.at(0).AsString());
        threads.push_back(std::this_thread::get_id());
        return {};
    }
    std::mutex mutex;
    std::vector<std::string> taps;
    std::vector<std::thread::id> threads;
};

struct PluginRig {
    // plugin is taken from rt, so rt has to stay declared before it: members are initialised in
    // the order of declaration.
    PluginRig() : rt(DesktopJavaRuntime::CreateDefault()), plugin(rt->orvoPlugin()) {
        plugin->SetMode(Plugin::Mode::Scripted);
        plugin->SetAnswerDelay(0ms);
        instance = JavaClass(*rt, Plugin::className).CallStatic<JavaObject>("getInstance");
    }
    std::shared_ptr<ThreadRecorder> Show(const std::string& button) {
        auto cb = std::make_shared<ThreadRecorder>();
        instance.Call<void>("showDialog", std::vector<std::string>{"T", "M", button}, cb);
        return cb;
    }
    std::shared_ptr<DesktopJavaRuntime> rt;
    std::shared_ptr<Plugin> plugin;
    JavaObject instance;
};

TEST(Threads, PluginAnswersEachDialogOnceFromItsOwnThread) {
    PluginRig s;
    std::vector<std::shared_ptr<ThreadRecorder>> callbacks;
    // The titles B0 to B19 differ, so an answer delivered to the wrong callback shows up as a
    // wrong title.
    for (int i = 0; i < 20; ++i) callbacks.push_back(s.Show("B" + std::to_string(i)));
    ASSERT_TRUE(s.plugin->WaitIdle());
    std::thread::id pluginThread;
    for (int i = 0; i < 20; ++i) {
        std::lock_guard lock(callbacks[i]->mutex);
        // Requires exactly one tap, which also guarantees that threads[0] exists for the checks
        // below.
        ASSERT_EQ(callbacks[i]->taps, std::vector<std::string>{"B" + std::to_string(i)});
        EXPECT_NE(callbacks[i]->threads[0], std::this_thread::get_id());
        if (i == 0) pluginThread = callbacks[i]->threads[0];
        EXPECT_EQ(callbacks[i]->threads[0], pluginThread) << "one plug-in thread";
    }
}

TEST(Threads, ShowingANativeBoxDoesNotBlockTheCaller) {
    PluginRig s;
    s.plugin->SetMode(Plugin::Mode::Native);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::thread::id boxThread;
    s.plugin->SetNativeBox([&](const Plugin::Dialog&) -> std::optional<int> {
        std::unique_lock lock(m);
        boxThread = std::this_thread::get_id();
        // Waiting gives up m, so the test can take it to set release. The flag is tested under the
        // same lock, so a notification sent before the wait begins is not lost.
        cv.wait(lock, [&] { return release; });  // the user thinks it over
        return 0;
    });
    auto cb = s.Show("OK");  // returns while the box is still open
    {
        std::lock_guard lock(cb->mutex);
        // The box cannot finish until release is set below, so an empty list here is certain and
        // not a matter of timing.
        EXPECT_TRUE(cb->taps.empty());
    }
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(s.plugin->WaitIdle());
    std::lock_guard lock(cb->mutex);
    EXPECT_EQ(cb->taps, std::vector<std::string>{"OK"});
    std::lock_guard lock2(m);
    EXPECT_NE(boxThread, std::this_thread::get_id());
}

TEST(Threads, ShutdownCutsAScriptedWaitShortAndReportsNothing) {
    PluginRig s;
    s.plugin->SetAnswerDelay(1h);
    auto open = s.Show("OK");
    auto queued = s.Show("OK");
    // The rig's own plugin pointer keeps the object alive, so it can still be questioned after the
    // runtime is gone. The extra Shutdown must do nothing, and the taps are read without a lock
    // because the thread has been joined.
    s.rt.reset();  // the runtime stops its plug-in and joins the thread
    s.plugin->Shutdown();
    EXPECT_TRUE(open->taps.empty());
    EXPECT_TRUE(queued->taps.empty());
    EXPECT_TRUE(s.plugin->answers().empty());
}

}  // namespace
