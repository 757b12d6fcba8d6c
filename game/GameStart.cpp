#include "game/GameStart.h"

#include <filesystem>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Screen.h"
#include "engine/net/WebRequest.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/SystemInfo.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/InstallUI.h"
#include "game/Product.h"
#include "game/scenes/GameScenes.h"
#include "plugin/OrvoPluginConfig.h"

namespace kestrun {

namespace fs = std::filesystem;

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    return !a.empty() && fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

}  // namespace

std::unique_ptr<engine::Engine> StartGame(const StartOptions& options, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    why.clear();

    // The product facts (name, package identifier, data-folder name, window title) are set here
    // and nowhere else: first, before anything reads them (the data folder's default name).
    engine::Application::SetProduct(game::KestrunProduct());

    if (!options.dataDir.empty()) engine::Application::SetPersistentDataPath(options.dataDir);
    const std::string data = engine::Application::persistentDataPath();
    if (!engine::EnsureDirectory(data)) {
        why = "cannot create the data folder '" + data + "'";
        return nullptr;
    }
    if (options.onDataFolder) {
        why = options.onDataFolder(data);
        if (!why.empty()) return nullptr;
    }

    engine::Debug::LogDebug("Packaged data: " + engine::Application::dataPath() +
                            "; generated art and sound: " + engine::Application::generatedPath());
    const std::string prefs = (fs::path(data) / "prefs.json").string();
    if (!SameFile(engine::PlayerPrefs::FilePath(), prefs)) {
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(prefs);
    }

    auto engine = std::make_unique<engine::Engine>();
    if (options.seed) engine::Random::InitState(*options.seed);

    // 2D physics: one world, stepped in the fixed steps, before any scene builds bodies.
    engine->AddSystem(std::make_unique<engine::Physics2D>());
    engine->AddSystem(options.audioDevice ? engine::AudioSystem::CreateWithDevice()
                                          : engine::AudioSystem::CreateSilent());
    engine->AddSystem(std::make_unique<engine::TweenSystem>());

    // Plug-in settings (service addresses, hosts, analytics keys) over the compiled defaults,
    // which the new engine has just restored.
    if (options.settingsFile.empty()) {
        OrvoPlugin::OrvoPluginConfig::LoadSettings((fs::path(data) / "settings.json").string(), false);
    } else {
        OrvoPlugin::OrvoPluginConfig::LoadSettings(options.settingsFile, true);
    }
    // Web requests take their limits and extra trusted authority from the settings.
    engine::WebRequest::SetDefaults(OrvoPlugin::OrvoPluginConfig::WebRequestSettings());
    if (options.offline || OrvoPlugin::OrvoPluginConfig::OFFLINE() == "true") {
        engine::SystemInfo::ForceInternetReachability(engine::NetworkReachability::NotReachable);
        engine::Debug::Log("Offline run: the internet counts as not reachable");
    }

    game::RegisterScenes(*engine);
    if (options.beforeInput) {
        why = options.beforeInput(*engine);
        if (!why.empty()) return engine;
    }
    // Input, UI and the event system exist before the first scene is built.
    engine::Screen::SetSize(options.width, options.height);
    engine::InstallInputAndUI(*engine);
    return engine;
}

}  // namespace kestrun
