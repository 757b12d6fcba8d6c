#include "game/scenes/PromoVideoPanel.h"

#include <algorithm>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/RenderTexture.h"
#include "engine/video/VideoPlayer.h"
#include "game/scenes/ShellWidgets.h"
#include "plugin/moreapps/MoreAppsVideo.h"

namespace game {

using W = ShellWidgets;

namespace {
// Design pixels: the clip is square (the promo clips show a board), inside the glowing rim of the
// panel; the whole stays left of the more-apps corner (the right fifth of the screen).
constexpr float kClip = 216;
constexpr float kFrame = 300;
constexpr float kTop = 40;              // from the top of the screen, level with the settings row
constexpr float kHeight = kFrame + 60;  // with the app's name under the frame
// The settings row (world buttons) ends 185 design pixels left of the centre; what the panel
// keeps free beside its neighbours.
constexpr float kSettingsRowEnd = -185;
constexpr float kGap = 20;

// The corner thumbnail beside the panel is a square of a fraction of the screen height: on
// windows taller than the design it reaches towards the centre. The panel then moves left, no
// further than the settings row, and shrinks when that is not enough, so the two never overlap;
// this follows window resizes and a thumbnail that appears later.
class PromoVideoFit : public engine::Behaviour {
  public:
    void LateUpdate() override {
        auto* box = GetComponent<engine::RectTransform>();
        engine::Transform* canvas = transform()->parent();
        if (!box || !canvas) return;
        float lo = kSettingsRowEnd + kGap, hi = 1e9f;
        if (engine::Transform* corner = canvas->Find("MoreApps")) {
            auto* thumb = corner->GetComponent<engine::RectTransform>();
            const float perUnit = box->canvasScale();
            if (thumb && perUnit > 0) {
                const engine::Rect r = thumb->screenRect();
                const float w = static_cast<float>(engine::Screen::width());
                const float h = static_cast<float>(engine::Screen::height());
                const float panelBottom = h - (kTop + kHeight) * perUnit;
                if (r.width > 0 && r.y < h - kTop * perUnit && r.y + r.height > panelBottom) {
                    if (r.x + r.width / 2 > w / 2)
                        hi = (r.x - w / 2) / perUnit - kGap;
                    else
                        lo = std::max(lo, (r.x + r.width - w / 2) / perUnit + kGap);
                }
            }
        }
        const float half = kFrame / 2;
        float scale = 1, centre = 0;
        if (lo > -half || hi < half) {
            scale = std::clamp((hi - lo) / kFrame, 0.f, 1.f);
            centre = std::clamp(0.f, lo + scale * half, std::max(lo + scale * half, hi - scale * half));
        }
        const engine::Vec3 size{scale, scale, 1};
        if (transform()->localScale() != size) transform()->SetLocalScale(size);
        box->SetAnchoredPosition({centre, -(kTop + scale * kHeight / 2)});
    }
};
}  // namespace

OrvoPlugin::MoreApps::MoreAppsVideo* PromoVideoPanel::Build(engine::Transform* canvasRoot) {
    engine::RectTransform* box =
        W::Rect("PromoVideo", canvasRoot, {0.5f, 1}, {0, -(kTop + kHeight / 2)}, {kFrame, kHeight});
    box->gameObject()->AddComponent<PromoVideoFit>();
    auto* video = box->gameObject()->AddComponent<OrvoPlugin::MoreApps::MoreAppsVideo>();
    video->vidTexture = std::make_shared<engine::RenderTexture>();

    // The frame takes taps too: any tap on the panel opens the app.
    W::Panel("Frame", box->transform(), {0.5f, 1}, {0, -kFrame / 2}, {kFrame, kFrame});
    engine::RectTransform* screen =
        W::Rect("Screen", box->transform(), {0.5f, 1}, {0, -kFrame / 2}, {kClip, kClip});
    auto* player = screen->gameObject()->AddComponent<engine::VideoPlayer>();
    player->isLooping = true;
    W::Rect("Picture", box->transform(), {0.5f, 1}, {0, -kFrame / 2}, {kClip, kClip})
        ->gameObject()
        ->AddComponent<engine::RawImage>();
    // The app's name comes from the feed, as it is.
    // As wide as the frame: a long name is drawn smaller instead of running under a neighbour.
    W::Label("Name", box->transform(), "", 38, {0.5f, 0}, {0, 26}, {kFrame, 52}, W::kMuted);
    return video;
}

}  // namespace game
