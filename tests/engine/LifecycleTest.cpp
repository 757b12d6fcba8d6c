// Lifecycle order, deferred destruction, weak references and scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

// Records the order in which the engine calls the hooks of its behaviours and compares it with the
// expected order. Recorder components append "id:Hook" lines to this shared log, which the fixture
// empties before each test. Tests empty it again after their setup, so that a comparison covers
// just the step under test. The frame time passed to Frame matters: it decides whether FixedUpdate
// runs, which the engine does in steps of 0.02 seconds.
std::vector<std::string> g_log;

class Recorder : public Behaviour {
  public:
    // Outside a BuildScope, Awake and OnEnable have already run when AddComponent returns, so an
    // id set after that shows up from the later hooks on.
    std::string id = "r";
    void Awake() override { g_log.push_back(id + ":Awake"); }
    void OnEnable() override { g_log.push_back(id + ":OnEnable"); }
    void Start() override { g_log.push_back(id + ":Start"); }
    void FixedUpdate() override { g_log.push_back(id + ":FixedUpdate"); }
    void Update() override { g_log.push_back(id + ":Update"); }
    void LateUpdate() override { g_log.push_back(id + ":LateUpdate"); }
    void OnDisable() override { g_log.push_back(id + ":OnDisable"); }
    void OnDestroy() override { g_log.push_back(id + ":OnDestroy"); }
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { g_log.clear(); }
    Engine engine;
    void Frame(float dt = 1.f / 60.f) { engine.Frame(dt); }
};

TEST_F(EngineTest, FirstFrameRunsStartBeforeFixedUpdateAndUpdate) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    // Both hooks run inside AddComponent, before any frame. Start waits for the first frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    g_log.clear();
    Frame(0.02f);  // exactly one fixed step
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    g_log.clear();
    Frame(0.01f);  // no fixed step due
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Update", "r:LateUpdate"}));
}

TEST_F(EngineTest, FixedStepsFollowScaledTime) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    Frame(0.1f);
    // 0.1 / 0.02 = 5, so a long frame catches up with several fixed steps while Update runs once.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r:FixedUpdate"), 5);
    g_log.clear();
    // With a scale of 0 no scaled time passes, so no fixed step falls due, but Update still runs
    // each frame.
    Time::SetTimeScale(0);
    Frame(0.1f);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r:FixedUpdate"), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r:Update"), 1);
}

TEST_F(EngineTest, BuildScopeDelaysAwakeUntilFieldsAreSet) {
    std::string seen;
    class NeedsField : public Behaviour {
      public:
        std::string* out = nullptr;
        std::string value;
        // The pointer is null until the test sets it, so an Awake run inside AddComponent would
        // write through null.
        void Awake() override { *out = value; }
    };
    {
        // Awake is put off until this scope closes, at the end of the inner block. The check
        // inside shows that it has not run yet, the one after the block that it has.
        Engine::BuildScope scope;
        auto* c = GameObject::Create("a")->AddComponent<NeedsField>();
        c->out = &seen;
        c->value = "set by builder";
        EXPECT_EQ(seen, "");
    }
    EXPECT_EQ(seen, "set by builder");
}

TEST_F(EngineTest, InactiveObjectAwakensWhenActivated) {
    auto* parent = GameObject::Create("p");
    parent->SetActive(false);
    auto* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    // The parent is inactive, so adding the component calls no hooks, and the frame that follows
    // does not call them either.
    child->AddComponent<Recorder>();
    EXPECT_TRUE(g_log.empty());
    Frame();
    EXPECT_TRUE(g_log.empty());
    // The hooks run within SetActive itself, without waiting for a frame.
    parent->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    g_log.clear();
    parent->SetActive(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched by its parent; being active in the hierarchy needs both.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(EngineTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>();
    // Awake and OnEnable have already run by now, and this adds OnDisable. The log is cleared next
    // to drop all three.
    r->SetEnabled(false);
    g_log.clear();
    Frame();
    EXPECT_TRUE(g_log.empty());
    r->SetEnabled(true);
    Frame(0.01f);
    // The earlier frame left 1/60 s over, and with 0.01 s more the sum of about 0.027 passes 0.02,
    // so a fixed step falls due. It is not what this test is about.
    std::erase(g_log, "r:FixedUpdate");
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(EngineTest, DestroyIsDeferredToEndOfFrameAndTakesChildren) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    auto* pr = parent->AddComponent<Recorder>();
    pr->id = "p";
    auto* cr = child->AddComponent<Recorder>();
    cr->id = "c";
    WeakRef<GameObject> weakChild(child);
    WeakRef<Recorder> weakComp(cr);
    // This frame gets Start and the first updates out of the way, so that the log below holds the
    // destruction alone.
    Frame(0.01f);
    g_log.clear();

    // Destroying the parent marks the child as well. Both vanish from lookups at once, but their
    // memory stays valid until the end of the frame, so pointers already held can still be used in
    // it.
    Object::Destroy(parent);
    EXPECT_TRUE(weakChild);                     // still there until the frame ends
    EXPECT_EQ(GameObject::Find("c"), nullptr);  // but no longer found
    Frame(0.01f);
    // Destroyed objects get no further updates; disable first, then destroy.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
    EXPECT_FALSE(weakChild);
    EXPECT_FALSE(weakComp);
    // The child must be taken out of the scene's count together with its parent.
    EXPECT_EQ(engine.activeScene()->objectCount(), 0);
}

TEST_F(EngineTest, DestroyingOneComponentKeepsTheObject) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    Object::Destroy(r);
    // The component is hidden from lookups at once, while its OnDestroy waits for the end of the
    // frame.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    Frame(0.01f);
    EXPECT_EQ(g_log.back(), "r:OnDestroy");
    EXPECT_NE(GameObject::Find("a"), nullptr);
}

TEST_F(EngineTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    class Spawner : public Behaviour {
      public:
        void Update() override {
            // The flag limits the spawner to one object; without it the second frame would add
            // more hooks to the log.
            if (!done) {
                done = true;
                Engine::BuildScope scope;  // lets the id be set before Awake
                GameObject::Create("spawned")->AddComponent<Recorder>()->id = "s";
            }
        }
        bool done = false;
    };
    GameObject::Create("spawner")->AddComponent<Spawner>();
    Frame(0.01f);
    // The new object wakes during the Update pass, but gets neither Start nor LateUpdate in the
    // frame that created it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"s:Awake", "s:OnEnable"}));
    g_log.clear();
    Frame(0.01f);
    // Two frames of 0.01 s add up to about one fixed step, so it is taken out and the test does
    // not hang on rounding.
    std::erase(g_log, "s:FixedUpdate");
    EXPECT_EQ(g_log, (std::vector<std::string>{"s:Start", "s:Update", "s:LateUpdate"}));
}

TEST_F(EngineTest, ThrowingHookIsLoggedAndFrameGoesOn) {
    class Thrower : public Behaviour {
      public:
        // If this exception left Frame, the test itself would fail. The recorder's Update must
        // still be logged in the same frame.
        void Update() override { throw std::runtime_error("boom"); }
    };
    GameObject::Create("t")->AddComponent<Thrower>();
    GameObject::Create("a")->AddComponent<Recorder>();
    Frame(0.01f);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "r:Update"), g_log.end());
}

TEST_F(EngineTest, SceneLoadHappensAtEndOfFrameAndKeepsSurvivors) {
    int builds = 0;
    engine.RegisterScene("One", [&](Scene& s) {
        ++builds;
        s.CreateGameObject("plain")->AddComponent<Recorder>()->id = "plain";
        auto* keep = s.CreateGameObject("keeper");
        keep->AddComponent<Recorder>()->id = "keep";
    });
    engine.RegisterScene("Two", [](Scene& s) { s.CreateGameObject("two"); });
    ASSERT_TRUE(engine.LoadSceneNow("One"));
    EXPECT_EQ(engine.activeScene()->name(), "One");
    // Build indexes follow the order of registration: "One" is 0 and "Two" is 1.
    EXPECT_EQ(engine.activeScene()->buildIndex(), 0);
    GameObject::DontDestroyOnLoad(GameObject::Find("keeper"));
    // Weak references can still be asked after the load, when a plain pointer to the destroyed
    // object would dangle.
    WeakRef<GameObject> keeper(GameObject::Find("keeper"));
    WeakRef<GameObject> plain(GameObject::Find("plain"));

    // This only asks for the load. The running frame finishes in the old scene, so hooks never
    // lose their objects halfway through.
    SceneManager::LoadScene("Two");
    EXPECT_EQ(engine.activeScene()->name(), "One");  // not before the frame ends
    g_log.clear();
    Frame(0.01f);
    EXPECT_EQ(engine.activeScene()->name(), "Two");
    EXPECT_EQ(engine.activeScene()->buildIndex(), 1);
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(plain);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "plain:OnDestroy"), g_log.end());
    EXPECT_EQ(std::find(g_log.begin(), g_log.end(), "keep:OnDestroy"), g_log.end());
    EXPECT_NE(GameObject::Find("two"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    // Loading "Two" must not run the builder of "One" again.
    EXPECT_EQ(builds, 1);
}

TEST_F(EngineTest, UnknownSceneIsRefused) {
    EXPECT_FALSE(engine.LoadSceneNow("Nowhere"));
    SceneManager::LoadScene("Nowhere");
    Frame();
    // A refused load leaves the current scene in place, here the unnamed one the engine starts
    // with.
    EXPECT_EQ(engine.activeScene()->name(), "");
}

TEST_F(EngineTest, ShutdownDestroysEverything) {
    GameObject::Create("a")->AddComponent<Recorder>();
    auto* keep = GameObject::Create("k");
    keep->AddComponent<Recorder>()->id = "k";
    // This mark protects an object from scene changes, not from shutdown, which has to destroy it
    // too.
    GameObject::DontDestroyOnLoad(keep);
    g_log.clear();
    engine.Shutdown();
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "r:OnDestroy"), g_log.end());
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "k:OnDestroy"), g_log.end());
}

}  // namespace
