#pragma once
// The engine: scenes, the frame, and the systems that plug into it.
//
// One Engine exists at a time and is reachable through Engine::Current() (the static facades
// SceneManager, Time and friends use it). Creating an Engine resets the per-run statics
// (StaticResets), so tests can create one per test.
//
// Frame order (Frame()):
//   1. systems' BeginFrame (input has already been fed events by the loop)
//   2. work posted from other threads (MainThread::Post)
//   3. pending Start calls, then fixed steps while 0.02 s of scaled time are due:
//      FixedUpdate, then systems' FixedStep (physics step, contact callbacks)
//   4. pending Start calls, Update, routines, systems' AfterUpdate (tweens), LateUpdate
//   5. systems' Render
//   6. end of frame: deferred destroys, then a requested scene load
#include <functional>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/CallGuarded.h"
#include "engine/Object.h"

namespace engine {

class Scene;
class GameObject;
class Component;
struct PlatformEvent;

/// A service that takes part in the frame (input, physics, tweens, audio, rendering).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    /// A platform input or window event (engine/platform/PlatformEvent.h), before BeginFrame.
    virtual void OnEvent(const PlatformEvent& /*event*/) {}
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterUpdate() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    /// Called before the objects of a scene are destroyed by a scene load or at shutdown.
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    /// Idle waiting: real seconds until the system changes something by itself (0: every frame;
    /// the default: never, it only reacts to events). See Engine::SecondsUntilChange.
    virtual double SecondsUntilChange() const { return 1e300; }
};

class Engine {
  public:
    using SceneBuilder = std::function<void(Scene&)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull() { return current_; }

    /// Runs one frame; realDelta is the real time since the last frame in seconds.
    void Frame(float realDelta);

    // Scenes.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    std::vector<std::string> SceneNames() const;
    /// Loads at the end of the current frame. Unknown names are logged and ignored.
    void RequestLoad(const std::string& name);
    /// Loads at once (start-up, tests). Returns false for an unknown name.
    bool LoadSceneNow(const std::string& name);
    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() const { return *persistent_; }
    /// The survivors' scene first, then the active scene.
    std::vector<Scene*> loadedScenes() const;

    // Systems.
    template <class T>
    T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        systemIndex_[std::type_index(typeid(T))] = raw;
        systems_.push_back(std::move(system));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    void DispatchEvent(const PlatformEvent& event);

    /// While a scope is open (scene builders, prefab instantiation), Awake is held back and
    /// delivered when the outermost scope closes, so builders can fill fields first.
    class BuildScope {
      public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };

    // Idle waiting. A windowed loop draws no frame while nothing would change: no input, no
    // posted work, no system or component changing by itself (tweens, moving bodies, particles,
    // trails, animations, routines that poll), and routines waiting on time sleep until their
    // deadline. Endless loops (a pulse) and objects moved by code keep frames coming only for
    // kLoopingSeconds after the last input or other activity.
    static constexpr double kLoopingSeconds = 5;
    /// Real seconds until the scene may change by itself: 0 when the next frame must run, a
    /// positive time until the earliest timed wait, or a huge value for "only on input".
    double SecondsUntilChange();
    /// Moves the clocks on by real seconds spent waiting idle, in which no frame ran.
    void SkipIdleTime(double seconds);
    /// Input and window events count as activity (the loop calls this for each SDL event).
    void NoteActivity();

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// Destroys every scene (OnApplicationQuit, OnDisable, OnDestroy). Safe to call twice.
    void Shutdown();

  private:
    friend class GameObject;
    friend class Component;
    void QueueAwake(Component* c);
    bool building() const { return buildDepth_ > 0; }
    void FlushAwake();
    void RunStarts();
    // Calls fn for each active, enabled, awoken component for which want(c) holds, in scene,
    // object and component order.
    template <class Want, class Fn>
    void ForEachActiveComponent(Want&& want, Fn&& fn);
    void CollectDestroyed();
    void PerformSceneLoad(const std::string& name);

    static Engine* current_;
    std::vector<std::pair<std::string, SceneBuilder>> sceneBuilders_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::string pendingLoad_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::map<std::type_index, EngineSystem*> systemIndex_;
    std::vector<WeakRef<Component>> pendingAwake_;
    int buildDepth_ = 0;
    double lastActivity_ = 0;      // unscaled time of the last input or activity
    bool movedLastFrame_ = false;  // the last frame moved an object or changed the UI
    // Reused snapshot buffers of the frame passes (a pass inside a pass takes the next one).
    std::vector<std::vector<Component*>> passBuffers_;
    size_t passDepth_ = 0;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

/// Static access to scenes, in the style game code expects.
class SceneManager {
  public:
    static void LoadScene(const std::string& name) { Engine::Current().RequestLoad(name); }
    static void LoadScene(int buildIndex);
    static Scene& GetActiveScene() { return *Engine::Current().activeScene(); }
};

/// Logs that a component hook threw (what: the exception's text, or nullptr).
void ReportHookFailure(Component* c, const char* hook, const char* what);

/// Invokes a component hook, turning an exception into a logged error.
template <class Fn>
void InvokeSafely(Component* c, const char* hook, Fn&& fn) {
    CallGuarded(std::forward<Fn>(fn), [c, hook](const char* what) { ReportHookFailure(c, hook, what); });
}

}  // namespace engine
