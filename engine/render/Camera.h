#pragma once
// A world camera. Orthographic: orthographicSize is half the visible height in world units.
// Perspective: fieldOfView (vertical, degrees) for an unrotated camera at z < 0 (the game's
// cameras sit at z = -10) that looks along +z at the z = 0 plane.
//
// Coordinates: screen = pixels with (0,0) at the bottom left of the window (y up), as pointer
// input reports them; viewport = 0..1 over the camera's rect; world = scene units.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;
    float fieldOfView = 60;
    Color backgroundColor{0.02f, 0.02f, 0.06f, 1};
    int depth = 0;  // cameras draw in increasing depth

    /// The enabled camera tagged "MainCamera", or nullptr.
    static Camera* main();

    /// Size of the area the camera draws into, in pixels (the whole window).
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const { return pixelHeight() > 0 ? pixelWidth() / pixelHeight() : 1; }

    /// Screen point (z = distance from the camera for perspective; ignored for orthographic)
    /// to the world. For perspective cameras with z = 0 the point lands on the z = 0 plane.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    /// World units per screen pixel at the z = 0 plane.
    float WorldUnitsPerPixel() const;
};

}  // namespace engine
