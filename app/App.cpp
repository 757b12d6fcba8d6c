#include "app/App.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/bundle/Bundle.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/diag/DiagnosticsOverlay.h"
#include "engine/platform/Display.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/RendererProbe.h"
#include "engine/render/RenderSystem.h"
// Input, UI and input scripts.
#include "engine/input/InputSystem.h"
#include "engine/script/InputScript.h"
#include "engine/script/ScriptPlayer.h"
#include "engine/script/ScriptRecorder.h"
#include "engine/ui/Canvas.h"
#include "game/GameStart.h"
#include "game/JsonSet_.h"
#include "game/scenes/GameScenes.h"
#include "plugin/PluginManager.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "sdk/android/BrowserWindowFollow.h"

namespace app {

namespace fs = std::filesystem;

namespace {
// Why a file cannot be written at `path` ("" when it can): its folder must exist and be writable,
// and what is there already must be a regular file.
std::string CannotWrite(const std::string& path) {
    if (path.empty()) return "";
    fs::path p(path);
    fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return "the folder '" + folder.string() + "' does not exist";
    if (::access(folder.c_str(), W_OK) != 0) return "the folder '" + folder.string() + "' is not writable";
    const auto status = fs::status(p, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) return "it is not a regular file";
    if (fs::exists(status) && ::access(p.c_str(), W_OK) != 0) return "it is not writable";
    return "";
}

}  // namespace

// --- Opening addresses with the system: Application::OpenURL has already applied the URL guard.
namespace {
void InstallUrlOpener(bool headless) {
    engine::Application::SetOpenURLHandler([headless](const std::string& url) {
        if (headless) {
            engine::Debug::Log("OpenURL (headless run, not opened): " + url);
            return;
        }
        if (SDL_OpenURL(url.c_str()) != 0)
            engine::Debug::LogWarning("OpenURL failed for " + url + ": " + SDL_GetError());
    });
}
}  // namespace
// --- end of the URL guard

AppSession::AppSession(const Options& options) : options_(options) {
    engine::Debug::SetLevel(options.logLevel);
    engine::Application::ResetRunState();
    engine::Application::SetSystemLanguage(options.language);
    kestrun::StartOptions start;
    start.dataDir = options.dataDir;
    // A headless run draws the same random numbers every time unless told otherwise, so a
    // replay repeats frame for frame (bursts, shakes, ad fill), not only in its physics.
    if (options.seed) {
        start.seed = *options.seed;
    } else if (options.headless) {
        start.seed = kHeadlessSeed;
    }
    // Headless runs never open an audio device.
    start.audioDevice = !options.headless;
    start.width = options.width;
    start.height = options.height;
    // Plug-in settings: --config FILE, else settings.json in the data folder; --offline or the
    // OFFLINE setting makes the device count as not reachable for the whole run.
    start.settingsFile = options.configFile;
    start.offline = options.offline;
    start.onDataFolder = [this, &options](const std::string& data) -> std::string {
        // One game at a time on a data folder: a second one would overwrite the first's saves
        // with its own older state and remove its temporaries while they are written.
        long holder = 0;
        std::string lockError;
        switch (lock_.TryLock(data, kLockFileName, &lockError, &holder)) {
            case engine::FolderLock::Result::Locked:
                break;
            case engine::FolderLock::Result::InUse:
                return "the data folder '" + data + "' is in use by another Kestrun" +
                       (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                       "; close it first or start with another --data-dir";
            case engine::FolderLock::Result::Unavailable:
                // A folder where nothing can be written: no second game can harm it either. The
                // game runs; its saves fail and the player is told.
                engine::Debug::LogWarning("Data folder '" + data + "' cannot be locked (" + lockError +
                                          "); running without the lock");
                break;
        }
        // Keep the previous run's log beside the new one.
        std::error_code ec;
        fs::path log = fs::path(data) / "kestrun.log";
        if (fs::exists(log, ec)) fs::rename(log, fs::path(data) / "kestrun.previous.log", ec);
        engine::Debug::SetLogFile(log.string());

        // Files the run must write at its end are checked now, so a run does not go for nothing.
        for (const auto& [option, path] :
             {std::pair{"--record", options.recordFile}, {"--screenshot", options.screenshot}}) {
            if (std::string why = CannotWrite(path); !path.empty() && !why.empty())
                return "cannot write " + std::string(option) + " '" + path + "': " + why;
        }
        return "";
    };
    std::string first = options.scene;
    std::vector<std::string> names;
    start.beforeInput = [&](engine::Engine& engine) -> std::string {
        names = engine.SceneNames();
        if (first.empty() && !names.empty()) first = names.front();
        if (!engine.HasScene(first)) {
            std::string known;
            for (auto& n : names) known += (known.empty() ? "" : ", ") + n;
            return "unknown scene '" + first + "' (known: " + known + ")";
        }
        // --- Rendering: the display opens before the first scene is built, so cameras and UI
        // see the real pixel size from their first frame. Windowed runs get the window here (the
        // frame loop reports it when none can be opened); headless runs render offscreen only to
        // take a screenshot. Whenever a display exists, a RenderSystem draws into it.
        if (!options.headless || !options.screenshot.empty()) {
            auto display = std::make_unique<engine::Display>();
            std::string why;
            if (display->Open(options.width, options.height, engine::Application::product().windowTitle,
                              options.headless, &why)) {
                engine::Display* d = engine.AddSystem(std::move(display));
                engine.AddSystem(std::make_unique<engine::RenderSystem>(*d));
                // A page of the in-app browser sits in a window of its own over this one.
                if (!options.headless)
                    engine.AddSystem(std::make_unique<sdk::android::BrowserWindowFollow>());
            } else if (options.headless) {
                engine::Debug::LogError("Offscreen rendering is not available: " + why);
            }
        }
        // --- end of rendering
        return "";
    };
    engine_ = kestrun::StartGame(start, &error_);
    if (!error_.empty()) return;
    InstallUrlOpener(options.headless);
    {
        // Input scripts: the input system exists before the first scene is built.
        auto* input = engine_->GetSystem<engine::InputSystem>();
        if (!options.scriptFile.empty()) {
            std::string why;
            auto script = engine::InputScript::Load(options.scriptFile, &why);
            if (!script) {
                error_ = "cannot read the input script '" + options.scriptFile + "': " + why;
                return;
            }
            engine_->AddSystem(std::make_unique<engine::ScriptPlayer>(
                *input, std::move(*script), "Input script '" + options.scriptFile + "'"));
        }
        if (!options.recordFile.empty())
            engine_->AddSystem(std::make_unique<engine::ScriptRecorder>(*input, options.recordFile));
    }
    // Last of the systems: its frame brackets the others' work, and it reads F3 from the input.
    engine_->AddSystem(std::make_unique<engine::DiagnosticsOverlay>())->SetEnabled(options.overlay);
    if (std::string why = game::ApplyStartOptions(options.level); !why.empty()) {
        error_ = why;
        return;
    }
    if (!options.levelPack.empty()) {
        std::string why;
        auto pack = engine::Bundle::LoadFromFile(options.levelPack, &why);
        if (!pack) {
            error_ = "cannot open the level pack '" + options.levelPack + "': " + why;
            return;
        }
        if (!pack->isStreamedSceneAssetBundle()) {
            error_ = "'" + options.levelPack + "' is a bundle of assets, not a level pack";
            return;
        }
        const std::string level = pack->GetAllScenePaths().front();
        JsonSet_::PlayPackLevel(level, *pack->Data(level));
        first = "PlayScene";
    }
    // The first scene carries the objects that outlive every scene (the service hub, the sound):
    // a start in another scene still builds it first, as a player's run would have.
    if (first != names.front()) engine_->LoadSceneNow(names.front());
    engine_->LoadSceneNow(first);
    // --dialog NAME: one of the plug-in's dialogs over the first screen, for looking at it.
    if (!options.dialog.empty() && !game::OpenDialog(options.dialog))
        engine::Debug::LogWarning("The dialog '" + options.dialog + "' could not be opened");
    // --more-apps-strip: the more-apps strip, which no screen shows, on the home screen's canvas.
    if (options.moreAppsStrip) {
        auto* hub = OrvoPlugin::PluginManager::Instance();
        engine::GameObject* home = engine::GameObject::Find("Home Canvas");
        if (hub && hub->moreAppsThumb() && home)
            hub->moreAppsThumb()->DisplayMoreAppsThumbBottom(home->GetComponent<engine::Canvas>());
        else
            engine::Debug::LogWarning("The more-apps strip shows on the home screen only");
    }
}

AppSession::~AppSession() {
    if (engine_) engine_->Shutdown();
    engine::Application::SetOpenURLHandler({});
    engine_.reset();
    engine::PlayerPrefs::Close();
    engine::Debug::SetLogFile("");
}

void AppSession::Step(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(1.f / 60.f);
}

int AppSession::Run() {
    if (!ok()) return 2;
    engine::LoopOptions loop;
    loop.frames = options_.frames;
    loop.width = options_.width;
    loop.height = options_.height;
    bool outputFailed = false;
    if (!options_.screenshot.empty()) {
        loop.afterLastFrame = [this, &outputFailed] {
            auto* display = engine_->GetSystem<engine::Display>();
            std::string why;
            if (!display || !display->SaveScreenshot(options_.screenshot, &why)) {
                engine::Debug::LogError("Screenshot '" + options_.screenshot +
                                        "' failed: " + (display ? why : "no display"));
                outputFailed = true;
            }
        };
    }
    int code = options_.headless ? engine::RunHeadless(*engine_, loop) : engine::RunWindowed(*engine_, loop);
    if (auto* recorder = engine_->GetSystem<engine::ScriptRecorder>(); recorder && !recorder->Save())
        outputFailed = true;
    // The output the run was started for is missing: a failure, like a bad option.
    return code == 0 && outputFailed ? 2 : code;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kestrun: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.showHelp) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.showVersion) {
        std::printf("Kestrun %s\n", engine::Application::version().c_str());
        return 0;
    }
    // While the process has one thread: ask a child whether the OpenGL here is a software one.
    if (!parsed.options.headless) engine::RendererProbe::Start();
    if (parsed.options.headless) {
        // No device and no window are opened in headless runs, whatever the environment says;
        // native dialogs are then answered by the scripted responder.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    AppSession session(parsed.options);
    if (!session.ok()) {
        std::fprintf(stderr, "kestrun: %s\n", session.error().c_str());
        return 2;
    }
    return session.Run();
}

}  // namespace app
