// The accessibility settings: the panel behind the settings cluster, their keys kept across app
// starts, reduced motion in the real play scene and on the cluster's slide, the colour-safe
// palette against the three simulated deficiencies, larger text.
#include <cmath>

#include "PlayFixture.h"
#include "ShellFixture.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ColourVision.h"
#include "engine/render/Graphics.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/Accessibility.h"
#include "game/CameraShake.h"
#include "game/Palette.h"
#include "game/scenes/ShellWidgets.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::ShellWidgets;

namespace {

class AccessibilityTest : public testsupport::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        PlayerPrefs::SetInt("FirstOpen", 2);  // no privacy pop-up over the cluster
    }
    void OpenPanel() {
        Tap("SettingsButton");
        Frame(45);
        Tap("AccessibilityButton");
    }
    engine::Toggle* Switch(const char* row) {
        return GameObject::Find(std::string("AccessibilityPopUp/Panel/") + row + "/Toggle")
            ->GetComponent<engine::Toggle>();
    }
};

TEST_F(AccessibilityTest, ThePanelStoresItsSwitchesUnderTheirOwnKeysAcrossAppStarts) {
    Start();
    EXPECT_EQ(Layer("AccessibilityPopUp"), "Hidden");
    OpenPanel();
    ASSERT_EQ(Layer("AccessibilityPopUp"), "PopUp");
    for (const char* row : {"PaletteRow", "MotionRow", "TextRow"}) EXPECT_FALSE(Switch(row)->isOn()) << row;
    // The switch itself and the row's label both flip it.
    Tap("AccessibilityPopUp/Panel/PaletteRow/Toggle");
    Tap("AccessibilityPopUp/Panel/MotionRow/Label");
    Tap("AccessibilityPopUp/Panel/TextRow/Toggle");
    EXPECT_EQ(PlayerPrefs::GetInt(Accessibility::COLOUR_SAFE_PALETTE), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Accessibility::REDUCED_MOTION), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Accessibility::LARGER_TEXT), 1);
    // The music and sound switches are untouched by it.
    EXPECT_EQ(PlayerPrefs::GetString("MusicPref"), "On");
    EXPECT_EQ(PlayerPrefs::GetString("SfxPref"), "On");
    Key(engine::KeyCode::Escape);  // back closes the panel, not the game
    EXPECT_EQ(Layer("AccessibilityPopUp"), "Hidden");
    EXPECT_EQ(Layer("QuitPopUp"), "Hidden");

    // A new app start reading the same file.
    PlayerPrefs::Close();
    PlayerPrefs::Open(dir.file("prefs.json"));
    Start();
    EXPECT_TRUE(Accessibility::colourSafePalette());
    EXPECT_TRUE(Accessibility::reducedMotion());
    EXPECT_TRUE(Accessibility::largerText());
    EXPECT_FLOAT_EQ(engine::Text::sizeScale, Accessibility::kTextStep);
    EXPECT_FLOAT_EQ(engine::TweenSystem::durationScale, Accessibility::kReducedTweenScale);
    EXPECT_FLOAT_EQ(engine::Animator::loopingSpeed, Accessibility::kReducedLoopSpeed);
    EXPECT_FALSE(engine::Graphics::MapTint(ShellWidgets::kLime) == ShellWidgets::kLime);
    OpenPanel();
    for (const char* row : {"PaletteRow", "MotionRow", "TextRow"}) EXPECT_TRUE(Switch(row)->isOn()) << row;

    // Switched off again, everything is back as it was.
    Tap("AccessibilityPopUp/Panel/PaletteRow/Toggle");
    Tap("AccessibilityPopUp/Panel/MotionRow/Toggle");
    Tap("AccessibilityPopUp/Panel/TextRow/Toggle");
    EXPECT_FLOAT_EQ(engine::Text::sizeScale, 1);
    EXPECT_FLOAT_EQ(engine::TweenSystem::durationScale, 1);
    EXPECT_TRUE(engine::Graphics::MapTint(ShellWidgets::kLime) == ShellWidgets::kLime);
}

TEST_F(AccessibilityTest, AStoredValueOtherThanOneReadsAsOff) {
    PlayerPrefs::SetString(Accessibility::LARGER_TEXT, "yes");
    PlayerPrefs::SetInt(Accessibility::REDUCED_MOTION, 7);
    Start();
    EXPECT_FALSE(Accessibility::largerText());
    EXPECT_FALSE(Accessibility::reducedMotion());
    EXPECT_FLOAT_EQ(engine::Text::sizeScale, 1);
}

TEST_F(AccessibilityTest, ReducedMotionShortensTheClusterSlide) {
    for (bool reduced : {false, true}) {
        PlayerPrefs::SetInt(Accessibility::REDUCED_MOTION, reduced ? 1 : 0);
        Start();
        Tap("SettingsButton");
        Frame(20);  // 0.37 s after the press: past a halved slide, inside a whole one
        bool takesTaps = GameObject::Find("MusicButton")->GetComponent<engine::Collider2D>()->enabled();
        EXPECT_EQ(takesTaps, reduced) << (reduced ? "reduced" : "full") << " motion";
    }
}

// Counts the live objects of the loaded scenes with a name.
int Count(const std::string& name) {
    int n = 0;
    for (engine::Scene* s : engine::Engine::Current().loadedScenes())
        for (GameObject* go : s->AllObjects())
            if (go->name == name && !go->IsDestroyRequested()) ++n;
    return n;
}

TEST(ReducedMotionInPlay, NoShakeAndNoBurstsButTheGameGoesOn) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        playtest::PlayRun run(1, true);
        PlayerPrefs::SetInt(Accessibility::REDUCED_MOTION, reduced ? 1 : 0);
        Accessibility::Apply();
        CameraShake* shake = CameraShake::Instance.Get();
        ASSERT_NE(shake, nullptr);

        // A hard shot to the right into the wall.
        run.Shoot({-5, 0});
        int bursts = 0;
        float shaken = 0;
        for (int i = 0; i < 90; ++i) {
            run.Frames(1);
            bursts = std::max(bursts, Count("ShockWave"));
            shaken = std::max(shaken, shake->transform()->localPosition().xy().magnitude());
        }
        EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
        if (reduced) {
            EXPECT_EQ(bursts, 0);
            EXPECT_EQ(shaken, 0);
        } else {
            EXPECT_GT(bursts, 0);
            EXPECT_GT(shaken, 0);
        }

        // The level is won all the same; the stars fill, with bursts only in full motion.
        run.Seconds(3);
        GameObject* target = GameObject::FindWithTag("Player");
        run.Striker()->transform()->SetPosition(target->transform()->position());
        int starBursts = 0;
        for (int i = 0; i < 150; ++i) {
            run.Frames(1);
            starBursts = std::max(starBursts, Count("CFX2_PickupStar"));
        }
        ASSERT_TRUE(run.Goal()->VictoryScreen.Get()->activeSelf());
        EXPECT_EQ(starBursts > 0, !reduced);
    }
}

TEST(ColourSafePalette, MeaningsStayApartUnderEachSimulatedDeficiency) {
    using engine::ColourVision;
    using W = ShellWidgets;
    // The meanings the interface tells by colour: the shell's button and switch tints, the power
    // meter's weakest, middle and strongest segments.
    struct Meaning {
        const char* what;
        engine::Color colour;
    };
    const std::vector<Meaning> shell = {{"cyan", W::kCyan},
                                        {"magenta", W::kMagenta},
                                        {"amber", W::kAmber},
                                        {"lime", W::kLime},
                                        {"violet", W::kViolet}};
    const std::vector<Meaning> meter = {{"weak", {0.25f, 1.f, 0.4f, 1}},
                                        {"middle", {1.f, 0.92f, 0.25f, 1}},
                                        {"strong", {1.f, 0.22f, 0.2f, 1}}};
    constexpr float kApart = 15;  // delta E: a different colour at a glance
    for (const auto* group : {&shell, &meter})
        for (size_t i = 0; i < group->size(); ++i)
            for (size_t j = i + 1; j < group->size(); ++j) {
                engine::Color a = Palette::Safe((*group)[i].colour), b = Palette::Safe((*group)[j].colour);
                for (auto d : ColourVision::kDeficiencies)
                    EXPECT_GE(
                        ColourVision::DeltaE(ColourVision::Simulate(a, d), ColourVision::Simulate(b, d)),
                        kApart)
                        << (*group)[i].what << " / " << (*group)[j].what << " with " << ColourVision::Name(d);
            }
    // Greys, whites and inks keep their colour; a dim tint stays dim.
    for (engine::Color grey :
         {engine::Color{1, 1, 1, 1}, W::kText, W::kMuted, engine::Color{0.45f, 0.47f, 0.58f, 1}})
        EXPECT_TRUE(Palette::Safe(grey) == grey);
    engine::Color dim = Palette::Safe({W::kCyan.r * 0.3f, W::kCyan.g * 0.3f, W::kCyan.b * 0.3f, 0.16f});
    EXPECT_LT(ColourVision::Lightness(dim), ColourVision::Lightness(Palette::Safe(W::kCyan)) - 20);
    EXPECT_FLOAT_EQ(dim.a, 0.16f);
}

TEST(ColourVision, TheSimulationsLoseWhatEachDeficiencyLoses) {
    using engine::ColourDeficiency;
    using engine::ColourVision;
    const engine::Color red{0.9f, 0.1f, 0.1f, 1}, green{0.35f, 0.55f, 0.05f, 1}, blue{0.1f, 0.3f, 0.95f, 1},
        teal{0.1f, 0.6f, 0.55f, 1};
    auto apart = [](engine::Color a, engine::Color b, ColourDeficiency d) {
        return ColourVision::DeltaE(ColourVision::Simulate(a, d), ColourVision::Simulate(b, d));
    };
    // Normal vision tells both pairs apart; red and green collapse for protanopes and deuteranopes,
    // blue and teal much more for tritanopes than for the others.
    EXPECT_GT(apart(red, green, ColourDeficiency::None), 40);
    EXPECT_LT(apart(red, green, ColourDeficiency::Protanopia),
              0.5f * apart(red, green, ColourDeficiency::None));
    EXPECT_LT(apart(red, green, ColourDeficiency::Deuteranopia),
              0.5f * apart(red, green, ColourDeficiency::None));
    EXPECT_LT(apart(blue, teal, ColourDeficiency::Tritanopia),
              apart(blue, teal, ColourDeficiency::Deuteranopia));
    // White and black are seen as they are.
    for (auto d : ColourVision::kDeficiencies) {
        EXPECT_LT(ColourVision::DeltaE(ColourVision::Simulate({1, 1, 1, 1}, d), {1, 1, 1, 1}), 1.5f);
        EXPECT_LT(ColourVision::DeltaE(ColourVision::Simulate({0, 0, 0, 1}, d), {0, 0, 0, 1}), 0.5f);
    }
}

}  // namespace
