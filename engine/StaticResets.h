#pragma once
// Per-run statics. Classes that keep state in statics (selected level, counters, instances)
// register a reset here; every app start (and every Engine) runs them all, so one process can
// host several app starts, as the tests do.
#include <functional>

namespace engine {

class StaticResets {
  public:
    static void Register(std::function<void()> reset);
    static void RunAll();
};

}  // namespace engine

/// Registers a reset function at static initialisation, e.g.
///   KESTRUN_STATIC_RESET(LevelSelector, [] { LevelSelector::SELECTED_LEVEL = 1; });
#define KESTRUN_STATIC_RESET(tag, fn) \
    static const bool static_reset_##tag = (::engine::StaticResets::Register(fn), true)
