#pragma once
// The size of the main camera's view in world units, measured from the world origin: twice the
// world position of the view's top-right corner. It equals the visible size only while the camera
// looks at the origin, which the shell's cameras do.
class ScreenSize {
  public:
    /// Without a main camera: 0 (logged).
    static float GetScreenToWorldWidth();
    static float GetScreenToWorldHeight();
};
