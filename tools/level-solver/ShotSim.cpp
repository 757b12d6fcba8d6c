#include "tools/level-solver/ShotSim.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/DragFromAnywhere.h"
#include "game/JsonSet_.h"
#include "game/scenes/PlayScene.h"

namespace levelsolver {

namespace {

using game::PlayScene;

// The loader, with the board built by the light scene's builder from the parsed file instead of
// at start from the resource.
class LightLoader : public JsonSet_ {
  public:
    void Start() override {}
};

// What the aiming code does to the striker at a release, and the end of the shot 3 s later.
class SimShooter : public engine::Behaviour {
  public:
    void Fire(engine::Vec2 drag) {
        if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
        if (auto* body = GetComponent<engine::Rigidbody2D>())
            body->AddRelativeForce(
                {drag.x * DragFromAnywhere::kForcePerUnit, drag.y * DragFromAnywhere::kForcePerUnit},
                engine::ForceMode2D::Force);
        inFlight = true;
        StartRoutine(End());
    }
    bool inFlight = false;

  private:
    engine::Routine End() {
        co_await engine::WaitForSeconds(DragFromAnywhere::kShotDuration);
        if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(true);
        if (auto* body = GetComponent<engine::Rigidbody2D>()) body->SetVelocity({0, 0});
        inFlight = false;
    }
};

// The goal: only the striker reaches it; it fires once.
class SimGoal : public engine::Behaviour {
  public:
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        if (!other || reached) return;
        engine::Rigidbody2D* body = other->attachedRigidbody();
        engine::GameObject* entering = body ? body->gameObject() : other->gameObject();
        if (!entering->CompareTag("Striker")) return;
        reached = true;
        if (body) body->SetVelocity({0, 0});
        if (auto* trigger = GetComponent<engine::Collider2D>()) trigger->SetEnabled(false);
    }
    bool reached = false;
};

// Fires the shots in the frames' first phase, where the game handles a release.
class ShotClock : public engine::EngineSystem {
  public:
    struct Planned {
        long frame;
        engine::Vec2 drag;
    };
    void BeginFrame() override {
        ++frame;
        if (next < plan.size() && plan[next].frame == frame) {
            if (SimShooter* s = shooter.Get()) s->Fire(plan[next].drag);
            ++next;
        }
    }
    std::vector<Planned> plan;
    std::size_t next = 0;
    long frame = 0;
    engine::WeakRef<SimShooter> shooter;
};

engine::Prefab PlainLayer() {
    return {"TileMap", [] {
                auto* go = engine::GameObject::Create("TileMap");
                go->AddComponent<engine::Tilemap>();
                return go;
            }};
}

}  // namespace

ShotSim::ShotSim(int level, nlohmann::ordered_json root) : level_(level), root_(std::move(root)) {}

void ShotSim::Survey() {
    surveyed_ = true;
    if (obstacles_ <= 0) return;
    // No shot: the sliders alone, for longer than any shot sequence lasts.
    SimResult none = Run({}, kSurveyFrames);
    (void)none;
}

SimResult ShotSim::Play(const std::vector<SimShot>& shots) {
    if (shots.empty()) return {};
    if (obstacles_ < 0) Run({}, 1);  // learns the board's pieces
    if (!surveyed_) Survey();
    ++shotsPlayed_;
    return Run(shots, 0);
}

SimResult ShotSim::Run(const std::vector<SimShot>& shots, long surveyFrames) {
    SimResult result;

    engine::Engine engine;
    engine.AddSystem(std::make_unique<engine::Physics2D>());
    auto* clock = engine.AddSystem(std::make_unique<ShotClock>());

    engine::GameObject* striker = nullptr;
    engine::GameObject* target = nullptr;
    SimShooter* shooter = nullptr;
    SimGoal* goal = nullptr;
    if (palette_.empty()) palette_ = PlayScene::TilePalette();
    engine.RegisterScene("LightBoard", [&](engine::Scene& scene) {
        auto* cameraObject = scene.CreateGameObject("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->AddComponent<engine::Camera>();
        auto* grid = scene.CreateGameObject("Grid");
        auto* loader = grid->AddComponent<LightLoader>();
        loader->Tilemap_ = PlainLayer();
        loader->tiles__ = palette_;
        loader->rightObstacle = PlayScene::RightObstacleTemplate();
        loader->leftObstacle = PlayScene::LeftObstacleTemplate();
        striker = scene.CreateGameObject("Striker");
        striker->tag = "Striker";
        PlayScene::AddStrikerBody(striker);
        shooter = striker->AddComponent<SimShooter>();
        target = scene.CreateGameObject("Target");
        target->tag = "Player";
        PlayScene::AddGoalTrigger(target);
        goal = target->AddComponent<SimGoal>();
        loader->sceneName_ = "Level" + std::to_string(level_);
        loader->Load(root_);
    });
    engine.LoadSceneNow("LightBoard");
    clock->shooter = shooter;
    // The survey watches the sliders alone: a striker at its start could turn one back early.
    if (surveyFrames > 1) striker->SetActive(false);
    if (obstacles_ < 0) {
        obstacles_ = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("Obstacle_Left").size() +
                                      engine::GameObject::FindGameObjectsWithTag("Obstacle_Right").size());
        pads_ = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("Aimer").size());
    }
    const bool sliders = obstacles_ > 0;

    // LevelRun's frame count: one frame after the load, then per shot the wait, the press, the drag
    // begin and four frames of travel; the next shot's press follows the end of the one before.
    long release = 1;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        release += std::max(0, shots[i].wait) + 1 + kPressToRelease;
        clock->plan.push_back({release, shots[i].drag});
        if (i + 1 < shots.size()) release += kShotFrames;
    }
    const long lastRelease = release;
    const long end = surveyFrames > 0 ? surveyFrames : lastRelease + kShotFrames;
    std::vector<engine::Transform*> sliderParts;
    if (surveyFrames > 0 || sliders) {
        for (const char* tag : {"Obstacle_Left", "Obstacle_Right"})
            for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(tag))
                sliderParts.push_back(go->transform());
    }

    auto* body = striker->GetComponent<engine::Rigidbody2D>();
    const engine::Vec3 t3 = target->transform()->position();
    const engine::Vec2 goalAt{t3.x, t3.y};
    const float reach = PlayScene::kStrikerRadius + PlayScene::kTargetTriggerRadius;
    constexpr float kFrame = 1.f / 60.f;
    auto strikerAt = [&] {
        engine::Vec3 p = striker->transform()->position();
        return engine::Vec2{p.x, p.y};
    };
    for (long f = 1; f <= end; ++f) {
        engine.Frame(kFrame);
        ++framesSimulated_;
        result.frames = static_cast<int>(f);
        if (surveyFrames > 0) {
            swept_.resize(std::max(swept_.size(), sliderParts.size()));
            for (std::size_t i = 0; i < sliderParts.size(); ++i) {
                engine::Vec3 p = sliderParts[i]->position();
                Box& b = swept_[i];
                b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
                b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
            }
            continue;
        }
        engine::Vec2 at = strikerAt();
        engine::Vec2 gap = at - goalAt;
        float d = std::hypot(gap.x, gap.y);
        result.closest = std::min(result.closest, d);
        if (goal->reached) {
            result.goal = true;
            result.closest = 0;
            break;
        }
        // The force of the release acts in the next fixed step, which a frame may not have.
        if (f < lastRelease + 2 || !stopEarly_) continue;
        // The striker only slows down by itself (drag, bounces, pads): once it can reach neither
        // the target nor a place a slider passes, nothing can change the outcome.
        engine::Vec2 v = body->velocity();
        float speed = std::hypot(v.x, v.y);
        float left = shooter->inFlight ? static_cast<float>(lastRelease + 3 * 60 + 1 - f) * kFrame : 0.f;
        float travel = std::min(speed / PlayScene::kStrikerDrag, speed * std::max(0.f, left)) * 1.02f + 0.02f;
        if (d - reach <= travel) continue;
        if (sliders) {
            bool nearSlider = swept_.empty();
            for (const Box& b : swept_) nearSlider = nearSlider || b.Distance(at) <= travel + kSliderReach;
            if (nearSlider) continue;
        }
        break;
    }
    result.shots = static_cast<int>(clock->next);
    result.rest = strikerAt();
    return result;
}

}  // namespace levelsolver
