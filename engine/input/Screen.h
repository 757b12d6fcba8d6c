#pragma once
// The size of the screen that pointer positions and the UI refer to, in pixels.
//
// With an open Display this is its drawable size (it follows window resizes); without one
// (headless runs, tests) it is the size set here, 540 x 960 by default, which the app sets from
// --size. Every Engine start goes back to the default.

namespace engine {

class Screen {
  public:
    static int width();
    static int height();
    /// The size used while no Display is open.
    static void SetSize(int width, int height);
};

}  // namespace engine
