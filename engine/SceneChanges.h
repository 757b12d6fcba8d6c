#pragma once
// A counter of the changes that can alter the user interface's layout or drawing order: objects
// activated or deactivated, re-parented or re-ordered, components added, enabled, disabled or
// destroyed, UI elements moved or resized. Passes that would otherwise redo their work every frame
// (the UI layout, the list of graphics to draw and hit) remember the count they saw and skip the
// work while it has not moved. Main thread only.

namespace engine {

class SceneChanges {
  public:
    static unsigned long count() { return count_; }
    static void Mark() { ++count_; }

  private:
    static inline unsigned long count_ = 1;
};

}  // namespace engine
