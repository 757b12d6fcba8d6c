#pragma once
// The play scene as a player's run has it, headless: physics, silent audio, tweens, input and
// UI, the game's scenes, a fresh data folder. Tests drive it through the pointer handlers, the
// injected input or an input script, and step frames of 1/60 s.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/script/ScriptPlayer.h"
#include "engine/ui/PointerEventData.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/GameStart.h"
#include "game/scenes/GameScenes.h"
#include "support/TempDir.h"

namespace playtest {

/// One app start in the play scene.
class PlayRun {
  public:
    /// level: the level to open; withHub: build the first scene too (service hub and sound).
    explicit PlayRun(int level, bool withHub = false, const std::string& dataDir = "") {
        data_ = dataDir.empty() ? temp_.str() : dataDir;
        kestrun::StartOptions start;
        start.dataDir = data_;
        start.seed = 1234;  // bursts and shakes draw from it
        std::string error;
        engine_ = kestrun::StartGame(start, &error);
        if (!error.empty()) ADD_FAILURE() << error;
        game::ApplyStartOptions(level);
        if (withHub) engine_->LoadSceneNow("HomeScene");
        engine_->LoadSceneNow("PlayScene");
        Frames(1);
    }
    ~PlayRun() {
        engine_->Shutdown();
        engine_.reset();
        engine::PlayerPrefs::Close();
    }
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::InputSystem& input() { return *engine_->GetSystem<engine::InputSystem>(); }
    const std::string& dataDir() const { return data_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(1.f / 60.f);
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }

    void PlayScript(engine::InputScript script) {
        engine_->AddSystem(std::make_unique<engine::ScriptPlayer>(input(), std::move(script)));
    }

    engine::GameObject* Striker() const { return engine::GameObject::FindWithTag("Striker"); }
    engine::Rigidbody2D* Body() const { return Striker()->GetComponent<engine::Rigidbody2D>(); }
    engine::Vec2 StrikerPosition() const { return Striker()->transform()->position().xy(); }
    DragFromAnywhere* Drag() const {
        return engine::GameObject::Find("InputArea")->GetComponent<DragFromAnywhere>();
    }
    CheckCollision* Goal() const { return CheckCollision::Instance.Get(); }
    engine::Camera* Camera() const { return engine::Camera::main(); }

    /// The screen point of a world point on the board plane.
    engine::Vec2 ScreenOf(engine::Vec2 world) const {
        return Camera()->WorldToScreenPoint({world.x, world.y, 0}).xy();
    }

    // The pointer handlers, called as the event system would, at world points.
    void Press() {
        engine::PointerEventData e;
        Drag()->OnPointerDown(e);
    }
    void BeginDragAt(engine::Vec2 world) {
        engine::PointerEventData e;
        e.position = ScreenOf(world);
        Drag()->OnBeginDrag(e);
    }
    void DragTo(engine::Vec2 world) {
        engine::PointerEventData e;
        e.position = ScreenOf(world);
        Drag()->OnDrag(e);
    }
    void Release() {
        engine::PointerEventData e;
        Drag()->OnPointerUp(e);
    }
    /// Press, drag by `drag` world units from the board centre, release.
    void Shoot(engine::Vec2 drag) {
        Press();
        BeginDragAt({0, 0});
        DragTo(drag);
        Release();
    }

  private:
    testsupport::TempDir temp_;
    std::string data_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace playtest
