// The Java bridge over the desktop runtime: lookups, typed calls and the errors a real bridge
// raises.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/Engine.h"
#include "sdk/android/AndroidPlayer.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/FakeJavaClass.h"
#include "sdk/android/JavaClass.h"
#include "sdk/android/JavaException.h"
#include "sdk/android/JavaProxy.h"

using namespace sdk::android;
using T = FakeJavaClass;

namespace {

// Builds a desktop Java runtime filled with small fake classes and drives it through JavaClass and
// JavaObject. The BridgeTest fixture registers a sample class with typed fields, overloads and
// methods. Its tests then read, store and call by name, and RaisedJava turns an expected Java
// error into its message. The later tests leave the fixture and look at proxies alone, then at the
// process-wide backend that an Engine start renews. A runtime must exist while its handles are
// used; one test ends it early to see them raise.
class Listener : public JavaProxy {
  public:
    explicit Listener(std::string iface = "com.example.Listener") : JavaProxy(std::move(iface)) {}
};

// Expects fn to raise a JavaException of the given Java class; returns its message.
template <class Fn>
std::string RaisedJava(Fn&& fn, const std::string& javaClass) {
    // A JavaException of another class records a failure but still returns its message. If fn
    // raises nothing, a failure is added and an empty string comes back, so a caller that also
    // checks the text fails there too. Exceptions of other types pass through to gtest.
    try {
        fn();
    } catch (const JavaException& e) {
        EXPECT_EQ(e.javaClass(), javaClass) << e.what();
        return e.message();
    }
    ADD_FAILURE() << "no " << javaClass;
    return {};
}

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rt = DesktopJavaRuntime::Create();
        rt->RegisterClass(std::make_shared<FakeJavaClass>("com.example.Base"));
        auto cls = std::make_shared<FakeJavaClass>("com.example.Sample", "com.example.Base");
        cls->AddStaticField("count", T::Int(), JavaValue(int32_t{3}));
        cls->AddStaticField("label", T::String());
        cls->AddStaticField("base", T::Object("com.example.Base"));
        // The two overloads share a name and differ in their parameter type alone, so the
        // argument's type decides: int 21 gives int 42, float 1.25 gives float 2.5.
        cls->AddStaticMethod("twice", {T::Int()}, T::Int(),
                             [](auto& a) { return JavaValue(int32_t{a[0].AsInt() * 2}); });
        cls->AddStaticMethod("twice", {T::Float()}, T::Float(),
                             [](auto& a) { return JavaValue(a[0].AsFloat() * 2); });
        // The lambda reads rt through the fixture when it is called, so make must not run after a
        // test has reset rt. Capturing a copy of the shared_ptr would let the class keep its own
        // runtime alive, and rt.reset() would no longer end it.
        cls->AddStaticMethod("make", {}, T::Object("com.example.Sample"),
                             [this](auto&) { return JavaValue(rt->NewObject("com.example.Sample")); });
        cls->AddStaticMethod("boom", {}, T::Void(),
                             [](auto&) -> JavaValue { throw std::runtime_error("disk full"); });
        // Null is a valid String argument, so isNull is asked before AsString. "Ada" with true
        // gives "Hello, Ada"; null with false gives "Bye, nobody".
        cls->AddMethod("greet", {T::String(), T::Bool()}, T::String(), [](const JavaObject&, auto& a) {
            return JavaValue((a[1].AsBool() ? "Hello, " : "Bye, ") +
                             (a[0].isNull() ? "nobody" : a[0].AsString()));
        });
        // Keeps the receiver and the proxy in the fixture, so that a test can compare them with
        // what it passed once the call has returned.
        cls->AddMethod("listen", {T::StringArray(), T::Interface("com.example.Listener")}, T::Void(),
                       [this](const JavaObject& self, auto& a) {
                           lastSelf = self;
                           lastListener = a[1].AsProxy();
                           return JavaValue();
                       });
        rt->RegisterClass(cls);
        rt->RegisterClass(std::make_shared<FakeJavaClass>("com.example.Other"));
    }

    std::shared_ptr<DesktopJavaRuntime> rt;
    JavaObject lastSelf;
    std::shared_ptr<JavaProxy> lastListener;
};

TEST_F(BridgeTest, UnknownClassRaisesClassNotFound) {
    // The lookup happens in the JavaClass constructor, so constructing the handle is enough to
    // raise; the message is the bare class name.
    std::string msg =
        RaisedJava([&] { JavaClass(*rt, "com.example.Missing"); }, "java.lang.ClassNotFoundException");
    EXPECT_EQ(msg, "com.example.Missing");
}

TEST_F(BridgeTest, StaticFieldsKeepTheirDeclaredTypes) {
    JavaClass cls(*rt, "com.example.Sample");
    EXPECT_EQ(cls.GetStatic<int32_t>("count"), 3);
    // label was declared without an initial value and therefore starts as null, unlike count,
    // which was given 3.
    EXPECT_TRUE(cls.GetStaticValue("label").isNull());
    cls.SetStatic("label", "seven");
    cls.SetStatic("count", int32_t{7});
    EXPECT_EQ(cls.GetStatic<std::string>("label"), "seven");
    EXPECT_EQ(cls.GetStatic<int32_t>("count"), 7);
    // A subclass instance fits a field of its base class; null fits any reference field.
    cls.SetStatic("base", rt->NewObject("com.example.Sample"));
    cls.SetStatic("base", nullptr);

    RaisedJava([&] { cls.GetStaticValue("nope"); }, "java.lang.NoSuchFieldError");
    RaisedJava([&] { cls.SetStatic("nope", int32_t{1}); }, "java.lang.NoSuchFieldError");
    // Stores do not convert: the text "7" is no int, the int 7 is no String, and a primitive field
    // has no null to hold.
    RaisedJava([&] { cls.SetStatic("count", "7"); }, "java.lang.IllegalArgumentException");
    RaisedJava([&] { cls.SetStatic("count", nullptr); }, "java.lang.IllegalArgumentException");
    RaisedJava([&] { cls.SetStatic("label", int32_t{7}); }, "java.lang.IllegalArgumentException");
    // Other was registered without a base class, so it does not fit a field of type Base, while a
    // Sample, which names Base as its parent, was accepted above.
    RaisedJava([&] { cls.SetStatic("base", rt->NewObject("com.example.Other")); },
               "java.lang.IllegalArgumentException");
    EXPECT_EQ(cls.GetStatic<int32_t>("count"), 7) << "a refused store changes nothing";
}

TEST_F(BridgeTest, StaticCallsPickTheOverloadThatTakesTheArguments) {
    JavaClass cls(*rt, "com.example.Sample");
    EXPECT_EQ(cls.CallStatic<int32_t>("twice", int32_t{21}), 42);
    EXPECT_FLOAT_EQ(cls.CallStatic<float>("twice", 1.25f), 2.5f);
    std::string msg = RaisedJava([&] { cls.CallStatic("twice", "21"); }, "java.lang.NoSuchMethodError");
    // The message names the call by the Java types of its arguments, then lists the declared
    // overloads in the order they were registered. Both parts are checked because they tell the
    // caller which type was wrong.
    EXPECT_NE(msg.find("com.example.Sample.twice(String)"), std::string::npos) << msg;
    EXPECT_NE(msg.find("declared: twice(int); twice(float)"), std::string::npos) << msg;
    RaisedJava([&] { cls.CallStatic("nope"); }, "java.lang.NoSuchMethodError");
    RaisedJava([&] { cls.CallStatic("greet", "x", true); }, "java.lang.NoSuchMethodError");  // not static
}

TEST_F(BridgeTest, InstanceCallsCheckArgumentsAndProxyInterfaces) {
    JavaClass cls(*rt, "com.example.Sample");
    JavaObject obj = cls.CallStatic<JavaObject>("make");
    ASSERT_FALSE(obj.isNull());
    EXPECT_EQ(obj.className(), "com.example.Sample");
    EXPECT_EQ(obj.Call<std::string>("greet", "Ada", true), "Hello, Ada");
    EXPECT_EQ(obj.Call<std::string>("greet", nullptr, false), "Bye, nobody")
        << "null fits a String parameter";

    auto listener = std::make_shared<Listener>();
    obj.Call<void>("listen", std::vector<std::string>{"a"}, listener);
    // Compares shared pointers, so this holds only if the very same proxy object reached the
    // method.
    EXPECT_EQ(lastListener, listener);
    EXPECT_TRUE(lastSelf == obj) << "the method sees the object it was called on";
    // make creates a new object per call, and equality of JavaObjects is identity: two Samples
    // made the same way are still different.
    EXPECT_FALSE(lastSelf == cls.CallStatic<JavaObject>("make"));

    RaisedJava(
        [&] {
            // The first argument is still a string array, so what rules the method out is the
            // interface name of the proxy.
            obj.Call("listen", std::vector<std::string>{}, std::make_shared<Listener>("com.example.Else"));
        },
        "java.lang.NoSuchMethodError");
    // One argument is missing here, and the next call has both but swapped. Neither is padded or
    // reordered to fit.
    RaisedJava([&] { obj.Call("greet", "Ada"); }, "java.lang.NoSuchMethodError");
    RaisedJava([&] { obj.Call("greet", true, "Ada"); }, "java.lang.NoSuchMethodError");
    RaisedJava([&] { obj.Call("twice", int32_t{1}); }, "java.lang.NoSuchMethodError");  // static only
    RaisedJava([&] { JavaObject().Call("greet", "Ada", true); }, "java.lang.NullPointerException");
}

TEST_F(BridgeTest, TypedReadsOfTheWrongKindRaise) {
    JavaClass cls(*rt, "com.example.Sample");
    RaisedJava([&] { cls.GetStatic<std::string>("count"); }, "java.lang.ClassCastException");
    // label is null here and an int cannot hold null, hence the null pointer error rather than a
    // cast error. Reading the null field base as a JavaObject is fine, because that type can be
    // null itself.
    RaisedJava([&] { cls.GetStatic<int32_t>("label"); }, "java.lang.NullPointerException");
    EXPECT_TRUE(cls.GetStatic<JavaObject>("base").isNull());
    RaisedJava([&] { JavaValue(int32_t{1}).AsObject(); }, "java.lang.ClassCastException");
}

TEST_F(BridgeTest, WhatAStandInThrowsArrivesAsAJavaException) {
    JavaClass cls(*rt, "com.example.Sample");
    // The lambda throws a std::runtime_error; the bridge turns it into a
    // java.lang.RuntimeException and keeps its what() text as the message.
    EXPECT_EQ(RaisedJava([&] { cls.CallStatic("boom"); }, "java.lang.RuntimeException"), "disk full");
}

TEST_F(BridgeTest, HandlesOutlivingTheirRuntimeRaiseInsteadOfTouchingIt) {
    JavaClass cls(*rt, "com.example.Sample");
    JavaObject obj = cls.CallStatic<JavaObject>("make");
    // This must drop the last owner of the runtime. cls and obj therefore may not own it: if they
    // did, the two calls below would succeed instead of raising.
    rt.reset();
    RaisedJava([&] { obj.Call("greet", "Ada", true); }, "java.lang.IllegalStateException");
    RaisedJava([&] { cls.GetStaticValue("count"); }, "java.lang.IllegalStateException");
}

TEST(JavaProxyTest, AnswersObjectMethodsAndRejectsTheRest) {
    auto a = std::make_shared<Listener>();
    auto b = std::make_shared<Listener>();
    // rfind with position 0 tests for a prefix. What follows the @ is left open.
    EXPECT_EQ(a->Invoke("toString", {}).AsString().rfind("com.example.Listener@", 0), 0u);
    EXPECT_TRUE(a->Invoke("equals", {JavaValue(a)}).AsBool());
    // Both proxies implement the same interface, so the result shows that equals compares the
    // proxy objects and not their interface names.
    EXPECT_FALSE(a->Invoke("equals", {JavaValue(b)}).AsBool());
    EXPECT_FALSE(a->Invoke("equals", {JavaValue(nullptr)}).AsBool());
    EXPECT_EQ(a->Invoke("hashCode", {}).AsInt(), a->Invoke("hashCode", {}).AsInt());
    RaisedJava([&] { a->Invoke("onSomething", {JavaValue("x")}); }, "java.lang.NoSuchMethodError");
}

TEST(JavaBackendTest, DefaultIsTheDesktopRuntimeWithThePlayerAndThePlugin) {
    engine::Engine engine;
    auto rt = DesktopJavaRuntime::Current();
    ASSERT_TRUE(rt);
    ASSERT_TRUE(rt->orvoPlugin());
    JavaObject activity = AndroidPlayer::currentActivity();
    EXPECT_EQ(activity.className(), AndroidPlayer::activityClass);
    EXPECT_TRUE(rt->IsAssignable(activity.className(), AndroidPlayer::activityBaseClass));
    EXPECT_NO_THROW((void)JavaClass(DesktopOrvoPlugin::className));
}

TEST(JavaBackendTest, EveryAppStartGetsAFreshRuntime) {
    // A weak pointer, because a shared one held here would itself keep the first runtime alive and
    // expired() could not become true.
    std::weak_ptr<JavaBackend> first;
    {
        engine::Engine engine;
        first = JavaBackend::Current();
        EXPECT_EQ(JavaBackend::Current(), first.lock()) << "kept within a run";
    }
    engine::Engine engine;
    // Checked before the next Current() call, so it is the start of the engine, and not a later
    // lookup, that let go of the old runtime.
    EXPECT_TRUE(first.expired()) << "the new start dropped the old runtime";
    EXPECT_TRUE(JavaBackend::Current());
}

TEST(JavaBackendTest, AnInstalledBackendServesLookups) {
    engine::Engine engine;
    auto empty = DesktopJavaRuntime::Create();
    // Create() gives a runtime without the player's classes, so the failing lookup proves that the
    // installed backend was asked. Installing null brings the default back, and with it those
    // classes.
    JavaBackend::Install(empty);
    RaisedJava([] { (void)JavaClass(AndroidPlayer::className); }, "java.lang.ClassNotFoundException");
    JavaBackend::Install(nullptr);
    EXPECT_NO_THROW((void)JavaClass(AndroidPlayer::className));
}

}  // namespace
