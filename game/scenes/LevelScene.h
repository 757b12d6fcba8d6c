#pragma once
// The level-selection screen: a strip of pages with the 60 level icons (LevelSelector builds
// them, PageSwiper swipes them), page dots, the coin counter and the way back home.
#include "engine/Resources.h"

namespace engine {
class Scene;
}

namespace game {

class LevelScene {
  public:
    static constexpr const char* kName = "LevelScene";
    /// One level icon: the frame with its button, the number, "Stars/Star1..3", "StatusImage".
    static engine::Prefab IconTemplate();
    static void Build(engine::Scene& scene);
};

}  // namespace game
