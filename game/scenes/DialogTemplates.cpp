#include "game/scenes/DialogTemplates.h"

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scenes/ShellWidgets.h"
#include "plugin/PluginResources.h"
#include "plugin/ui/parentalgate/ParentalGate.h"

namespace game {

namespace {
using W = ShellWidgets;
using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;

// A dialog's canvas: like the game's pop-ups, but shown at once and above them.
GameObject* DialogCanvas(const std::string& name, Vec2 size, const std::string& title, RectTransform** panel) {
    GameObject* canvas = W::PopUp(engine::SceneManager::GetActiveScene(), name, size, title, panel, DialogTemplates::kOrder);
    canvas->GetComponent<engine::Canvas>()->sortingLayerName = "PopUp";
    return canvas;
}
}  // namespace

engine::Prefab DialogTemplates::ParentalGate() {
    return {"ParentalGate", [] {
                namespace PG = OrvoPlugin::UI::Parentalgate;
                RectTransform* panel = nullptr;
                GameObject* root = DialogCanvas("ParentalGate", {920, 1400}, "FOR GROWN-UPS", &panel);
                auto* gate = root->AddComponent<PG::ParentalGate>();
                engine::WeakRef<PG::ParentalGate> ref(gate);
                engine::Transform* box = panel->transform();

                gate->message = W::Label("Message", box, "Ask a grown-up to answer.", 40, {0.5f, 1}, {0, -200},
                                         {800, 70}, W::kMuted);
                W::Label("Question", box, "", 54, {0.5f, 1}, {0, -310}, {820, 140}, W::kText,
                         engine::TextAnchor::MiddleCenter, true)
                    ->gameObject()
                    ->AddComponent<PG::QuestionText>();
                RectTransform* field = W::Rect("AnswerField", box, {0.5f, 1}, {0, -450}, {420, 110});
                W::Panel("Frame", field->transform(), {0.5f, 0.5f}, {0, 0}, {420, 110})->raycastTarget = false;
                W::Label("Answer", field->transform(), "", 64, {0.5f, 0.5f}, {0, 0}, {380, 100}, W::kAmber,
                         engine::TextAnchor::MiddleCenter, true)
                    ->gameObject()
                    ->AddComponent<PG::AnswerText>();

                // Keypad: 1 to 9 in three rows, 0 below the middle column.
                RectTransform* keys = W::Rect("Keys", box, {0.5f, 0.5f}, {0, -170}, {600, 620});
                for (int digit = 0; digit <= 9; ++digit) {
                    int row = digit == 0 ? 3 : (digit - 1) / 3, col = digit == 0 ? 1 : (digit - 1) % 3;
                    Vec2 at{(col - 1) * 200.f, 230 - row * 155.f};
                    engine::Button* key = W::PillButton(std::to_string(digit), keys->transform(), std::to_string(digit),
                                                        "", {0.5f, 0.5f}, at, {170, 130}, W::kCyan, nullptr);
                    auto* pg = key->gameObject()->AddComponent<PG::PGButton>();
                    engine::WeakRef<PG::PGButton> pgRef(pg);
                    key->onClick.AddListener([pgRef] {
                        if (auto* b = pgRef.Get()) b->Pressed();
                    });
                }
                W::PillButton("CancelButton", box, "CANCEL", "", {0.5f, 0}, {0, 110}, {380, 130},
                              {0.55f, 0.58f, 0.72f, 1}, [ref] {
                                  if (auto* g = ref.Get()) g->Exit();
                              });
                return root;
            }};
}

void DialogTemplates::Install(GameObject* hub) {
    auto* resources = hub ? hub->GetComponent<OrvoPlugin::PluginResources>() : nullptr;
    if (!resources) return;
    resources->ParentalGate = OrvoPlugin::DialogTemplate::Make(hub->transform(), ParentalGate());
}

}  // namespace game
