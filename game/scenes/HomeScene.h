#pragma once
// The home screen, build index 0: the first scene of every run. It carries the service hub and the
// sound (both survive every later scene load), the title, Play, the store, the settings cluster
// (world sprites with 2D colliders: settings, music, sound effects, rate us), the privacy and
// personalised-ads pop-ups and the quit confirmation. The top-right corner stays free for the
// more-apps thumbnail.
namespace engine {
class Scene;
}

namespace game {

class HomeScene {
  public:
    static constexpr const char* kName = "HomeScene";
    static void Build(engine::Scene& scene);
};

}  // namespace game
