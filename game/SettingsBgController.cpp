/*
 * Sets one of two triggers on the Animator beside it, and does nothing when there is none.
 */
#include "game/SettingsBgController.h"

#include "engine/anim/Animator.h"

void SettingsBgController::SetInitialBg() {
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Initial");
}

void SettingsBgController::SetFinalBg() {
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Final");
}
