#include "game/GameHandler.h"

#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/CoinsHandler.h"
#include "game/PrefsHandler.h"

using engine::PlayerPrefs;

void GameHandler::Start() {
    CoinsHandler::UpdateScreen();

    const std::string selectedStriker = PlayerPrefs::GetString(PrefsHandler::SELECTED_STRIKER);
    const std::string selectedTrail = PlayerPrefs::GetString(PrefsHandler::SELECTED_TRAIL);
    engine::Debug::Log("Selected Striker = " + selectedStriker + "\nSelected Trail = " + selectedTrail);

    engine::GameObject* go = striker.Get();
    if (!go) {
        engine::Debug::LogWarning("GameHandler has no striker to dress");
        return;
    }
    // Nothing chosen yet (key absent): nothing matches and the scene's look stays. The lists are
    // walked to the end, so of two same-named entries the later one is used.
    if (PlayerPrefs::HasKey(PrefsHandler::SELECTED_STRIKER)) {
        if (auto* renderer = go->GetComponent<engine::SpriteRenderer>()) {
            for (const auto& sprite : strikers)
                if (sprite && sprite->name == selectedStriker) renderer->sprite = sprite;
        }
    }
    if (PlayerPrefs::HasKey(PrefsHandler::SELECTED_TRAIL)) {
        if (auto* trail = go->GetComponent<engine::TrailRenderer>()) {
            for (const auto& material : trails)
                if (material && material->name == selectedTrail) trail->material = material;
        }
    }
}
