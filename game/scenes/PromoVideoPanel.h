#pragma once
// The promo video on the home screen: a framed clip of one of the publisher's other apps with the
// app's name under it, at the top of the screen between the settings row and the more-apps
// corner. Nothing of it shows until its clip is ready to play (offline: never); a tap opens the
// app's store page.
namespace engine {
class Transform;
}
namespace OrvoPlugin::MoreApps {
class MoreAppsVideo;
}

namespace game {

class PromoVideoPanel {
  public:
    /// Builds the panel under a root canvas (laid out for the 1080 x 1920 design).
    static OrvoPlugin::MoreApps::MoreAppsVideo* Build(engine::Transform* canvasRoot);
};

}  // namespace game
