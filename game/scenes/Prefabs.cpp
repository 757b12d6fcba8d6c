#include "game/scenes/Prefabs.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {

// Draws the particle systems of its object and children in the UI pass, where its canvas puts
// it, through a disabled camera that maps world units to screen pixels (UI objects sit at their
// screen pixels). Particle sizes and speeds are given in canvas units and scaled to pixels once
// the object is in its canvas.
class UiParticles : public engine::Graphic {
  public:
    void Awake() override {
        Graphic::Awake();
        raycastTarget = false;
        color = engine::Color::clear();
    }
    void Start() override {
        float s = rectTransform()->canvasScale();
        for (auto* ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>()) {
            ps->speed = ps->speed * s;
            ps->startSize *= s;
            ps->endSize *= s;
            ps->shapeRadius *= s;
            ps->gravity = ps->gravity * s;
        }
        PixelCamera();  // made here, not while the frame is being drawn
    }
    void Draw(engine::UIDrawContext& ctx) override {
        engine::Camera* cam = PixelCamera();
        const float w = static_cast<float>(engine::Screen::width()),
                    h = static_cast<float>(engine::Screen::height());
        cam->orthographicSize = h / 2;
        cam->transform()->SetPosition({w / 2, h / 2, -10});
        for (auto* ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>())
            ps->Draw(ctx.graphics, *cam);
    }

  private:
    engine::Camera* PixelCamera() {
        if (engine::Camera* cam = camera_.Get()) return cam;
        auto* go = gameObject()->scene()->CreateGameObject("PixelCamera", transform());
        auto* cam = go->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->clearFlags = engine::CameraClearFlags::Nothing;
        cam->cullingMask = 1u << Prefabs::kUiEffectLayer;
        cam->SetEnabled(false);  // the render system skips it; only this graphic draws with it
        camera_ = cam;
        return cam;
    }
    engine::WeakRef<engine::Camera> camera_;
};

engine::ParticleSystem* Burst(engine::GameObject* go, const char* sprite) {
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->sprite = engine::SpriteLibrary::Get(sprite);
    ps->destroyWhenFinished = true;
    return ps;
}

}  // namespace

engine::Prefab Prefabs::ShockWave() {
    return {kShockWave, [] {
                // The ring outlives the sparks: the root removes the whole effect when it ends.
                auto* root = engine::GameObject::Create("ShockWave");
                auto* ring = Burst(root, "Ring");
                ring->burstCount = 1;
                ring->speed = {0, 0};
                ring->lifetime = {0.45f, 0.45f};
                ring->startSize = 0.4f;
                ring->endSize = 2.6f;
                ring->startColor = {0.75f, 1.f, 1.f, 1.f};
                ring->endColor = {0.25f, 0.55f, 1.f, 0.f};
                ring->sortingOrder = 25;

                auto* sparksObject = root->scene()->CreateGameObject("Sparks", root->transform());
                auto* sparks = Burst(sparksObject, "Spark");
                sparks->destroyWhenFinished = false;
                sparks->burstCount = 14;
                sparks->speed = {3.f, 7.f};
                sparks->lifetime = {0.15f, 0.4f};
                sparks->drag = 4;
                sparks->startSize = 0.32f;
                sparks->endSize = 0.02f;
                sparks->velocityStretch = 0.06f;
                sparks->startColor = {1.f, 1.f, 1.f, 1.f};
                sparks->endColor = {0.3f, 0.8f, 1.f, 0.f};
                sparks->sortingOrder = 26;
                return root;
            }};
}

engine::Prefab Prefabs::PickupStar() {
    return {kPickupStar, [] {
                auto* rt = engine::RectTransform::Create("CFX2_PickupStar");
                rt->SetSizeDelta({10, 10});
                auto* go = rt->gameObject();
                go->AddComponent<UiParticles>();

                // Values in canvas units; UiParticles scales them to pixels.
                auto* sparkles = Burst(go, "Spark");
                sparkles->layer = kUiEffectLayer;
                sparkles->burstCount = 18;
                sparkles->speed = {250, 700};
                sparkles->lifetime = {0.35f, 0.8f};
                sparkles->drag = 3;
                sparkles->startSize = 70;
                sparkles->endSize = 6;
                sparkles->rotationSpeed = {-360, 360};
                sparkles->startColor = {1.f, 0.92f, 0.55f, 1.f};
                sparkles->endColor = {1.f, 0.55f, 0.1f, 0.f};

                auto* flashObject = go->scene()->CreateGameObject("Flash", go->transform());
                auto* flash = Burst(flashObject, "Glow");
                flash->destroyWhenFinished = false;
                flash->layer = kUiEffectLayer;
                flash->burstCount = 1;
                flash->speed = {0, 0};
                flash->lifetime = {0.3f, 0.3f};
                flash->startSize = 160;
                flash->endSize = 420;
                flash->startColor = {1.f, 0.9f, 0.5f, 0.9f};
                flash->endColor = {1.f, 0.7f, 0.2f, 0.f};
                return go;
            }};
}

void Prefabs::Register() {
    engine::Resources::RegisterPrefab(kShockWave, ShockWave());
    engine::Resources::RegisterPrefab(kPickupStar, PickupStar());
}

}  // namespace game
