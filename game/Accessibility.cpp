/*
 * Each setter goes through Store, which saves 1 or 0 and then calls Apply; Apply reads the
 * preferences back, so no second copy of a setting is held here.
 */
#include "game/Accessibility.h"

#include "engine/PlayerPrefs.h"
#include "engine/anim/Animator.h"
#include "engine/render/Graphics.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "game/Palette.h"

namespace {

bool On(const std::string& key) {
    return engine::PlayerPrefs::GetInt(key, 0) == 1;
}

void Store(const std::string& key, bool on) {
    engine::PlayerPrefs::SetInt(key, on ? 1 : 0);
    engine::PlayerPrefs::Save();
    // Has to follow SetInt: Apply reads the keys again and would otherwise hand the engine the old
    // values.
    Accessibility::Apply();
}

}  // namespace

bool Accessibility::colourSafePalette() {
    return On(COLOUR_SAFE_PALETTE);
}
bool Accessibility::reducedMotion() {
    return On(REDUCED_MOTION);
}
bool Accessibility::largerText() {
    return On(LARGER_TEXT);
}
void Accessibility::SetColourSafePalette(bool on) {
    Store(COLOUR_SAFE_PALETTE, on);
}
void Accessibility::SetReducedMotion(bool on) {
    Store(REDUCED_MOTION, on);
}
void Accessibility::SetLargerText(bool on) {
    Store(LARGER_TEXT, on);
}

void Accessibility::Apply() {
    // Plain assignments rather than products, so repeated calls do not add up and switching a
    // setting off puts 1 back.
    engine::Text::sizeScale = largerText() ? kTextStep : 1.f;
    const bool calm = reducedMotion();
    engine::TweenSystem::durationScale = calm ? kReducedTweenScale : 1.f;
    engine::Animator::loopingSpeed = calm ? kReducedLoopSpeed : 1.f;
    Palette::Apply(colourSafePalette());
}
