/*
 * Reads the world position of viewport point (1, 1) and doubles one coordinate of it: a corner at
 * (5, 9) gives width 10 and height 18.
 */
#include "game/ScreenSize.h"

#include "engine/Debug.h"
#include "engine/Math.h"
#include "engine/render/Camera.h"

namespace {
engine::Vec3 TopRight() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Debug::LogWarning("ScreenSize: no main camera; the view size reads 0");
        return {};
    }
    return camera->ViewportToWorldPoint({1, 1, 0});
}
}  // namespace

float ScreenSize::GetScreenToWorldWidth() {
    return TopRight().x * 2;
}

float ScreenSize::GetScreenToWorldHeight() {
    return TopRight().y * 2;
}
