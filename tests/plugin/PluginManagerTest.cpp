// The service hub: one live instance across scene loads, the browser-closed relay, routines and
// the resources component.
#include "plugin/PluginManager.h"
#include "plugin/moreapps/MoreAppsThumb.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "plugin/PluginResources.h"
#include "support/LogCapture.h"
#include "tests/plugin/HubFixture.h"

using OrvoPlugin::PluginManager;
using OrvoPlugin::PluginResources;
using OrvoPlugin::WebViewClosedEvent;

namespace {

// Counts objects with exactly this name across the loaded scenes. A hub moves to the persistent
// scene, so a count of 1 after a load depends on loadedScenes listing that scene too.
int CountObjectsNamed(engine::Engine& eng, const std::string& name) {
    int n = 0;
    for (engine::Scene* s : eng.loadedScenes())
        for (engine::GameObject* go : s->AllObjects())
            if (go->name == name) ++n;
    return n;
}

class PluginManagerTest : public testsupport::HubFixture {};

TEST_F(PluginManagerTest, NoHubBeforeTheFirstSceneThenOneThatSurvivesLoads) {
    // Asking for the hub too early gives null and does not create one.
    EXPECT_FALSE(PluginManager::IsReady());
    EXPECT_EQ(PluginManager::Instance(), nullptr);

    PluginManager* hub = StartHub();
    ASSERT_TRUE(PluginManager::IsReady());
    EXPECT_FALSE(PluginManager::IsDebugBuild());
    // Resources() must be the component on the hub's own object, not a separate instance.
    EXPECT_EQ(hub->Resources(), hub->GetComponent<PluginResources>());
    EXPECT_NE(hub->analytics(), nullptr);
    EXPECT_NE(hub->moreAppsThumb(), nullptr);

    engine->LoadSceneNow("Other");
    Frame();
    EXPECT_EQ(PluginManager::Instance(), hub);
    // The hub's object has moved to the persistent scene, which is why loading "Other" leaves it
    // alive.
    EXPECT_EQ(hub->gameObject()->scene(), &engine->persistentScene());
}

TEST_F(PluginManagerTest, SecondVisitOfTheFirstSceneKeepsTheFirstHubAndItsServices) {
    PluginManager* hub = StartHub();
    auto* analytics = hub->analytics();
    auto* moreApps = hub->moreAppsThumb();
    // The id is kept besides the pointers because a new object could be placed at the address of a
    // destroyed one and pass a pointer comparison.
    int objectId = hub->gameObject()->GetInstanceID();

    // Loading the first scene again builds a second hub object, which has to give way to the
    // living one without disturbing its services.
    engine->LoadSceneNow("HomeScene");
    Frame();  // the copy's object goes at the end of the frame
    EXPECT_EQ(CountObjectsNamed(*engine, "PluginManager"), 1);
    ASSERT_EQ(PluginManager::Instance(), hub);
    EXPECT_EQ(hub->gameObject()->GetInstanceID(), objectId);
    EXPECT_EQ(hub->analytics(), analytics);
    EXPECT_EQ(hub->moreAppsThumb(), moreApps);
}

TEST_F(PluginManagerTest, DevelopmentFlagIsCopiedFromTheEngine) {
    // Set before the hub starts, since the hub takes its copy of the flag from the engine then.
    engine::Application::SetDebugBuild(true);
    StartHub();
    EXPECT_TRUE(PluginManager::IsDebugBuild());
}

// Browser-closed relay: flag -> one event on the next frame.
class RelayTest : public testsupport::HubFixture {
  protected:
    void SetUp() override {
        // The base SetUp has to run first, because StartHub needs what it prepares.
        HubFixture::SetUp();
        hub = StartHub();
    }
    void SetFlag() { hub->moreAppsThumb()->moreAppsClose = true; }
    PluginManager* hub = nullptr;
    // One entry for each event received, so its size is the number of events and its content their
    // status.
    std::vector<bool> heard;
};

TEST_F(RelayTest, FlagSetTwiceBeforeAFrameRaisesOneEventWithTrue) {
    hub->webViewClosed.Add([this](bool status) { heard.push_back(status); });
    SetFlag();
    // The flag is a plain yes or no, so two settings before a frame merge into one event. The join
    // ends the thread before the frame, which keeps the outcome the same on each run.
    std::thread([this] { SetFlag(); }).join();  // native callbacks set it from their own thread
    Frame();
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_FALSE(hub->moreAppsThumb()->moreAppsClose);
    // A further frame shows that the flag was cleared together with the event and does not raise
    // it again.
    Frame();
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(RelayTest, FlagWithoutListenersIsClearedAndNothingIsRaisedLater) {
    SetFlag();
    // The frame consumes the flag even with nobody listening, so the listener added afterwards
    // hears nothing of the earlier close.
    Frame();
    EXPECT_FALSE(hub->moreAppsThumb()->moreAppsClose);
    hub->webViewClosed.Add([this](bool status) { heard.push_back(status); });
    Frame();
    EXPECT_TRUE(heard.empty());
}

TEST_F(RelayTest, RemovedListenersAreNotCalledAndAThrowingOneDoesNotStopTheOthers) {
    std::vector<std::string> calls;
    auto first = hub->webViewClosed.Add([&](bool) { calls.push_back("first"); });
    // Placed between the other two on purpose: "third" is reached only if the exception is caught
    // around the single listener and not around the whole loop.
    hub->webViewClosed.Add([&](bool) { throw std::runtime_error("listener fault"); });
    hub->webViewClosed.Add([&](bool) { calls.push_back("third"); });
    EXPECT_TRUE(hub->webViewClosed.Remove(first));
    // An id works once; removing it again reports false. An empty callback is refused, and Add
    // returns 0 for it.
    EXPECT_FALSE(hub->webViewClosed.Remove(first));
    EXPECT_EQ(hub->webViewClosed.Add(nullptr), 0);

    testsupport::LogCapture log;
    SetFlag();
    Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"third"});
    EXPECT_TRUE(log.Contains("listener fault"));
}

TEST(WebViewClosedEventTest, ConcurrentAddsAndRemovesLoseNoUpdate) {
    WebViewClosedEvent event;
    constexpr int kThreads = 4, kEach = 200;
    // Sized before the threads start, and each thread writes only to its own inner list, so the
    // event is the only thing they share and modify.
    std::vector<std::vector<WebViewClosedEvent::ListenerId>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The thread number t is captured by copy, because the loop changes its own t while
            // the threads run.
            for (int i = 0; i < kEach; ++i) ids[t].push_back(event.Add([](bool) {}));
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(event.listenerCount(), kThreads * kEach);

    // Joined threads remain in the vector, and joining one again would throw, so it is emptied
    // before the second round.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Remove every other one of this thread's listeners.
            for (size_t i = 0; i < ids[t].size(); i += 2) EXPECT_TRUE(event.Remove(ids[t][i]));
        });
    for (auto& th : threads) th.join();
    // Each thread removes the indexes 0, 2 and so on up to 198, which is 100 of its 200; 400 of
    // the 800 remain.
    EXPECT_EQ(event.listenerCount(), kThreads * kEach / 2);
}

TEST_F(PluginManagerTest, RunAsRoutineCallsTheActionBeforeReturningAndEndsAFrameLater) {
    PluginManager* hub = StartHub();
    int calls = 0;
    hub->RunAsRoutine([&] { ++calls; });
    // The action has already run inside the call, but the routine still counts as running until
    // the next frame ends it.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hub->runningRoutineCount(), 1);
    Frame();
    EXPECT_EQ(hub->runningRoutineCount(), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(PluginManagerTest, AThrowingActionIsLoggedAndDoesNotReachTheCaller) {
    PluginManager* hub = StartHub();
    testsupport::LogCapture log;
    EXPECT_NO_THROW(hub->RunAsRoutine([] { throw std::runtime_error("action fault"); }));
    EXPECT_TRUE(log.Contains("action fault"));
    // No frame has passed here: a throwing action ends its routine at once and leaves nothing in
    // the count.
    EXPECT_EQ(hub->runningRoutineCount(), 0);
}

TEST_F(PluginManagerTest, LogDiscardsWithoutASink) {
    PluginManager::SetLogSink(nullptr);
    testsupport::LogCapture log;
    PluginManager::Log("Analytics Event : x");
    // The capture listens to the engine's log, so this also shows that a message without a sink is
    // not passed on to that log.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PluginManagerTest, FetchCanvasFindsNothingWithoutACanvas) {
    StartHub();
    EXPECT_EQ(PluginManager::FetchCanvas(), nullptr);
}

// Resources: child lookups and the templates.
class Marker : public engine::Behaviour {
  public:
    // Stays null for the marker on Panel, which is also switched off while the scene is built and
    // must not appear in the list of hidden templates.
    std::vector<std::string>* hidden = nullptr;
    void OnDisable() override {
        if (hidden) hidden->push_back(name());
    }
};

class ResourcesTest : public testsupport::HubFixture {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        // Registers this test's own "HomeScene", so it has to come before StartHub.
        engine->RegisterScene("HomeScene", [this](engine::Scene& s) {
            // Stored templates built ahead of the hub, so that they are awake when it hides them,
            // and in a different order from the one they are hidden in.
            std::map<std::string, engine::GameObject*> templates;
            for (const char* name : {"RateUsStar", "Feedback", "RateUsDialog", "ParentalGate"}) {
                templates[name] = s.CreateGameObject(name);
                // The list is attached before the hub exists, so that no OnDisable caused by the
                // hub is missed.
                templates[name]->AddComponent<Marker>()->hidden = &hidden;
            }
            engine::GameObject* go = PluginManager::CreateHubObject(s);
            auto* res = go->GetComponent<PluginResources>();
            // The fields are filled while the scene is being built, because the hub hides whatever
            // they hold when it wakes.
            res->RateUsDialog = templates["RateUsDialog"];
            res->ParentalGate = templates["ParentalGate"];
            res->Feedback = templates["Feedback"];
            res->RateUsStar = templates["RateUsStar"];
            engine::GameObject* panel = s.CreateGameObject("Panel", go->transform());
            panel->AddComponent<Marker>();
            // Made inactive before Stars is added below it, which gives the lookups both an
            // inactive child and a child of an inactive parent.
            panel->SetActive(false);
            s.CreateGameObject("Stars", panel->transform());
        });
        hub = StartHub();
        res = hub->Resources();
    }
    std::vector<std::string> hidden;
    PluginManager* hub = nullptr;
    PluginResources* res = nullptr;
};

TEST_F(ResourcesTest, TemplatesAreHiddenAtWakeInOrder) {
    // The order is that of RateUsDialog, ParentalGate, Feedback, RateUsStar, although the objects
    // were created starting with RateUsStar.
    EXPECT_EQ(hidden, (std::vector<std::string>{"RateUsDialog", "ParentalGate", "Feedback", "RateUsStar"}));
    for (auto* t : {&res->RateUsDialog, &res->ParentalGate, &res->Feedback, &res->RateUsStar})
        EXPECT_FALSE((*t)->activeSelf());
}

TEST_F(ResourcesTest, ChildLookups) {
    struct Case {
        std::string path;
        bool object;
        bool marker;
    };
    // Paths start at the hub's object and go down by slashes. "Panel/Stars" finds the object but
    // no Marker, so the component lookup does not fall back to the parent. An empty path finds
    // nothing and does not mean the hub itself.
    for (const Case& c : std::vector<Case>{
             {"Panel", true, true},         // inactive children are found too
             {"Panel/Stars", true, false},  // deeper child without that component
             {"Feedback", false, false},    // a template, but not a child
             {"NoSuchChild", false, false},
             {"Panel/NoSuchChild", false, false},
             {"", false, false},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(res->GetSceneObject(c.path) != nullptr, c.object);
        EXPECT_EQ(res->GetComponent<Marker>(c.path) != nullptr, c.marker);
    }
    // In C++ a GetComponent declared in a derived class hides those of its bases, so adding the
    // form with a path could make this call stop compiling.
    EXPECT_EQ(res->GetComponent<PluginManager>(), hub);  // the plain form still reads its own object
}

}  // namespace
