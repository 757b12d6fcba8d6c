#pragma once
// A fresh engine with the hub's first scene, a private data folder and the hub's Log lines.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "game/Product.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"
#include "support/FramesUntil.h"
#include "support/TempDir.h"

namespace testsupport {

class HubFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Application::SetProduct(game::KestrunProduct());
        engine::Application::SetPersistentDataPath(dir.str());
        // Release behaviour unless a test asks for a development build, whatever the build type.
        engine::Application::SetDebugBuild(false);
        engine = std::make_unique<engine::Engine>();
        engine->RegisterScene("HomeScene",
                              [](engine::Scene& s) { OrvoPlugin::PluginManager::CreateHubObject(s); });
        engine->RegisterScene("Other", [](engine::Scene& s) { s.CreateGameObject("Other object"); });
    }
    void TearDown() override {
        engine.reset();
        OrvoPlugin::OrvoPluginConfig::ResetToDefaults();
        engine::Application::ResetRunState();
    }

    /// Loads the first scene and returns the live hub, with its Log lines captured.
    OrvoPlugin::PluginManager* StartHub() {
        engine->LoadSceneNow("HomeScene");
        OrvoPlugin::PluginManager::SetLogSink([this](const std::string& line) { hubLog.push_back(line); });
        return OrvoPlugin::PluginManager::Instance();
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Frame(1.f / 60.f);
    }
    /// Frames until the predicate holds (a safety limit of 30 s of real time, not a timing check).
    bool RunUntil(const std::function<bool()>& done) { return FramesUntil(*engine, done); }

    /// Runs the routine on the live hub and frames until it has ended (false: it did not, in 30 s).
    bool RunToEnd(engine::Routine routine) {
        bool done = false;
        OrvoPlugin::PluginManager::Instance()->StartRoutine(
            [](engine::Routine inner, bool& finished) -> engine::Routine {
                co_await std::move(inner);
                finished = true;
            }(std::move(routine), done));
        return RunUntil([&] { return done; });
    }

    /// The records of a JSON Lines file in the analytics folder; nothing when it does not exist.
    std::vector<nlohmann::json> Records(const std::string& file = "events.jsonl") const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir.path() / "analytics" / file);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> out;
        for (auto& r : Records())
            if (r.contains("event")) out.push_back(r);
        return out;
    }
    std::vector<nlohmann::json> ErrorReports() const {
        std::vector<nlohmann::json> out;
        for (auto& r : Records())
            if (r.contains("error")) out.push_back(r);
        return out;
    }
    void FlushAnalytics() { OrvoPlugin::PluginManager::Instance()->analytics()->Flush(); }

    TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::string> hubLog;
};

}  // namespace testsupport
