// The event type of the UI controls and the ads package, and the guarded call behind it.
#include "engine/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/CallGuarded.h"
#include "support/LogCapture.h"

namespace {

using Calls = std::vector<std::string>;

TEST(Event, TokensRemoveExactlyTheirOwnListener) {
    engine::Event<int> event;
    Calls calls;
    // Each listener records its letter and the value, so the list shows who ran, in which order
    // and with what argument.
    auto a = event.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    auto b = event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    auto c = event.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    // 0 is the token for "not subscribed". It is never a listener's, so Unsubscribe(0) below finds
    // nothing, and the count stays at 3.
    EXPECT_EQ(event.Subscribe(nullptr), 0) << "an empty listener is ignored";
    EXPECT_EQ(event.listenerCount(), 3);

    // The middle listener goes, so a removal that disturbed its neighbours or their order would
    // show in the raise below.
    EXPECT_TRUE(event.Unsubscribe(b));
    EXPECT_FALSE(event.Unsubscribe(b)) << "a token goes once";
    EXPECT_FALSE(event.Unsubscribe(0));
    event.Invoke(1);
    EXPECT_EQ(calls, (Calls{"a1", "c1"}));
    EXPECT_TRUE(event.IsSubscribed(a));
    EXPECT_TRUE(event.IsSubscribed(c));
    EXPECT_FALSE(event.IsSubscribed(b));
}

// Each case raises the event twice. The first raise shows what a change does to the raise in
// progress, the second what remains of it. A removed listener that has not had its turn is skipped
// at once, while an added one waits for the next raise.
TEST(Event, ChangesDuringARaise) {
    struct Case {
        const char* name;
        Calls firstRaise;
        Calls secondRaise;
    };
    // Listener "a" does the change, "b" comes after it.
    const Case cases[] = {
        {"a removes b", {"a"}, {"a"}},
        {"a removes itself", {"a", "b"}, {"b"}},
        {"a adds c", {"a", "b"}, {"a", "b", "c"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        engine::Event<> event;
        Calls calls;
        // Both tokens are declared ahead of the listeners because "a" captures them by reference.
        // It reads them during the raise, when both subscriptions have filled them in.
        engine::Event<>::Token a = 0, b = 0;
        const std::string change = test.name;
        bool changed = false;
        a = event.Subscribe([&] {
            calls.push_back("a");
            // The change is made in the first raise alone, so the second shows its result and not
            // another change.
            if (changed) return;
            changed = true;
            // The case's name also selects the change. A name in the table that matches none of
            // these strings would leave the listeners as they are.
            if (change == "a removes b") event.Unsubscribe(b);
            if (change == "a removes itself") event.Unsubscribe(a);
            if (change == "a adds c") event.Subscribe([&] { calls.push_back("c"); });
        });
        b = event.Subscribe([&] { calls.push_back("b"); });
        event.Invoke();
        EXPECT_EQ(calls, test.firstRaise);
        // Emptied so that the second expectation lists the second raise by itself.
        calls.clear();
        event.Invoke();
        EXPECT_EQ(calls, test.secondRaise);
    }
}

TEST(Event, ARaiseFromAListenerRunsInFullBeforeTheOuterGoesOn) {
    engine::Event<int> event;
    Calls calls;
    event.Subscribe([&](int depth) {
        calls.push_back("a" + std::to_string(depth));
        // The depth check ends the recursion: the inner raise passes 1 and raises nothing more.
        if (depth == 0) event.Invoke(1);
    });
    event.Subscribe([&](int depth) { calls.push_back("b" + std::to_string(depth)); });
    event.Invoke(0);
    // "a0" is noted first, then the inner raise runs both listeners (a1, b1), and only then does
    // the outer one reach its second listener (b0).
    EXPECT_EQ(calls, (Calls{"a0", "a1", "b1", "b0"}));
}

TEST(Event, AListenerThatThrowsIsLoggedAndTheOthersStillRun) {
    // This text begins the log line of a failed listener, as in "Test listener failed: boom".
    engine::Event<> event("Test listener");
    Calls calls;
    event.Subscribe([] { throw std::runtime_error("boom"); });
    // An int is not a std::exception and carries no text, so its log line is the bare "Test
    // listener failed".
    event.Subscribe([] { throw 7; });
    event.Subscribe([&] { calls.push_back("last"); });
    testsupport::LogCapture log;
    event.Invoke();
    EXPECT_EQ(calls, Calls{"last"});
    EXPECT_EQ(log.Count("Test listener failed: boom"), 1);
    // The "boom" line starts with the same words. For both counts to be 1, Count has to compare
    // whole lines and not parts of them.
    EXPECT_EQ(log.Count("Test listener failed"), 1);
}

TEST(Event, AListenerMayDestroyTheEventItIsCalledFrom) {
    auto event = std::make_unique<engine::Event<>>();
    Calls calls;
    event->Subscribe([&] {
        calls.push_back("a");
        event.reset();  // the event's owner goes while it is raised
    });
    event->Subscribe([&] { calls.push_back("b"); });
    event->Invoke();
    EXPECT_EQ(event, nullptr);
    // "b" runs although the event was destroyed during "a", so a raise has to keep its listeners
    // alive by itself and must not touch the event after calling one.
    EXPECT_EQ(calls, (Calls{"a", "b"}));
}

TEST(Event, ACopyHasItsOwnList) {
    engine::Event<> original;
    Calls calls;
    auto token = original.Subscribe([&] { calls.push_back("shared"); });
    engine::Event<> copy = original;
    copy.Subscribe([&] { calls.push_back("copy only"); });
    // The removal comes after the copy was made. With a shared list the copy would lose "shared"
    // here, and the original would call "copy only" below.
    EXPECT_TRUE(original.Unsubscribe(token));
    original.Invoke();
    EXPECT_TRUE(calls.empty());
    copy.Invoke();
    EXPECT_EQ(calls, (Calls{"shared", "copy only"}));
}

TEST(CallGuarded, WhatACallThrowsReachesTheReportAndGoesNoFurther) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*call)();
        bool returned;
        bool reported;
        const char* text;    // what the report hears (nullptr: nullptr)
        const char* logged;  // the usual report's line (nullptr: none)
    };
    const Case cases[] = {
        {"returns", [] {}, true, false, nullptr, nullptr},
        {"std::exception", [] { throw std::runtime_error("boom"); }, false, true, "boom",
         "Work failed: boom"},
        {"anything else", [] { throw 42; }, false, true, nullptr, "Work failed"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        bool reported = false;
        bool heardNull = false;
        std::string text;  // a copy: the exception is gone once the report has returned
        bool returned = engine::CallGuarded(test.call, [&](const char* what) {
            reported = true;
            // Noted apart from the text, because a null and an empty message would both leave text
            // empty.
            heardNull = what == nullptr;
            if (what) text = what;
        });
        EXPECT_EQ(returned, test.returned);
        EXPECT_EQ(reported, test.reported);
        if (test.reported) {
            EXPECT_EQ(heardNull, test.text == nullptr);
            EXPECT_EQ(text, test.text ? test.text : "");
        }

        // Made anew for each case and after the first call, so it holds just the lines of the call
        // below.
        testsupport::LogCapture log;
        // Given a name in place of a report, CallGuarded logs the failure itself: "Work failed",
        // followed by ": boom" when the exception has a text.
        EXPECT_EQ(engine::CallGuarded("Work", test.call), test.returned);
        if (test.logged) {
            EXPECT_EQ(log.Count(test.logged), 1);
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

}  // namespace
