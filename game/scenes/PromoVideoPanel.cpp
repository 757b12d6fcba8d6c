#include "game/scenes/PromoVideoPanel.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Transform.h"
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
constexpr float kTop = 40;  // from the top of the screen, level with the settings row
}  // namespace

OrvoPlugin::MoreApps::MoreAppsVideo* PromoVideoPanel::Build(engine::Transform* canvasRoot) {
    engine::RectTransform* box =
        W::Rect("PromoVideo", canvasRoot, {0.5f, 1}, {0, -(kTop + (kFrame + 60) / 2)}, {kFrame, kFrame + 60});
    auto* video = box->gameObject()->AddComponent<OrvoPlugin::MoreApps::MoreAppsVideo>();
    video->vidTexture = std::make_shared<engine::RenderTexture>();

    // The frame takes taps too: any tap on the panel opens the app.
    W::Panel("Frame", box->transform(), {0.5f, 1}, {0, -kFrame / 2}, {kFrame, kFrame});
    engine::RectTransform* screen = W::Rect("Screen", box->transform(), {0.5f, 1}, {0, -kFrame / 2}, {kClip, kClip});
    auto* player = screen->gameObject()->AddComponent<engine::VideoPlayer>();
    player->isLooping = true;
    W::Rect("Picture", box->transform(), {0.5f, 1}, {0, -kFrame / 2}, {kClip, kClip})
        ->gameObject()
        ->AddComponent<engine::RawImage>();
    // The app's name comes from the feed, as it is.
    W::Label("Name", box->transform(), "", 38, {0.5f, 0}, {0, 26}, {kFrame + 80, 52}, W::kMuted);
    return video;
}

}  // namespace game
