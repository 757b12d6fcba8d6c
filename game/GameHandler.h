#pragma once
// Dresses the play scene's striker in the skin and trail chosen in the store, and shows the coin
// balance, once before the first frame.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"

class GameHandler : public engine::Behaviour {
  public:
    /// The striker, with a SpriteRenderer and a TrailRenderer.
    engine::WeakRef<engine::GameObject> striker;
    /// Every striker skin, named like its store item ("Striker1_Free", ...).
    std::vector<engine::SpritePtr> strikers;
    /// Every trail material, named like its store item ("Trail1_Free", ...).
    std::vector<engine::MaterialPtr> trails;

    void Start() override;
};
