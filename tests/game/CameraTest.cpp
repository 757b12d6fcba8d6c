// The play camera: pinch, wheel and pan with their bounds, the lock while aiming or shooting,
// the framing of the level's camera size, the shake and the follow.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/InstallUI.h"
#include "game/CameraFollow.h"
#include "game/CameraShake.h"
#include "game/DragFromAnywhere.h"
#include "game/Zoom_Pan.h"
#include "support/LogCapture.h"
#include "tests/game/PlayFixture.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// A camera rig like the play scene's, with input and nothing else.
class CameraRig : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::InstallInputAndUI(engine);
        input = engine.GetSystem<engine::InputSystem>();
        engine.RegisterScene("Rig", [](engine::Scene&) {});
        engine.LoadSceneNow("Rig");
        rig = GameObject::Create("CameraRig");
        shake = rig->AddComponent<CameraShake>();
        GameObject* cameraObject = engine.activeScene()->CreateGameObject("Main Camera", rig->transform());
        cameraObject->tag = "MainCamera";
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->orthographicSize = 10;
        zoom = cameraObject->AddComponent<Zoom_Pan>();
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60.f);
    }
    engine::Transform* cam() const { return camera->transform(); }

    engine::Engine engine;
    engine::InputSystem* input = nullptr;
    GameObject* rig = nullptr;
    CameraShake* shake = nullptr;
    engine::Camera* camera = nullptr;
    Zoom_Pan* zoom = nullptr;
};

TEST_F(CameraRig, TheLevelsCameraSizeIsFramedByAPerspectiveCamera) {
    for (float size : {10.f, 11.75f, 4.f}) {
        camera->orthographicSize = size;
        Frames(1);  // the size is taken up whenever it changes
        EXPECT_FALSE(camera->orthographic);
        EXPECT_FLOAT_EQ(camera->fieldOfView, Zoom_Pan::kFramingFieldOfView);
        // Half the visible height on the board plane is the camera size.
        Vec3 top = camera->ViewportToWorldPoint({0.5f, 1, 0});
        Vec3 bottom = camera->ViewportToWorldPoint({0.5f, 0, 0});
        EXPECT_NEAR((top.y - bottom.y) / 2, size, 1e-3) << size;
    }
    camera->orthographicSize = 0;  // a level record of zeros
    Frames(1);
    EXPECT_FLOAT_EQ(cam()->localPosition().z, -Zoom_Pan::kMinDistance);
}

TEST_F(CameraRig, APinchChangesTheFieldOfViewWithinItsBounds) {
    input->SetTouchSupported(true);
    struct Case {
        float fov, from, to, expected;
    } cases[] = {
        {60, 300, 400, 50},  // spreading 100 pixels narrows the view by 10 degrees
        {12, 300, 350, 10},  // 12 - 5 = 7, kept at 10
        {80, 400, 300, 85},  // pinching in widens it, up to 85
        {40, 300, 300, 40},  // fingers down but not moving: no change
    };
    for (const auto& c : cases) {
        camera->fieldOfView = c.fov;
        input->InjectPress({270, 480 - c.from / 2}, 0);
        input->InjectPress({270, 480 + c.from / 2}, 1);
        Frames(1);
        input->InjectMove({270, 480 + c.to - c.from / 2}, 1);
        Frames(1);
        EXPECT_FLOAT_EQ(camera->fieldOfView, c.expected) << c.fov << " " << c.from << "->" << c.to;
        input->InjectRelease({270, 100}, 0);
        input->InjectRelease({270, 100}, 1);
        Frames(2);
    }
}

TEST_F(CameraRig, TheWheelZoomsFourDegreesANotchWithinItsBounds) {
    input->SetTouchSupported(false);
    input->InjectWheel(1);  // the axis reads 0.1 a notch
    Frames(1);
    EXPECT_NEAR(camera->fieldOfView, 56.f, 1e-4);
    input->InjectWheel(-3);
    Frames(1);
    EXPECT_NEAR(camera->fieldOfView, 68.f, 1e-4);
    input->InjectWheel(20);
    Frames(1);
    EXPECT_NEAR(camera->fieldOfView, 10.f, 1e-4);
}

TEST_F(CameraRig, APanFollowsTheFingerAndKeepsTheCameraWithinItsXBounds) {
    struct Case {
        bool touch;
        float startX;
        Vec2 fingerMove;  // pixels on the 540 x 960 screen
        Vec2 expected;    // camera world x, y afterwards
    } cases[] = {
        {true, 4.9f, {-27, -48}, {5, 1}},    // +1 in x stops at 5; y moves freely
        {true, 0, {54, 0}, {-2, 0}},         // the content follows the finger: camera goes left
        {false, -4.5f, {27, 96}, {-5, -2}},  // the mouse pans the same way
    };
    for (const auto& c : cases) {
        cam()->SetPosition({c.startX, 0, cam()->position().z});
        input->SetTouchSupported(c.touch);
        int pointer = c.touch ? 0 : engine::kMouseLeftPointer;
        Vec2 from{300, 500};
        input->InjectPress(from, pointer);
        Frames(1);
        input->InjectMove(from + c.fingerMove, pointer);
        Frames(1);
        EXPECT_NEAR(cam()->position().x, c.expected.x, 1e-3) << c.startX;
        EXPECT_NEAR(cam()->position().y, c.expected.y, 1e-3) << c.startX;
        input->InjectRelease(from + c.fingerMove, pointer);
        Frames(2);
    }
}

TEST_F(CameraRig, NothingMovesWhileAPressIsArmedOrAShotRuns) {
    DragFromAnywhere::StrikerInMovement = true;
    const Vec3 before = cam()->position();
    input->SetTouchSupported(true);
    input->InjectPress({200, 300}, 0);
    input->InjectPress({200, 700}, 1);
    Frames(1);
    input->InjectMove({200, 800}, 1);
    input->InjectMove({150, 250}, 0);
    Frames(1);
    input->SetTouchSupported(false);
    input->InjectWheel(20);
    Frames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_EQ(cam()->position(), before);

    // The finger that went down while locked does not pan once the lock is gone.
    input->SetTouchSupported(true);
    input->InjectRelease({200, 800}, 1);
    Frames(1);
    DragFromAnywhere::StrikerInMovement = false;
    input->InjectMove({100, 200}, 0);
    Frames(1);
    EXPECT_EQ(cam()->position(), before);
}

TEST_F(CameraRig, AShakeJittersAroundZeroThenRestoresTheLocalPosition) {
    struct Case {
        Vec3 local;
        bool runnerDies;
    } cases[] = {{{0, 0, 0}, false}, {{0.3f, -0.2f, 1}, false}, {{0, 0, 0}, true}};
    for (const auto& c : cases) {
        rig->transform()->SetLocalPosition(c.local);
        // The shake runs on another component, as the striker's contact handler runs it.
        GameObject* runner = GameObject::Create("Runner");
        auto* host = runner->AddComponent<CameraFollow>();
        testsupport::LogCapture log;
        host->StartRoutine(shake->Shake(0.25f, 0.1f));
        EXPECT_EQ(log.Count("Camera shake....!!"), 1);
        bool moved = false;
        for (int frame = 0; frame < 14; ++frame) {
            Vec3 p = rig->transform()->localPosition();
            EXPECT_LE(std::fabs(p.x), 0.1f);
            EXPECT_LE(std::fabs(p.y), 0.1f);
            EXPECT_EQ(p.z, c.local.z);
            moved = moved || p.x != 0 || p.y != 0;
            if (c.runnerDies && frame == 5) engine::Object::Destroy(runner);
            Frames(1);
        }
        EXPECT_TRUE(moved);
        Frames(10);
        if (c.runnerDies) {
            EXPECT_NE(rig->transform()->localPosition(), c.local);  // stopped where it was
        } else {
            EXPECT_EQ(rig->transform()->localPosition(), c.local);
            engine::Object::Destroy(runner);
        }
        Frames(1);
    }
}

TEST_F(CameraRig, FollowKeepsTheOffsetItFoundAtStart) {
    GameObject* player = GameObject::Create("Ball");
    player->transform()->SetPosition({1, 2, 0});
    GameObject* follower = GameObject::Create("Follower");
    follower->transform()->SetPosition({1, 0, -10});
    follower->AddComponent<CameraFollow>()->player = player;
    Frames(1);
    player->transform()->SetPosition({-3, 5, 0});
    Frames(1);
    EXPECT_EQ(follower->transform()->position(), Vec3(-3, 3, -10));
}

// In the play scene, a press on the input area arms the shot and so locks the camera.
TEST(CameraInPlay, ThePressThatArmsAShotLocksTheWheelUntilTheShotEnds) {
    playtest::PlayRun run(3);
    engine::Camera* camera = run.Camera();
    run.input().InjectPress({270, 400});
    run.Frames(1);
    run.input().InjectWheel(10);
    run.Frames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    run.input().InjectMove({270, 300});
    run.Frames(1);
    run.input().InjectRelease({270, 300});
    run.Frames(1);
    run.Seconds(3.1f);
    run.input().InjectWheel(1);
    run.Frames(1);
    EXPECT_NEAR(camera->fieldOfView, 56.f, 1e-4);
}

// Looking around the board in the play scene itself, where a plain press is a shot's.
class CameraInPlayTest : public ::testing::Test {
  protected:
    playtest::PlayRun run{3};
    engine::Transform* cam() { return run.Camera()->transform(); }
    void ExpectNoShot() {
        EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
        EXPECT_FALSE(DragFromAnywhere::StrikerInMovement);
        EXPECT_EQ(run.Body()->velocity(), Vec2(0, 0));
    }
};

TEST_F(CameraInPlayTest, TwoFingersPanAndPinch) {
    engine::InputSystem& in = run.input();
    in.SetTouchSupported(true);
    const Vec3 before = cam()->position();
    in.InjectPress({220, 480}, 0);
    run.Frames(1);
    in.InjectPress({320, 480}, 1);
    run.Frames(1);
    // Spread by 100 pixels and move both 54 pixels right, over a few frames.
    for (int step = 1; step <= 5; ++step) {
        const float t = step / 5.f;
        in.InjectMove({220 - 50 * t + 54 * t, 480}, 0);
        in.InjectMove({320 + 50 * t + 54 * t, 480}, 1);
        run.Frames(1);
    }
    EXPECT_LT(run.Camera()->fieldOfView, 55);         // zoomed in
    EXPECT_LT(cam()->position().x, before.x - 0.5f);  // the board followed the fingers right
    in.InjectRelease({224, 480}, 0);
    in.InjectRelease({424, 480}, 1);
    run.Frames(2);
    ExpectNoShot();
}

TEST_F(CameraInPlayTest, TheRightOrMiddleButtonDragsTheView) {
    run.input().SetTouchSupported(false);
    for (int pointer : {engine::kMouseRightPointer, engine::kMouseMiddlePointer}) {
        SCOPED_TRACE(pointer);
        cam()->SetPosition({0, 0, cam()->position().z});
        Vec2 from{270, 480};
        run.input().InjectPress(from, pointer);
        run.Frames(1);
        for (int step = 1; step <= 4; ++step) {
            run.input().InjectMove(from + Vec2{-13.5f * step, 0}, pointer);
            run.Frames(1);
        }
        run.input().InjectRelease(from + Vec2{-54, 0}, pointer);
        run.Frames(2);
        EXPECT_NEAR(cam()->position().x, 2, 1e-3);  // a tenth of the screen is two units
        ExpectNoShot();
    }
}

TEST_F(CameraInPlayTest, ATapDisarmsSoTheWheelZoomsAfterIt) {
    run.input().SetTouchSupported(false);
    run.input().InjectPress({270, 400});
    run.Frames(1);
    run.input().InjectRelease({270, 400});
    run.Frames(1);
    ExpectNoShot();
    run.input().InjectWheel(1);
    run.Frames(1);
    EXPECT_NEAR(run.Camera()->fieldOfView, 56.f, 1e-4);
}

}  // namespace
