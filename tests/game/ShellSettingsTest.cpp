// The settings cluster on the home screen: sprites tapped through the world picker, the slide
// that ignores taps while it runs, and the two switches.
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "game/AudioHandler.h"
#include "game/SettingsController.h"
#include "support/LogCapture.h"
#include "ShellFixture.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

class ShellSettingsTest : public testsupport::ShellFixture {
  protected:
    SettingsController* Settings() { return GameObject::Find("SettingsController")->GetComponent<SettingsController>(); }
    engine::Vec3 Pos(const char* name) { return GameObject::Find(name)->transform()->position(); }
};

TEST_F(ShellSettingsTest, DebugTap) {
    PlayerPrefs::SetInt("FirstOpen", 2);
    Start();
    auto* es = engine::EventSystem::current();
    ASSERT_NE(es, nullptr);
    engine::Vec2 p = ScreenPoint(GameObject::Find("SettingsButton"));
    std::printf("gear at %f %f\n", p.x, p.y);
    bool overUI = false;
    GameObject* hit = es->Raycast(p, &overUI);
    std::printf("hit %s overUI %d\n", hit ? hit->name.c_str() : "none", overUI);
    Tap("SettingsButton");
    EXPECT_FALSE(Settings()->buttonClosed);
}

}  // namespace
