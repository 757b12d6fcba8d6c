/*
 * Drives coroutines by polling: Begin runs one to its first wait, and each Tick resumes it at most
 * once when that wait is over. The wait functions build a predicate, which decides when to resume,
 * and for timed waits a deadline, from which SecondsToWake computes the time left.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/CallGuarded.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    failed = true;
    // The bare throw rethrows the exception in flight to get its text. Returning normally then
    // takes the coroutine to its final suspend, where done() is true.
    CallGuarded([] { throw; },
                [](const char* what) {
                    Debug::LogError(what ? std::string("Routine failed: ") + what
                                         : "Routine failed with an unknown exception");
                });
}

namespace {
// Ticks h; returns true when h has finished.
bool TickHandle(Routine::Handle h) {
    auto& p = h.promise();
    if (p.child) {
        // A child that finishes here lets its parent resume in the same tick.
        if (!TickHandle(p.child)) return false;
        p.child.destroy();
        p.child = {};
    } else if (p.ready && !p.ready()) {
        return false;
    }
    // Cleared before resume(), because the next co_await stores its new wait during that call and
    // clearing afterwards would erase it.
    p.ready = nullptr;
    p.wakeTime = p.wakeRealtime = -1;
    h.resume();
    return h.done();
}
}  // namespace

double Routine::SecondsToWake() const {
    if (done()) return std::numeric_limits<double>::infinity();
    Handle h = h_;
    while (h.promise().child) h = h.promise().child;
    const auto& p = h.promise();
    if (p.wakeRealtime >= 0) return std::max(0.0, p.wakeRealtime - Time::unscaledTimeAsDouble());
    if (p.wakeTime >= 0) {
        if (Time::timeScale() <= 0) return std::numeric_limits<double>::infinity();
        // Scaled time becomes real time: 0.25 s left at scale 0.5 gives 0.5.
        return std::max(0.0, (p.wakeTime - Time::timeAsDouble()) / Time::timeScale());
    }
    return 0;
}

bool Routine::Tick() {
    if (done()) return true;
    return TickHandle(h_);
}

bool Routine::Begin() {
    if (done()) return true;
    // No wait is checked here, so calling this on a parked routine would cut its wait short.
    h_.resume();
    return h_.done();
}

detail::WaitAwaiter WaitForSeconds(float seconds) {
    double until = Time::timeAsDouble() + seconds;
    return {[until] { return Time::timeAsDouble() >= until - 1e-5; }, until, -1};
}

detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    double until = Time::unscaledTimeAsDouble() + seconds;
    return {[until] { return Time::unscaledTimeAsDouble() >= until - 1e-5; }, -1, until};
}

detail::WaitAwaiter NextFrame() {
    long frame = Time::frameCount();
    return {[frame] { return Time::frameCount() > frame; }};
}

detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
    return {[p = std::move(predicate)] { return !p(); }};
}

}  // namespace engine
