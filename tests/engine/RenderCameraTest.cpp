// Camera conversions between screen, viewport and world, orthographic and perspective.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"

using namespace engine;
using rendertest::RenderScene;

namespace {

// Works axis by axis, so a failure names the one that is off. It reports the line in this helper,
// not the caller's.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct ConversionCase {
    const char* name;
    int width, height;
    bool orthographic;
    // Half the visible height in world units when orthographic, else the full vertical field of
    // view in degrees.
    float sizeOrFov;
    // z must be negative: its negation serves as the distance to the board at z = 0.
    Vec3 cameraPosition;
    float cameraTurnZ;  // degrees
};

class CameraConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(CameraConversionTest, RoundTripsAndKnownPoints) {
    const ConversionCase& c = GetParam();
    RenderScene scene(c.width, c.height);
    Camera* cam = scene.camera;
    cam->orthographic = c.orthographic;
    cam->orthographicSize = c.sizeOrFov;
    cam->fieldOfView = c.sizeOrFov;
    cam->transform()->SetPosition(c.cameraPosition);
    cam->transform()->SetEulerAngles({0, 0, c.cameraTurnZ});
    ASSERT_FLOAT_EQ(cam->pixelWidth(), static_cast<float>(c.width));
    ASSERT_FLOAT_EQ(cam->pixelHeight(), static_cast<float>(c.height));

    // Half the visible height at the board (z = 0), in world units.
    float depth = -c.cameraPosition.z;
    // Worked out independently of the camera. OrthoPortrait gives 5 and a half width of 5 * 540 /
    // 960 = 2.8125; PerspectivePortrait gives 10 * tan(30°), about 5.77.
    float halfH = c.orthographic ? c.sizeOrFov : depth * std::tan(c.sizeOrFov * 0.5f * kDeg2Rad);
    float halfW = halfH * c.width / c.height;

    // The view centre is the camera's point of the board; the top edge is halfH above it.
    Vec3 centre{c.cameraPosition.x, c.cameraPosition.y, 0};
    // Holds for turned cameras too, since a turn about z leaves the view axis in place. The z of a
    // screen point is its distance from the camera.
    ExpectNear(cam->WorldToScreenPoint(centre), {c.width / 2.f, c.height / 2.f, depth});
    // Under a turned camera these corners no longer fall on the screen's corners, so only upright
    // cases check them.
    if (c.cameraTurnZ == 0) {
        ExpectNear(cam->WorldToScreenPoint(centre + Vec3{halfW, halfH, 0}),
                   {float(c.width), float(c.height), depth});
        ExpectNear(cam->WorldToViewportPoint(centre + Vec3{-halfW, -halfH, 0}), {0, 0, depth});
    }
    EXPECT_NEAR(cam->WorldUnitsPerPixel(), 2 * halfH / c.height, 1e-5f);

    // Points may lie outside the view: in OrthoPortrait, at 96 pixels per unit, x = -3 lands at
    // 270 - 288 = -18. The last point is off the board, so its depth must survive the trip.
    for (Vec3 world : {Vec3{0, 0, 0}, Vec3{1.5f, -2.25f, 0}, Vec3{-3, 4, 0}, Vec3{2, 1, 3}}) {
        SCOPED_TRACE(testing::Message() << "world " << world.x << "," << world.y << "," << world.z);
        Vec3 screen = cam->WorldToScreenPoint(world);
        ExpectNear(cam->ScreenToWorldPoint(screen), world);
        Vec3 viewport = cam->WorldToViewportPoint(world);
        ExpectNear(cam->ViewportToWorldPoint(viewport), world);
        ExpectNear(cam->ScreenToViewportPoint(screen), viewport);
        // An error in a viewport fraction is multiplied by the pixel size here, hence the wider
        // tolerance.
        ExpectNear(cam->ViewportToScreenPoint(viewport), screen, 1e-2f);
        // Pointer input has no depth: the point lands on the board plane under the pointer.
        Vec3 onBoard = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
        EXPECT_NEAR(onBoard.z, 0, 1e-4f);
        // For the point at z = 3 the board point differs under perspective: in
        // PerspectivePortrait, x = 2 at depth 13 meets the board near 2 * 10 / 13 = 1.54.
        if (world.z == 0) ExpectNear(onBoard, world);
    }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Projections, CameraConversionTest,
    ::testing::Values(ConversionCase{"OrthoPortrait", 540, 960, true, 5, {0, 0, -10}, 0},
                      ConversionCase{"OrthoLandscapeMoved", 800, 450, true, 7.5f, {2, -1, -10}, 0},
                      ConversionCase{"OrthoTurned", 300, 500, true, 6, {1, 1, -10}, 30},
                      ConversionCase{"PerspectivePortrait", 540, 960, false, 60, {0, 0, -10}, 0},
                      ConversionCase{"PerspectiveWideMoved", 640, 360, false, 35, {-2, 3, -14}, 0},
                      ConversionCase{"PerspectiveTurned", 400, 400, false, 80, {0, 0, -6}, -45}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraTest, WithoutDisplayUsesTheDesignSize) {
    Engine engine;
    GameObject* go = GameObject::Create("Cam");
    go->transform()->SetPosition({0, 0, -10});
    Camera* cam = go->AddComponent<Camera>();
    EXPECT_EQ(cam->pixelWidth(), 540);
    EXPECT_EQ(cam->pixelHeight(), 960);
    // The untouched default view reaches 5 units above its centre: 480 + 5 * 96 = 960.
    ExpectNear(cam->WorldToScreenPoint({0, 5, 0}), {270, 960, 10});
}

// A view of zero height would turn a plain division into infinity or NaN. The point is off centre
// in x and y, and the results need only be finite, not a particular value.
TEST(CameraTest, ZeroSizeOrFieldOfViewGivesFiniteValues) {
    Engine engine;
    GameObject* go = GameObject::Create("Cam");
    go->transform()->SetPosition({0, 0, -10});
    Camera* cam = go->AddComponent<Camera>();
    for (bool ortho : {true, false}) {
        cam->orthographic = ortho;
        cam->orthographicSize = 0;
        cam->fieldOfView = 0;
        Vec3 s = cam->WorldToScreenPoint({1, 1, 0});
        Vec3 w = cam->ScreenToWorldPoint({10, 10, 0});
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << ortho;
        EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y)) << ortho;
        EXPECT_TRUE(std::isfinite(cam->WorldUnitsPerPixel()));
    }
}

// The untagged camera is created first and stays enabled throughout, so it would be found if the
// tag were ignored.
TEST(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    Engine engine;
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<Camera>();
    GameObject* first = GameObject::Create("Main A");
    first->tag = "MainCamera";
    Camera* a = first->AddComponent<Camera>();
    GameObject* second = GameObject::Create("Main B");
    second->tag = "MainCamera";
    Camera* b = second->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    // Here b itself stays enabled; its inactive object is enough to rule it out.
    second->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
