// A level file of any content, played through the real play scene: it is built (or refused), a
// few frames run with a shot, and nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/JsonRecordFile.h"
#include "engine/PlayerPrefs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Physics2D.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/InstallUI.h"
#include "game/LevelSelector.h"
#include "game/scenes/PlayScene.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

engine::Engine& Game() {
    static std::unique_ptr<engine::Engine> engine = [] {
        fuzz::QuietLogs();
        std::filesystem::create_directories(fuzz::Scratch() / "data" / "Json");
        engine::Application::SetDataPath((fuzz::Scratch() / "data").string());
        engine::Application::SetPersistentDataPath((fuzz::Scratch() / "saves").string());
        engine::PlayerPrefs::Open((fuzz::Scratch() / "saves" / "prefs.json").string());
        auto e = std::make_unique<engine::Engine>();
        e->AddSystem(std::make_unique<engine::Physics2D>());
        e->AddSystem(engine::AudioSystem::CreateSilent());
        e->AddSystem(std::make_unique<engine::TweenSystem>());
        engine::InstallInputAndUI(*e);
        e->RegisterScene(game::PlayScene::kName, game::PlayScene::Build);
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Engine& engine = Game();
    {
        std::ofstream out(fuzz::Scratch() / "data" / "Json" / "save.json",
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The level file's index notices a changed file by its size and time, which two inputs a
    // millisecond apart can share.
    engine::JsonRecordFile::Forget();
    LevelSelector::SELECTED_LEVEL = 1;
    engine.LoadSceneNow(game::PlayScene::kName);
    for (int i = 0; i < 4; ++i) engine.Frame(1.f / 60.f);
    return 0;
}
