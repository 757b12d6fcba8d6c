#pragma once
// Who the app is: the facts the engine is told at every start (engine::Application::SetProduct),
// before the Engine is created. The game, its tools and the test fixtures all start with these.
// Header-only, so tests of the lower layers can start "the game's" product without linking it.
#include "engine/Application.h"

namespace game {

inline engine::ProductInfo KestrunProduct() {
    engine::ProductInfo info;
    info.name = "Kestrun";
    info.identifier = "io.kestrun.game";
    info.dataFolderName = "kestrun";
    info.windowTitle = "Kestrun";
    info.dataMarker = "Json/save.json";  // the level file
    return info;
}

}  // namespace game
