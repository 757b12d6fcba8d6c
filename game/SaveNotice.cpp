/*
 * Polls the preference store's count of failed saves each frame and activates a hidden panel at
 * the first failure; a timer or a tap deactivates it again. CreateObject builds canvas, panel and
 * component inside one BuildScope, so the panel is already linked when Awake claims Instance or
 * destroys a duplicate. The other methods reach the panel through a weak reference and cope with
 * it being gone.
 */
#include "game/SaveNotice.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scenes/ShellWidgets.h"

engine::WeakRef<SaveNotice> SaveNotice::Instance;
bool SaveNotice::toldThisRun = false;

KESTRUN_STATIC_RESET(SaveNotice, [] {
    SaveNotice::Instance.Reset();
    SaveNotice::toldThisRun = false;
});

namespace {
// Above the game's own pop-ups, below the ads' canvases.
constexpr int kSortingOrder = 20000;
}  // namespace

void SaveNotice::Awake() {
    // A holder whose destruction is already requested does not count as live, so a copy built
    // meanwhile takes over instead of removing itself too.
    if (SaveNotice* live = Instance.Get(); live && live != this && !live->IsDestroyRequested()) {
        engine::Object::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void SaveNotice::Update() {
    // A duplicate waiting for its destruction must not show a second notice.
    if (Instance.Get() != this) return;
    engine::GameObject* shown = panel.Get();
    if (!shown) return;
    // The failure count can stay above zero, so the flag is what keeps the panel from reopening
    // after Hide.
    if (!toldThisRun && engine::PlayerPrefs::FailedSaves() > 0) {
        toldThisRun = true;
        shownFor_ = 0;
        shown->SetActive(true);
        engine::Debug::LogWarning("SaveNotice: told the player that progress cannot be saved (" +
                                  engine::PlayerPrefs::LastSaveError() + ")");
        return;
    }
    if (!shown->activeSelf()) return;
    // Unscaled time keeps the notice from hanging when game time is stopped. At 0.5 s a frame it
    // closes on the twelfth frame after it opened.
    shownFor_ += engine::Time::unscaledDeltaTime();
    if (shownFor_ >= kShownSeconds) Hide();
}

void SaveNotice::Hide() {
    if (engine::GameObject* shown = panel.Get()) shown->SetActive(false);
}

bool SaveNotice::isShown() const {
    engine::GameObject* shown = panel.Get();
    return shown && shown->activeInHierarchy();
}

engine::GameObject* SaveNotice::CreateObject(engine::Scene& scene) {
    using W = game::ShellWidgets;
    engine::Engine::BuildScope scope;  // Awake runs once the object is complete
    engine::GameObject* root = W::RootCanvas(scene, "SaveNotice", "PopUp", kSortingOrder);
    auto* notice = root->AddComponent<SaveNotice>();
    engine::Image* box = W::Panel("Panel", root->transform(), {0.5f, 1}, {0, -340}, {960, 250});
    box->color = W::kAmber;
    box->raycastTarget = true;
    W::Picture("Icon", box->transform(), "IconAlert", {0, 0.5f}, {100, 0}, {110, 110}, W::kAmber)
        ->raycastTarget = false;
    engine::Text* text = W::Label("Message", box->transform(), kMessage, 36, {0.5f, 0.5f}, {70, 0},
                                  {780, 200}, W::kText, engine::TextAnchor::MiddleLeft);
    text->raycastTarget = false;
    // The weak reference makes a tap that outlives the component do nothing.
    engine::WeakRef<SaveNotice> self(notice);
    box->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([self] {
        if (SaveNotice* n = self.Get()) n->Hide();
    });
    box->gameObject()->SetActive(false);
    notice->panel = box->gameObject();
    return root;
}
