#pragma once
// Timed routines: C++20 coroutines driven by the frame loop.
//
//   Routine Blink() { while (true) { co_await WaitForSeconds(0.5f); Toggle(); } }
//   StartRoutine(Blink());
//
// A routine runs synchronously inside StartRoutine up to its first co_await, then resumes on a
// later frame when its wait is over (after Update, before LateUpdate). It belongs to the
// component that started it and is stopped when that component is destroyed, when its object
// is deactivated, or by StopRoutine / StopAllRoutines. Awaiting another Routine runs it as a
// child: the parent resumes when the child has finished. An exception escaping a routine is
// logged as an error and ends that routine only.
#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

class Routine {
  public:
    struct promise_type {
        std::function<bool()> ready;  // empty: resume at the next tick
        // Deadline of a timed wait (scaled or real seconds on the engine clock); -1 for waits
        // that poll their predicate every frame.
        double wakeTime = -1, wakeRealtime = -1;
        std::coroutine_handle<promise_type> child;
        bool failed = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type() {
            if (child) child.destroy();
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }

    /// Real seconds until the routine's wait can end on its own: 0 for a wait that polls every
    /// frame (a predicate, the next frame), the time left for a timed wait (infinity while time
    /// stands still), infinity when finished.
    double SecondsToWake() const;
    /// Resumes the routine once if its wait is over (children first). Returns true when finished.
    bool Tick();
    /// First resume, as StartRoutine does it. Returns true when it finished at once.
    bool Begin();

    /// Awaiting a routine runs it as a child of the awaiting one.
    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle child;
            bool await_ready() {
                child.resume();
                if (child.done()) {
                    child.destroy();
                    child = {};
                    return true;
                }
                return false;
            }
            void await_suspend(Handle parent) {
                parent.promise().child = child;
                child = {};
            }
            void await_resume() {}
        };
        return Awaiter{std::exchange(h_, {})};
    }

  private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
/// Awaiter that parks a routine until its predicate holds.
struct WaitAwaiter {
    std::function<bool()> ready;
    double wakeTime = -1, wakeRealtime = -1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().ready = std::move(ready);
        h.promise().wakeTime = wakeTime;
        h.promise().wakeRealtime = wakeRealtime;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits the given number of seconds of scaled game time.
detail::WaitAwaiter WaitForSeconds(float seconds);
/// Waits the given number of seconds of real time (ignores the time scale).
detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
/// Resumes on the next frame.
detail::WaitAwaiter NextFrame();
/// Resumes on the first frame (checked once per frame) on which the predicate holds.
/// With GCC 12, `co_await WaitUntil([owned]{...})` with a capturing lambda written as a temporary
/// frees the captures twice after the routine resumes; name the awaiter first:
/// `auto wait = WaitUntil([owned] {...}); co_await wait;`.
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate);
detail::WaitAwaiter WaitWhile(std::function<bool()> predicate);

/// Identifies a started routine for StopRoutine.
struct RoutineHandle {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
