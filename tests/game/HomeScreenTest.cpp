// The home screen: the first-run privacy pop-up, "FirstOpen" and "PA", Play, the store, rate us
// and the quit confirmation; the backdrop behind it.
#include <cmath>

#include "ShellFixture.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Toggle.h"
#include "game/GameManager.h"
#include "game/HomeScreenHandler.h"
#include "game/LevelSelector.h"
#include "sdk/ads/AdsPackage.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

// Starts the app through the shell fixture and drives it with taps and keys on scene paths, then
// reads back layers, stored preferences, logged events and opened links. Home() and Manager()
// search the scene on each call, so they reflect the scene loaded at that moment.
class HomeScreenTest : public testsupport::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        CaptureOpenedUrls();
    }
    // Find's result is used unchecked, so call this only while a scene holding HomeScreenHandler
    // is loaded.
    HomeScreenHandler* Home() {
        return GameObject::Find("HomeScreenHandler")->GetComponent<HomeScreenHandler>();
    }
    GameManager* Manager() { return GameObject::Find("GameManager")->GetComponent<GameManager>(); }
};

// FirstOpen passes through three states: absent while the pop-up is unanswered, 1 after Agree, 2
// after the next start. Start() stands for a new app start that keeps the preferences.
TEST_F(HomeScreenTest, ThePrivacyPopUpReturnsUntilThePlayerAgrees) {
    Start();
    EXPECT_EQ(Layer("PrivacyPopUp"), "PopUp");
    // The fallback is 0, so reading 1 proves the start stored the key.
    EXPECT_EQ(PlayerPrefs::GetInt("LastLevel", 0), 1);
    Start();  // never agreed: shown again, nothing stored
    EXPECT_EQ(Layer("PrivacyPopUp"), "PopUp");
    // HasKey is asked because GetInt cannot tell an absent key from a stored value equal to its
    // fallback.
    EXPECT_FALSE(PlayerPrefs::HasKey("FirstOpen"));

    Tap("PrivacyPopUp/Panel/AgreeButton");
    EXPECT_EQ(Layer("PrivacyPopUp"), "Hidden");
    EXPECT_EQ(PlayerPrefs::GetInt("FirstOpen"), 1);
    EXPECT_TRUE(HomeScreenHandler::FirstTime);
    // Back home in the same run keeps 1; the next app start turns it into 2.
    engine->LoadSceneNow("HomeScene");
    Frame(2);
    EXPECT_EQ(PlayerPrefs::GetInt("FirstOpen"), 1);
    Start();
    EXPECT_EQ(Layer("PrivacyPopUp"), "Hidden");
    EXPECT_EQ(PlayerPrefs::GetInt("FirstOpen"), 2);
}

TEST_F(HomeScreenTest, ThePrivacyPolicyLinkOpensTheSecurePolicyPage) {
    Start();
    Tap("PrivacyPopUp/Panel/PrivacyPolicyLink");
    // An assertion that stops the test, since the next lines index the first element.
    ASSERT_EQ(opened.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the address has this prefix.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("/privacypolicy.php"), std::string::npos) << opened[0];
}

TEST_F(HomeScreenTest, PersonalisedAdsSwitchFollowsTheStoredChoiceAndStoresOnlyRealChanges) {
    // 2 is the value of a returning player, so the privacy pop-up does not cover the screen.
    PlayerPrefs::SetInt("FirstOpen", 2);
    Start();
    auto* toggle = GameObject::Find("PersonalizedAdsPopUp/Panel/ToggleRow/PersonalizedAdsToggle")
                       ->GetComponent<engine::Toggle>();
    ASSERT_NE(toggle, nullptr);

    // shownOn is expected once the pop-up opens, status is what the handler is given, and rebuilt
    // tells whether the log line must appear. Off over a stored 0 is the one row without that
    // line; on over a stored 1 still expects it.
    struct Case {
        const char* what;
        int stored;  // -1: absent
        bool shownOn;
        bool status;
        int after;  // -1: absent
        bool rebuilt;
    } cases[] = {
        {"never chosen, switched off", -1, true, false, 0, true},
        {"never chosen, switched on", -1, true, true, 1, true},
        {"on, switched on again", 1, true, true, 1, true},
        {"on, switched off", 1, true, false, 0, true},
        {"off, switched off again", 0, false, false, 0, false},
        {"off, switched on", 0, false, true, 1, true},
    };
    for (const auto& c : cases) {
        if (c.stored < 0) {
            PlayerPrefs::DeleteKey("PA");
        } else {
            PlayerPrefs::SetInt("PA", c.stored);
        }
        // The switch is first set to the wrong side, so opening the pop-up has to correct it. With
        // 0 stored it starts on and must end off. Skipping the notification keeps this preset from
        // acting like a player's tap.
        toggle->SetIsOnWithoutNotify(!c.shownOn);
        Home()->ShowPersonalizedAdsPopUp(toggle);
        EXPECT_EQ(Layer("PersonalizedAdsPopUp"), "PopUp") << c.what;
        EXPECT_EQ(toggle->isOn(), c.shownOn) << c.what;
        // Created after the pop-up has opened, so that only lines from the toggle call are
        // examined.
        testsupport::LogCapture log;
        Home()->TogglePersonalizedAdsSettings(c.status);
        if (c.after < 0) {
            EXPECT_FALSE(PlayerPrefs::HasKey("PA")) << c.what;
        } else {
            // The fallback of -1 makes an absent key fail instead of passing for a stored 0.
            EXPECT_EQ(PlayerPrefs::GetInt("PA", -1), c.after) << c.what;
        }
        EXPECT_EQ(log.Contains("PA ads toggled!"), c.rebuilt) << c.what;
        Home()->HidePersonalizedAdsPopUp();
        EXPECT_EQ(Layer("PersonalizedAdsPopUp"), "Hidden") << c.what;
    }
}

// A new player agrees, opens "Privacy & ads" and switches personalised ads off: the refusal is
// stored, the ads asked for from then on are non-personalised, and the switch shows it next time.
TEST_F(HomeScreenTest, SwitchingPersonalisedAdsOffOnAFreshInstallSticks) {
    Start();
    Tap("PrivacyPopUp/Panel/AgreeButton");
    const std::string row = "PersonalizedAdsPopUp/Panel/ToggleRow/";
    // Looked up once while the pop-up is still hidden; the pointer stays usable because the test
    // loads no other scene afterwards.
    auto* toggle = GameObject::Find(row + "PersonalizedAdsToggle")->GetComponent<engine::Toggle>();
    Tap("Home Canvas/AdsSettingsLink");
    ASSERT_TRUE(toggle->isOn());
    Tap(row + "PersonalizedAdsToggle");
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(PlayerPrefs::GetInt("PA", -1), 0);
    Frame(3);
    auto requests = sdk::ads::AdsPackage::Requests();
    ASSERT_FALSE(requests.empty());
    // Only the latest request counts, as earlier ones may date from before the refusal. The
    // emptiness check above is needed because back() on an empty vector is undefined.
    EXPECT_TRUE(requests.back().nonPersonalised());

    Tap("PersonalizedAdsPopUp/Panel/DoneButton");
    Tap("Home Canvas/AdsSettingsLink");
    EXPECT_FALSE(toggle->isOn());
    // The label beside the switch flips it as well.
    Tap(row + "ToggleLabel");
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(PlayerPrefs::GetInt("PA", -1), 1);
    Tap(row + "ToggleLabel");
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(PlayerPrefs::GetInt("PA", -1), 0);
}

TEST_F(HomeScreenTest, PlayOpensTheLastLevelAndTheOtherButtonsLogTheirEvents) {
    PlayerPrefs::SetInt("FirstOpen", 2);
    // 7 differs from the 1 that a first start stores, so a Play button ignoring the stored level
    // would be noticed.
    PlayerPrefs::SetInt("LastLevel", 7);
    Start();
    Tap("RateUsButton");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "market://details?id=" + engine::Application::identifier());
    Tap("Home Canvas/PlayButton");
    EXPECT_EQ(ActiveScene(), "PlayScene");
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 7);
    EXPECT_EQ(EventsNamed("Level Started"), std::vector<std::string>{"7"});
    EXPECT_EQ(EventsNamed("Play Button Clicked").size(), 1u);
    EXPECT_EQ(EventsNamed("Rate Us Clicked").size(), 1u);

    // Play has left the home scene, so it is loaded again before its store button can be tapped.
    engine->LoadSceneNow("HomeScene");
    Frame(2);
    Tap("Home Canvas/StoreButton");
    EXPECT_EQ(ActiveScene(), "ShopScene");
    EXPECT_EQ(EventsNamed("Shop Opened").size(), 1u);
}

// Covers the ways out of the question: Stay and a second Escape both close it without quitting,
// and only the Quit button raises the request.
TEST_F(HomeScreenTest, EscapeAsksBeforeQuitting) {
    PlayerPrefs::SetInt("FirstOpen", 2);
    Start();
    Key(engine::KeyCode::Escape);
    EXPECT_EQ(Layer("QuitPopUp"), "PopUp");
    EXPECT_FALSE(engine->quitRequested());
    Tap("QuitPopUp/Panel/StayButton");
    EXPECT_EQ(Layer("QuitPopUp"), "Hidden");
    Key(engine::KeyCode::Escape);
    Key(engine::KeyCode::Escape);  // back again while asking keeps playing
    EXPECT_EQ(Layer("QuitPopUp"), "Hidden");
    EXPECT_FALSE(engine->quitRequested());
    Key(engine::KeyCode::Escape);
    Tap("QuitPopUp/Panel/QuitButton");
    EXPECT_TRUE(engine->quitRequested());
}

// The backdrop picture covers the camera's whole view, however tall or wide the window, also
// after a resize.
TEST_F(HomeScreenTest, TheBackdropCoversTheWholeView) {
    // A resized width of 0 means the window keeps its first size.
    struct Case {
        int width, height, resizedWidth, resizedHeight;
    };
    const Case cases[] = {
        {540, 960, 0, 0},   {1280, 720, 0, 0},      {540, 1170, 0, 0},
        {1080, 2400, 0, 0}, {1280, 720, 540, 1170}, {540, 1170, 1280, 720},
    };
    for (const Case& c : cases) {
        std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
        Start("HomeScene", c.width, c.height);
        if (c.resizedWidth > 0) {
            engine::Screen::SetSize(c.resizedWidth, c.resizedHeight);
            Frame(2);
            where += " resized to " + std::to_string(c.resizedWidth) + "x" + std::to_string(c.resizedHeight);
        }
        GameObject* backdrop = GameObject::Find("Background/Backdrop");
        ASSERT_NE(backdrop, nullptr) << where;
        auto* renderer = backdrop->GetComponent<engine::SpriteRenderer>();
        ASSERT_TRUE(renderer && renderer->sprite) << where;
        const engine::Vec3 scale = backdrop->transform()->lossyScale();
        const engine::Vec3 centre = backdrop->transform()->position();
        engine::Camera* camera = engine::Camera::main();
        // The orthographic size is half the view height. At 1280x720 the aspect is about 1.78, so
        // a size of 5 gives a half width of about 8.89.
        const float halfHeight = camera->orthographicSize, halfWidth = halfHeight * camera->aspect();
        const engine::Vec3 eye = camera->transform()->position();
        // Half the scaled picture minus its offset from the camera is how far it reaches on its
        // shorter side. A height of 12 placed 0.5 off centre reaches 5.5, enough for a half height
        // of 5. The small tolerance absorbs rounding when the fit is exact.
        EXPECT_GE(renderer->sprite->size().y * scale.y / 2 - std::abs(centre.y - eye.y), halfHeight - 1e-3f)
            << where << ": bands above or below";
        EXPECT_GE(renderer->sprite->size().x * scale.x / 2 - std::abs(centre.x - eye.x), halfWidth - 1e-3f)
            << where << ": bands at the sides";
    }
}

}  // namespace
