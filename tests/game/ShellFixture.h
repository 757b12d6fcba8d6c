#pragma once
// The game's real scenes on a fresh engine with the systems an app start installs (physics,
// silent audio, tweens, input and UI), a private data folder, release analytics (events are
// recorded) and helpers to tap, drag and read the recorded events.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/GameStart.h"
#include "game/scenes/GameScenes.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"
#include "support/TempDir.h"

namespace testsupport {

class ShellFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Application::SetPersistentDataPath(dir.str());
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.file("prefs.json"));
    }
    void TearDown() override {
        engine::Application::SetOpenURLHandler({});
        if (engine) engine->Shutdown();
        engine.reset();
        engine::PlayerPrefs::Close();
        OrvoPlugin::OrvoPluginConfig::ResetToDefaults();
        engine::Application::ResetRunState();
    }

    /// One app start: a new engine with the app's systems and scenes, the first scene loaded
    /// (then `scene`, when it is another one), on a window of width x height.
    void Start(const std::string& scene = "HomeScene", int width = 540, int height = 960) {
        if (engine) engine->Shutdown();
        engine.reset();
        engine::Application::ResetRunState();
        engine::Application::SetDebugBuild(false);  // analytics records events
        engine::Application::SetSystemLanguage(language);
        kestrun::StartOptions start;
        start.dataDir = dir.str();
        start.width = width;
        start.height = height;
        std::string error;
        engine = kestrun::StartGame(start, &error);
        ASSERT_TRUE(error.empty()) << error;
        engine->LoadSceneNow("HomeScene");
        if (scene != "HomeScene") engine->LoadSceneNow(scene);
        Frame(2);
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Frame(1.f / 60.f);
    }
    /// Addresses handed to the system from now on go to `opened` instead.
    void CaptureOpenedUrls() {
        engine::Application::SetOpenURLHandler([this](const std::string& url) { opened.push_back(url); });
    }
    std::vector<std::string> opened;
    std::string ActiveScene() const { return engine->activeScene()->name(); }
    engine::InputSystem& Input() { return *engine->GetSystem<engine::InputSystem>(); }

    /// Screen point of an object: a UI element's centre, else its position through the camera.
    engine::Vec2 ScreenPoint(engine::GameObject* go) {
        if (auto* rt = go->GetComponent<engine::RectTransform>()) return rt->screenCenter();
        engine::Vec3 p = engine::Camera::main()->WorldToScreenPoint(go->transform()->position());
        return {p.x, p.y};
    }
    /// Press and release on an object over two frames, as a finger tap.
    void Tap(const std::string& path) {
        engine::GameObject* go = engine::GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        TapAt(ScreenPoint(go));
    }
    void TapAt(engine::Vec2 p) {
        Input().InjectPress(p);
        Frame();
        Input().InjectRelease(p);
        Frame();
    }
    void Key(engine::KeyCode key) {
        Input().InjectKey(key, true);
        Frame();
        Input().InjectKey(key, false);
        Frame();
    }
    /// A horizontal drag over `frames` frames, released at the end.
    void Drag(engine::Vec2 from, engine::Vec2 to, int frames = 10) {
        Input().InjectPress(from);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(frames);
            Input().InjectMove(from + (to - from) * t);
            Frame();
        }
        Input().InjectRelease(to);
        Frame();
    }

    static std::string Layer(const std::string& canvasObject) {
        engine::GameObject* go = engine::GameObject::Find(canvasObject);
        if (!go) return "(missing)";
        auto* canvas = go->GetComponent<engine::Canvas>();
        return canvas ? canvas->sortingLayerName : "(no canvas)";
    }

    /// Analytics events recorded so far: name and parameters.
    struct Event {
        std::string name;
        nlohmann::json params;
    };
    std::vector<Event> Events() {
        if (auto* hub = OrvoPlugin::PluginManager::Instance(); hub && hub->analytics())
            hub->analytics()->Flush();
        std::vector<Event> out;
        std::ifstream in(dir.path() / "analytics" / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("event"))
                out.push_back({j["event"], j.value("params", nlohmann::json::object())});
        }
        return out;
    }
    std::vector<std::string> EventsNamed(const std::string& name) {
        std::vector<std::string> actions;
        for (auto& e : Events())
            if (e.name == name) actions.push_back(e.params.value("Action", ""));
        return actions;
    }

    TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    /// The system language of the next Start ("" = the locale's).
    std::string language;
};

}  // namespace testsupport
