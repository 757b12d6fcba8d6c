// A level source of any content: it is parsed and checked, or refused with messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/scenes/PlayScene.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/level-author/LevelSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto palette = game::PlayScene::TilePalette();
    std::vector<std::string> errors;
    auto level = levelauthor::LevelSource::Parse(fuzz::Text(data, size), "level07.txt", palette, errors);
    fuzz::Require(level.has_value() == errors.empty(), "a refused source says why");
    return 0;
}
