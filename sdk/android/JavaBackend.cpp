#include "sdk/android/JavaBackend.h"

#include <mutex>

#include "engine/StaticResets.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/JavaException.h"

namespace sdk::android {

namespace {
struct Slot {
    std::mutex mutex;
    std::shared_ptr<JavaBackend> backend;
};
// Made on first use, so it is destroyed before the engine's log and hand-over queue at exit: a
// backend's threads may still log while they are joined.
Slot& TheSlot() {
    static Slot slot;
    return slot;
}
}  // namespace

KESTRUN_STATIC_RESET(JavaBackend, [] { JavaBackend::Reset(); });

std::shared_ptr<JavaBackend> JavaBackend::Current() {
    Slot& s = TheSlot();
    std::lock_guard lock(s.mutex);
    if (!s.backend) {
#if defined(__ANDROID__)
        throw JavaException("java.lang.UnsatisfiedLinkError", "no Java bridge installed");
#else
        s.backend = DesktopJavaRuntime::CreateDefault();
#endif
    }
    return s.backend;
}

void JavaBackend::Install(std::shared_ptr<JavaBackend> backend) {
    std::shared_ptr<JavaBackend> old;
    {
        Slot& s = TheSlot();
        std::lock_guard lock(s.mutex);
        old = std::move(s.backend);
        s.backend = std::move(backend);
    }
    // The old backend may join threads while it goes: not under the lock.
    old.reset();
}

void JavaBackend::Reset() {
    Install(nullptr);
}

}  // namespace sdk::android
