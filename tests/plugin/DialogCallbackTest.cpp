// The native dialogs' answer path: what "onButtonTapped" does with and without a handler, and why a
// late answer stays harmless.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "plugin/ui/DialogCallback.h"
#include "sdk/android/JavaException.h"
#include "support/LogCapture.h"

using namespace OrvoPlugin::UI;
using sdk::android::JavaException;
using sdk::android::JavaValue;
using Strings = std::vector<std::string>;

namespace {

// Gives the callbacks a running engine and captures its log. The tests run a frame before they
// look at what a handler received, so that an answer handed to the engine's loop has had its turn.
class DialogCallbackTest : public ::testing::Test {
  protected:
    void Frame() { engine.Frame(1.f / 60.f); }
    engine::Engine engine;
    testsupport::LogCapture log;
};

TEST_F(DialogCallbackTest, ImplementsTheAlertViewCallbackInterface) {
    DialogCallback cb(nullptr);
    EXPECT_EQ(cb.interfaceName(), "com.orvo.bridge.AlertViewCallback");
    EXPECT_TRUE(cb.Invoke("onButtonTapped", {JavaValue("OK")}).isNull());
    const std::vector<std::pair<std::string, std::vector<JavaValue>>> wrong = {
        {"onButtonPressed", {JavaValue("OK")}},
        {"onButtonTapped", {}},
        {"onButtonTapped", {JavaValue(int32_t{1})}},
        {"onButtonTapped", {JavaValue("OK"), JavaValue("again")}},
    };
    // Each entry departs from the accepted call in one respect: the method name, a missing
    // argument, the argument's type or one argument too many. If Invoke returns, ADD_FAILURE
    // records it and the loop goes on.
    for (auto& [method, args] : wrong) {
        try {
            cb.Invoke(method, args);
            ADD_FAILURE() << method << " with " << args.size() << " argument(s) accepted";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.javaClass(), "java.lang.NoSuchMethodError");
        }
    }
}

TEST_F(DialogCallbackTest, WithoutHandlerATapIsOnlyLogged) {
    DialogCallback cb(nullptr);
    cb.Invoke("onButtonTapped", {JavaValue("OK")});
    EXPECT_EQ(log.lines, Strings{"Button tapped: OK"});
    // Another frame shows that nothing was queued for the missing handler: the log stays at one
    // line.
    Frame();
    EXPECT_EQ(log.lines, Strings{"Button tapped: OK"});
}

TEST_F(DialogCallbackTest, ANullButtonIsReportedAsAnEmptyString) {
    Strings got;
    DialogCallback cb([&](const std::string& b) { got.push_back(b); });
    // The Java null turns into an empty string for the handler and in the log, whose line then
    // ends after the colon and the space.
    cb.Invoke("onButtonTapped", {JavaValue(nullptr)});
    Frame();
    EXPECT_EQ(got, Strings{""});
    EXPECT_EQ(log.Count("Button tapped: "), 1);
}

TEST_F(DialogCallbackTest, GuardedHandlerDoesNothingOnceItsOwnerIsGone) {
    Strings got;
    auto* owner = engine::GameObject::Create("Panel");
    // Guarded ties the handler to the owner's lifetime, not to that of the callback, which
    // outlives the panel here.
    DialogCallback cb(DialogCallback::Guarded(owner, [&](const std::string& b) { got.push_back(b); }));
    cb.onButtonTapped("first");
    Frame();
    EXPECT_EQ(got, Strings{"first"});

    engine::Object::Destroy(owner);
    Frame();  // the object is deleted at the end of this frame
    // The callback still exists and accepts the answer, but its handler must not run any more.
    cb.onButtonTapped("late");
    Frame();
    EXPECT_EQ(got, Strings{"first"});
}

TEST(DialogCallbackRunTest, AnAnswerFromAnEarlierAppStartIsDropped) {
    bool called = false;
    std::unique_ptr<DialogCallback> cb;
    {
        engine::Engine first;
        // Created while the first engine runs, but declared outside the block, so it outlives that
        // engine.
        cb = std::make_unique<DialogCallback>([&](const std::string&) { called = true; });
    }
    engine::Engine second;
    // An engine is running again and could deliver the answer. It is dropped because the callback
    // dates from the earlier run.
    cb->onButtonTapped("OK");
    second.Frame(1.f / 60.f);
    EXPECT_FALSE(called);
}

}  // namespace
