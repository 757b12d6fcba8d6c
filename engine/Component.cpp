/*
 * Runs a component's life hooks and its routines. SetEnabled and ActivationChanged both lead to
 * the hooks and share two flags, so Awake runs at most once and OnEnable and OnDisable alternate.
 * Stopping a routine only marks its slot dead; TickRoutines removes dead slots after its pass, so
 * a routine can stop itself or others while it runs.
 */
#include "engine/Component.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneChanges.h"
#include "engine/Transform.h"

namespace engine {

namespace {
// Shared by all components, so a handle passed to the wrong component matches none of its slots.
int g_nextRoutineId = 1;
}

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::name() const {
    return gameObject_->name;
}

bool Component::CompareTag(const std::string& tag) const {
    return gameObject_->tag == tag;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    SceneChanges::Mark();
    // On an inactive object only the flag changes; ActivationChanged reads it when the object
    // becomes active.
    if (!gameObject_->activeInHierarchy()) return;
    // While the engine is building, a component not yet awake just records the value, and no hook
    // runs from here.
    if (Engine* eng = Engine::CurrentOrNull(); eng && eng->building() && !awoken_) return;
    if (value) {
        EnsureAwake();
        if (!enableNotified_ && !IsDestroyRequested()) {
            // Set before the hook runs, so a SetEnabled(false) inside OnEnable still leads to
            // OnDisable.
            enableNotified_ = true;
            InvokeSafely(this, "OnEnable", [this] { OnEnable(); });
        }
    } else if (enableNotified_) {
        enableNotified_ = false;
        InvokeSafely(this, "OnDisable", [this] { OnDisable(); });
    }
}

void Component::EnsureAwake() {
    if (awoken_) return;
    // Set first, so an Awake that leads back here does not run twice.
    awoken_ = true;
    InvokeSafely(this, "Awake", [this] { Awake(); });
}

void Component::ActivationChanged(bool nowActive) {
    if (nowActive) {
        EnsureAwake();
        // Awake also runs on a disabled component, but OnEnable does not. The state is tested
        // after Awake because Awake may have disabled the component, asked for its destruction or
        // switched the object off.
        if (enabled_ && !enableNotified_ && !IsDestroyRequested() && gameObject_->activeInHierarchy()) {
            enableNotified_ = true;
            InvokeSafely(this, "OnEnable", [this] { OnEnable(); });
        }
    } else {
        // Routines end when their object goes inactive.
        StopAllRoutines();
        if (enableNotified_) {
            enableNotified_ = false;
            InvokeSafely(this, "OnDisable", [this] { OnDisable(); });
        }
    }
}

void Component::RequestDestroy() {
    destroyRequested_ = true;
    if (gameObject_) gameObject_->ForgetLookups();
    SceneChanges::Mark();
    StopAllRoutines();
}

// Runs the routine up to its first pause before returning. The handle comes back even when the
// routine has already finished.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.valid()) return {};
    if (!gameObject_->activeInHierarchy() || IsDestroyRequested()) {
        Debug::LogError("Routine couldn't be started because the object '" + gameObject_->name +
                        "' is inactive");
        return {};
    }
    int id = g_nextRoutineId++;
    // Keep the slot before the first resume: the routine may start or stop others.
    routines_.push_back({id, std::move(routine)});
    size_t index = routines_.size() - 1;
    Routine r = std::move(routines_[index].routine);
    bool finished = r.Begin();
    // Find the slot again (the vector may have grown).
    for (auto& slot : routines_)
        if (slot.id == id) {
            // A routine that stopped itself during Begin is marked dead here; it is not put back,
            // and its frame is freed when r goes out of scope.
            if (finished || slot.dead) {
                slot.dead = true;
            } else {
                slot.routine = std::move(r);
            }
            break;
        }
    return {id};
}

void Component::StopRoutine(RoutineHandle handle) {
    for (auto& slot : routines_)
        if (slot.id == handle.id) slot.dead = true;
}

void Component::StopAllRoutines() {
    for (auto& slot : routines_) slot.dead = true;
}

// The shortest wait among live routines: waits of 2 and 0.5 seconds give 0.5, and no live routine
// gives kNeverChanges.
double Component::RoutinesWake() const {
    double wake = kNeverChanges;
    for (auto& slot : routines_)
        if (!slot.dead && slot.routine.valid()) wake = std::min(wake, slot.routine.SecondsToWake());
    return wake;
}

int Component::runningRoutineCount() const {
    int n = 0;
    // A routine that is running right now still counts, though its slot is empty meanwhile.
    for (auto& slot : routines_)
        if (!slot.dead) ++n;
    return n;
}

void Component::TickRoutines() {
    // Index loop: routines may start new ones (appended) while we tick.
    for (size_t i = 0; i < routines_.size(); ++i) {
        // The size is read again on each turn, so a routine started during this pass is also
        // ticked in it.
        if (routines_[i].dead || !routines_[i].routine.valid()) continue;
        // Move the routine out while it runs so that a stop from inside cannot free its frame.
        Routine r = std::move(routines_[i].routine);
        int id = routines_[i].id;
        bool finished = r.Tick();
        for (auto& slot : routines_)
            if (slot.id == id) {
                if (finished) slot.dead = true;
                if (!slot.dead) slot.routine = std::move(r);
                break;
            }
        // r (if stopped or finished) is destroyed here, after it has returned control.
    }
    ReapRoutines();
}

void Component::ReapRoutines() {
    // Only called outside any routine's execution, so freeing frames here is safe.
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.dead; });
}

// Needs a component attached to an object, since the message uses its name. A null what leaves out
// the reason.
void ReportHookFailure(Component* c, const char* hook, const char* what) {
    if (what)
        Debug::LogError(std::string(hook) + " of '" + c->name() + "' failed: " + what);
    else
        Debug::LogError(std::string(hook) + " of '" + c->name() + "' failed");
}

}  // namespace engine
