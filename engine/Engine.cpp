/*
 * Owns the scenes and systems and drives them frame by frame. Frame advances the clocks, then runs
 * component hooks and system callbacks in a fixed order, leaving deletion and a requested scene
 * load to the end, when no hook pass is running. Hook passes go through ForEachActiveComponent,
 * which works on a snapshot so hooks can change the scene. Builders run inside a BuildScope, whose
 * outermost close delivers the queued Awake calls. Between frames, SecondsUntilChange tells a loop
 * how long it may sleep and SkipIdleTime makes up the clocks.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/SceneChanges.h"
#include "engine/StaticResets.h"
#include "engine/Transform.h"
#include "engine/Time.h"
#include "engine/platform/PlatformEvent.h"

namespace engine {

Engine* Engine::current_ = nullptr;

Engine::Engine() {
    if (current_) {
        // Statics, scenes and systems are per engine: two at once would corrupt both.
        std::fprintf(stderr, "engine: a second Engine was created while one exists\n");
        std::abort();
    }
    // Set before the resets and scenes below, so code they run can already reach this engine
    // through Current().
    current_ = this;
    Time::Reset();
    MainThread::Reset();
    StaticResets::RunAll();
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    active_ = std::make_unique<Scene>("", -1);
}

// Shutdown comes first because it still calls the systems and runs hooks that may use Current();
// only then do the systems and current_ go.
Engine::~Engine() {
    Shutdown();
    systems_.clear();
    systemIndex_.clear();
    if (current_ == this) current_ = nullptr;
}

Engine& Engine::Current() {
    assert(current_ && "no Engine");
    return *current_;
}

// Either pointer is null once Shutdown has released the scenes, hence the checks.
std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    if (persistent_) out.push_back(persistent_.get());
    if (active_) out.push_back(active_.get());
    return out;
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    for (auto& [n, b] : sceneBuilders_)
        if (n == name) {
            // Replacing in place keeps the scene's position, and with it its build index.
            b = std::move(builder);
            return;
        }
    sceneBuilders_.emplace_back(name, std::move(builder));
}

bool Engine::HasScene(const std::string& name) const {
    return std::any_of(sceneBuilders_.begin(), sceneBuilders_.end(),
                       [&](auto& p) { return p.first == name; });
}

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> out;
    for (auto& p : sceneBuilders_) out.push_back(p.first);
    return out;
}

void Engine::RequestLoad(const std::string& name) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not registered");
        return;
    }
    // One slot: a second request in the same frame replaces the first.
    pendingLoad_ = name;
}

// The build index is the position in registration order, starting at 0.
void SceneManager::LoadScene(int buildIndex) {
    auto names = Engine::Current().SceneNames();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(names.size())) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    Engine::Current().RequestLoad(names[buildIndex]);
}

bool Engine::LoadSceneNow(const std::string& name) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not registered");
        return false;
    }
    PerformSceneLoad(name);
    return true;
}

// Expects a registered name; both callers check through HasScene first.
void Engine::PerformSceneLoad(const std::string& name) {
    int index = 0;
    SceneBuilder builder;
    for (auto& [n, b] : sceneBuilders_) {
        if (n == name) {
            // A copy, so the running builder survives even if it registers scenes and the vector
            // reallocates.
            builder = b;
            break;
        }
        ++index;
    }
    if (active_) {
        // Systems are told while the old objects still exist, so they can let go of them.
        for (auto& s : systems_) s->OnSceneUnloading(*active_);
        active_->DestroyAll();
    }
    active_ = std::make_unique<Scene>(name, index);
    Debug::LogDebug("Loading scene " + name);
    // Declared outside the try: after a failed build the objects made so far stay, and their Awake
    // calls still go out when the scope closes.
    BuildScope scope;
    try {
        builder(*active_);
    } catch (const std::exception& e) {
        Debug::LogError("Building scene '" + name + "' failed: " + e.what());
    }
}

Engine::BuildScope::BuildScope() {
    ++Engine::Current().buildDepth_;
}

Engine::BuildScope::~BuildScope() {
    Engine& e = Engine::Current();
    // The depth is already 0 during the flush, so building() is false for whatever Awake creates.
    if (--e.buildDepth_ == 0) e.FlushAwake();
}

void Engine::QueueAwake(Component* c) {
    pendingAwake_.emplace_back(c);
}

void Engine::FlushAwake() {
    // Awake may build more objects (and queue more components): loop until drained.
    while (!pendingAwake_.empty()) {
        // Moving the queue out lets QueueAwake append during the loop without invalidating the
        // iteration.
        auto batch = std::move(pendingAwake_);
        pendingAwake_.clear();
        for (auto& ref : batch) {
            // The weak reference gives null if the component was deleted while it waited.
            Component* c = ref.Get();
            if (!c || c->IsDestroyRequested()) continue;
            if (c->gameObject()->activeInHierarchy()) c->ActivationChanged(true);
        }
    }
}

template <class Want, class Fn>
void Engine::ForEachActiveComponent(Want&& want, Fn&& fn) {
    // Snapshot of the components: hooks may create or destroy objects. Deletion only happens at
    // the end of the frame, so the raw pointers stay valid throughout.
    if (passBuffers_.size() <= passDepth_) passBuffers_.resize(passDepth_ + 1);
    // Moved out rather than referenced, because a nested pass may resize passBuffers_. The outer
    // pass uses slot 0, a pass started from one of its hooks slot 1; the capacity is handed back
    // at the end.
    std::vector<Component*> comps = std::move(passBuffers_[passDepth_]);
    comps.clear();
    ++passDepth_;
    for (Scene* s : {persistent_.get(), active_.get()}) {
        if (!s) continue;
        for (auto& owned : s->objects_) {
            GameObject* go = owned.get();
            if (go->IsDestroyRequested() || !go->activeInHierarchy()) continue;
            for (auto& c : go->components())
                if (c->enabled() && c->awoken_ && !c->IsDestroyRequested() && want(c.get()))
                    comps.push_back(c.get());
        }
    }
    // Components created by a hook are not in the snapshot, so this pass does not visit them.
    for (Component* c : comps) {
        // A hook earlier in this pass may have deactivated, disabled or destroyed it.
        if (c->IsDestroyRequested() || !c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
        fn(c);
    }
    --passDepth_;
    passBuffers_[passDepth_] = std::move(comps);
}

void Engine::RunStarts() {
    ForEachActiveComponent([](Component* c) { return !c->started_; },
                           [](Component* c) {
                               // Checked again because a nested pass may have started it since the
                               // snapshot. The flag is set before the call, so a Start that throws
                               // is not repeated.
                               if (c->started_) return;
                               c->started_ = true;
                               InvokeSafely(c, "Start", [c] { c->Start(); });
                           });
}

void Engine::DispatchEvent(const PlatformEvent& event) {
    for (auto& s : systems_) s->OnEvent(event);
}

void Engine::Frame(float realDelta) {
    const unsigned long movesBefore = Transform::changeCount() + SceneChanges::count();
    if (realDelta < 0) realDelta = 0;
    // The cap also bounds how many fixed steps one long frame can trigger.
    float unscaled = std::min(realDelta, Time::maximumDeltaTime);
    ++Time::frameCount_;
    Time::unscaledDelta_ = unscaled;
    Time::delta_ = unscaled * Time::timeScale_;
    Time::unscaledTime_ += unscaled;
    Time::time_ += Time::delta_;

    for (auto& s : systems_) s->BeginFrame();
    MainThread::RunPending();

    RunStarts();
    // The remainder carries over: with a 0.02 step, 0.05 s runs two steps and leaves 0.01, so
    // another 0.05 s makes 0.06 and runs three. At time scale 0 nothing is added.
    fixedAccumulator_ += Time::delta_;
    const double step = Time::fixedDelta_;
    // A little tolerance so 0.02 s of float frames does not miss a step to rounding.
    while (fixedAccumulator_ + 1e-7 >= step) {
        fixedAccumulator_ -= step;
        Time::inFixedStep_ = true;
        ForEachActiveComponent(
            [](Component* c) { return c->started_ && c->HasFrameHook(Component::kFixedUpdateHook); },
            [](Component* c) { InvokeSafely(c, "FixedUpdate", [c] { c->FixedUpdate(); }); });
        for (auto& s : systems_) s->FixedStep(static_cast<float>(step));
        Time::inFixedStep_ = false;
    }

    // Second round, so components created during the fixed steps get Start before this frame's
    // Update.
    RunStarts();
    ForEachActiveComponent(
        [](Component* c) { return c->started_ && c->HasFrameHook(Component::kUpdateHook); },
        [](Component* c) { InvokeSafely(c, "Update", [c] { c->Update(); }); });
    // Every component: a routine may start one on a component later in this pass, which then
    // ticks in this same pass.
    ForEachActiveComponent([](Component*) { return true; },
                           [](Component* c) {
                               if (!c->routines_.empty()) c->TickRoutines();
                           });
    for (auto& s : systems_) s->AfterUpdate();
    // Components created during Update wait for their Start on the next frame.
    ForEachActiveComponent(
        [](Component* c) { return c->started_ && c->HasFrameHook(Component::kLateUpdateHook); },
        [](Component* c) { InvokeSafely(c, "LateUpdate", [c] { c->LateUpdate(); }); });

    for (auto& s : systems_) s->Render();

    for (auto& s : systems_) s->EndFrame();
    CollectDestroyed();
    if (!pendingLoad_.empty()) {
        // Emptied before loading, so a load requested by the new scene's Awake is kept for the
        // next frame.
        std::string name = std::exchange(pendingLoad_, {});
        PerformSceneLoad(name);
        NoteActivity();
    }
    // Compares counters taken at both ends of the frame; SecondsUntilChange treats a difference
    // like an endless loop.
    movedLastFrame_ = Transform::changeCount() + SceneChanges::count() != movesBefore;
}

void Engine::NoteActivity() {
    lastActivity_ = Time::unscaledTimeAsDouble();
}

double Engine::SecondsUntilChange() {
    if (!pendingLoad_.empty() || MainThread::HasPending() || quitRequested_) return 0;
    double wake = Component::kNeverChanges;
    for (auto& s : systems_) wake = std::min(wake, s->SecondsUntilChange());
    bool looping = movedLastFrame_;
    ForEachActiveComponent([](Component*) { return true; },
                           [&](Component* c) {
                               // A component still waiting for Start needs a frame at once.
                               if (!c->started_) wake = 0;
                               wake = std::min({wake, c->SecondsUntilChange(), c->RoutinesWake()});
                               looping = looping || c->LoopsForever();
                           });
    if (wake <= 0) {
        // Real changes renew the looping window, so a pulse keeps drawing for kLoopingSeconds
        // after, say, the last particles are gone.
        NoteActivity();
        return 0;
    }
    // With activity last noted at 10 s, a looping scene gets 0 at 14 s, but from 15 s on the loop
    // may sleep for wake.
    if (looping && Time::unscaledTimeAsDouble() - lastActivity_ < kLoopingSeconds) return 0;
    return wake;
}

void Engine::SkipIdleTime(double seconds) {
    if (seconds <= 0) return;
    // Neither capped nor added to fixedAccumulator_, so no fixed steps are caught up after a wait.
    // Three seconds at time scale 0.5 move unscaledTime_ by 3 and time_ by 1.5.
    Time::unscaledTime_ += seconds;
    Time::time_ += seconds * Time::timeScale_;
}

void Engine::CollectDestroyed() {
    // OnDestroy may destroy further objects: repeat until nothing is left to collect.
    for (int guard = 0; guard < 16; ++guard) {
        int n = 0;
        for (Scene* s : loadedScenes()) n += s->CollectDestroyed();
        if (n == 0) break;
    }
}

void Engine::Shutdown() {
    if (shutDown_) return;
    // Set before any hook runs, so a Shutdown called from one returns at once.
    shutDown_ = true;
    ForEachActiveComponent(
        [](Component*) { return true; },
        [](Component* c) { InvokeSafely(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); }); });
    for (Scene* s : loadedScenes()) {
        for (auto& sys : systems_) sys->OnSceneUnloading(*s);
        s->DestroyAll();
    }
    // Released only after both scenes are emptied, so OnDisable and OnDestroy hooks in either can
    // still reach both.
    active_.reset();
    persistent_.reset();
}

}  // namespace engine
