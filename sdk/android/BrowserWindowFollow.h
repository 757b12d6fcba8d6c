#pragma once
// Keeps the desktop browser view over the game window: when the window moves or changes size
// while a page is loaded or shown, the native plug-in stand-in's view is moved along with it
// (on a phone the view is part of the app's own window and needs nothing of the kind). The app
// installs it on windowed runs.
#include "engine/Engine.h"

namespace sdk::android {

class BrowserWindowFollow : public engine::EngineSystem {
  public:
    void OnEvent(const engine::PlatformEvent& event) override;
};

}  // namespace sdk::android
