// A tap reported from the native plug-in's own thread reaches its handler on the main thread.
// These run under ThreadSanitizer (the "Threads." tests).
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MainThread.h"
#include "plugin/ui/UIManager.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"

using namespace OrvoPlugin::UI;
using sdk::android::DesktopOrvoPlugin;
using namespace std::chrono_literals;

namespace {

// Log lines with the thread that wrote them; safe to fill from any thread.
class ThreadLog {
  public:
    // Registers in the constructor body, when the mutex and the list already exist, because a line
    // may arrive from another thread at once. The listener keeps a pointer to this object, so it
    // must stay in place until the destructor removes it.
    ThreadLog() {
        id_ = engine::Debug::AddListener([this](engine::LogLevel, const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line, std::this_thread::get_id());
        });
    }
    ~ThreadLog() { engine::Debug::RemoveListener(id_); }
    // Returns one entry for each time the line was logged, so the size of the result is also its
    // count. An unknown line gives an empty list.
    std::vector<std::thread::id> ThreadsOf(const std::string& line) const {
        std::lock_guard lock(mutex_);
        std::vector<std::thread::id> out;
        for (auto& [l, t] : lines_)
            if (l == line) out.push_back(t);
        return out;
    }

  private:
    // Mutable so that the const reader above can lock it too.
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::thread::id>> lines_;
    int id_;
};

// One app start with a plug-in that answers without delay from its own thread. The log is declared
// before the engine and so outlives it.
struct AppRig {
    AppRig() : plugin(sdk::android::DesktopJavaRuntime::Current()->orvoPlugin()) {
        plugin->SetMode(DesktopOrvoPlugin::Mode::Scripted);
        plugin->SetAnswerDelay(0ms);
    }
    ~AppRig() {
        // The reset joins the plug-in's thread while the members still exist, so no answer can
        // reach a log or engine that is already gone.
        plugin.reset();
        sdk::android::JavaBackend::Reset();
    }
    void Frame() { engine.Frame(1.f / 60.f); }
    ThreadLog log;
    engine::Engine engine;
    std::shared_ptr<DesktopOrvoPlugin> plugin;
    UIManager manager;
};

TEST(Threads, DialogTapFromThePluginThreadRunsItsHandlerOnTheMainThread) {
    AppRig app;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> got;
    std::vector<std::thread::id> handlerThreads;
    // Queued before the dialog opens, because with no delay the answer may come at once. The text
    // is the second button, so it differs from the first-button answer seen when nothing is
    // queued.
    app.plugin->QueueAnswers({"Later"});
    app.manager.showDialog("Rate Kestrun", "Enjoying it?", {"Sure", "Later"}, [&](const std::string& btn) {
        got.push_back(btn);
        handlerThreads.push_back(std::this_thread::get_id());
    });
    ASSERT_TRUE(app.plugin->WaitIdle());  // answered, and the answer handed over

    auto tapThreads = app.log.ThreadsOf("Button tapped: Later");
    ASSERT_EQ(tapThreads.size(), 1u);
    EXPECT_NE(tapThreads[0], mainThread) << "the plug-in reports from its own thread";
    // The handler writes to got on the main thread, so this read needs no lock even though the tap
    // came from another thread.
    EXPECT_TRUE(got.empty()) << "nothing runs until the main thread takes it";

    app.Frame();
    EXPECT_EQ(got, std::vector<std::string>{"Later"});
    EXPECT_EQ(handlerThreads, std::vector<std::thread::id>{mainThread});
}

TEST(Threads, ManyDialogsEachAnswerReachesOnlyItsOwnHandler) {
    AppRig app;
    // No answers are queued here, and each dialog is answered with its first button, which carries
    // its number: dialog 3 must get B3 and nothing else.
    constexpr int kDialogs = 16;
    std::vector<std::vector<std::string>> got(kDialogs);
    for (int i = 0; i < kDialogs; ++i)
        app.manager.showDialog("T", "M", {"B" + std::to_string(i), "Cancel"},
                               [&got, i](const std::string& btn) { got[i].push_back(btn); });
    // Frames run while the plug-in answers: delivery and answering overlap.
    while (!app.plugin->WaitIdle(1ms)) app.Frame();
    // An answer may be handed over after the last frame of the loop but before the plug-in reports
    // idle; this frame delivers it.
    app.Frame();
    for (int i = 0; i < kDialogs; ++i) EXPECT_EQ(got[i], std::vector<std::string>{"B" + std::to_string(i)});
}

TEST(Threads, AppEndWithAnOpenDialogJoinsThePluginAndDropsTheAnswer) {
    // Declared outside the block because the handler refers to it and it is read after the rig has
    // gone.
    bool called = false;
    {
        AppRig app;
        app.plugin->SetAnswerDelay(1h);
        app.manager.showDialog("T", "M", {"OK"}, [&](const std::string&) { called = true; });
    }  // the rig drops the runtime: the plug-in's thread is joined here
    AppRig next;
    // Work left over from the first app would run in this frame if it had passed to the new
    // engine.
    next.Frame();
    EXPECT_FALSE(called);
}

}  // namespace
