#pragma once
// The store of strikers and trails. The scene carries the grid front-end (ShopHandler): every item
// is in view at once, its price under it, owned ones lit and the selected ones ringed, and one tap
// buys or selects. The paged front-end (StoreHandler) is built by BuildPaged for whoever prefers
// one item at a time.
namespace engine {
class Scene;
}

namespace game {

class ShopScene {
  public:
    static constexpr const char* kName = "ShopScene";
    /// The grid store (ShopHandler).
    static void Build(engine::Scene& scene);
    /// The paged store (StoreHandler) on the same layout rules.
    static void BuildPaged(engine::Scene& scene);
};

}  // namespace game
