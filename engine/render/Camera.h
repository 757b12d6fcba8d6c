#pragma once
// A world camera. Orthographic: orthographicSize is half the visible height in world units.
// Perspective: fieldOfView (vertical, degrees); the usual camera is unrotated, sits at z < 0
// (z = -10) and looks along +z at the z = 0 plane. Position and rotation come from the object's
// transform (its scale is ignored); the camera looks along its local +z with local +y up.
//
// Coordinates: screen = pixels with (0,0) at the bottom left of the window (y up), as pointer
// input reports them; viewport = 0..1 over the camera's rect (the whole window); world = scene
// units. The z of a screen or viewport point is the distance in front of the camera along its
// view axis. The pixel size is the Screen's: the Display's when one is open, else the size set
// for runs without one (540 x 960 by default), so headless logic converts the same way on every
// machine and the world agrees with the UI at every window size.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class CameraClearFlags {
    SolidColor,  // fill the camera's rect with backgroundColor before drawing
    Nothing,     // draw over what earlier cameras left
};

class Camera : public Component {
  public:
    bool orthographic = true;
    float orthographicSize = 5;
    float fieldOfView = 60;
    Color backgroundColor{0.02f, 0.02f, 0.06f, 1};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    int depth = 0;  // cameras draw in increasing depth
    /// Renderers whose layer bit is set here are drawn by this camera (all by default).
    unsigned cullingMask = ~0u;

    /// Pixel size used when no display is open.
    static constexpr int kDesignWidth = 540;
    static constexpr int kDesignHeight = 960;

    /// A snapshot of the camera's mapping from the world to SDL pixels, for renderers that
    /// convert many points per frame.
    struct Projection {
        Quat inverseRotation;
        Vec3 position;
        bool orthographic = true;
        float halfHeight = 5;       // orthographic: half the visible height
        float tanHalfFov = 0.577f;  // perspective: tan(fieldOfView / 2)
        float aspect = 1;
        float width = 0, height = 0;  // pixels

        /// World point to the camera's axes (x right, y up, z = depth in front).
        Vec3 ToCamera(Vec3 world) const { return inverseRotation * (world - position); }
        /// World point to viewport coordinates (z = depth).
        Vec3 ToViewport(Vec3 world) const;
        /// World point to SDL pixel coordinates: x right, y DOWN from the top left (z = depth).
        Vec3 ToPixels(Vec3 world) const {
            Vec3 v = ToViewport(world);
            return {v.x * width, (1 - v.y) * height, v.z};
        }
        /// Pixels per world unit at a depth.
        float PixelsPerUnitAt(float depth) const;
    };
    Projection projection() const;

    /// The enabled camera tagged "MainCamera", or nullptr.
    static Camera* main();

    /// Size of the area the camera draws into, in pixels (the whole window).
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const { return pixelHeight() > 0 ? pixelWidth() / pixelHeight() : 1; }

    /// Screen point to the world. z > 0 is a distance in front of the camera; z = 0 (what
    /// pointer input gives) puts the point on the world's z = 0 plane, where the board lies, for
    /// both projections. (An orthographic camera's x and y do not depend on z.)
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    /// World units per screen pixel at the z = 0 plane.
    float WorldUnitsPerPixel() const;

    /// The world's z = 0 plane seen by the camera: the world rectangle that covers the view
    /// (exact for unrotated cameras; the bounding box otherwise). Renderers cull against it.
    Rect VisibleWorldRect() const;

  private:
    // Camera space: x right, y up, z forward (depth), from the transform without its scale.
    Vec3 WorldToCamera(Vec3 world) const;
    Vec3 CameraToWorld(Vec3 local) const;
    // Viewport (x, y) to camera space at the given depth.
    Vec3 ViewportToCamera(float vx, float vy, float depth) const;
    // Half the visible height at a depth (in camera units).
    float HalfHeightAt(float depth) const;
};

}  // namespace engine
