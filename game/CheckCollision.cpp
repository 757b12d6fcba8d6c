/*
 * Completes a level once and then runs its closing panel. OnGoal is the entry for both a striker
 * in the trigger and a skip granted by an ad, and it settles record and coins before the panel
 * opens. LevelCompleteVisible then reads what OnGoal left (EARNED_COINS and the static
 * MovesCount), and PanelDelay leads to GameOver, which opens the panel if IsGameOver is still set.
 * From there two chains run side by side, each a method and a delay routine that call each other:
 * AnimateStars with AddDelay, and animateCoinsText with CountUpDelay.
 */
#include "game/CheckCollision.h"

#include <string>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/StaticResets.h"
#include "engine/Transform.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/JsonSet_.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Accessibility.h"
#include "game/CoinsHandler.h"
#include "game/DragFromAnywhere.h"
#include "game/Level.h"
#include "game/LevelInfo.h"
#include "game/LevelSelector.h"
#include "game/PrefsHandler.h"
#include "game/SceneSwitch.h"
#include "game/Services.h"
#include "plugin/ads/AdManager.h"

bool CheckCollision::IsGameOver = false;
engine::WeakRef<CheckCollision> CheckCollision::Instance;
int CheckCollision::GameCounter = 0;

KESTRUN_STATIC_RESET(CheckCollision, [] {
    CheckCollision::IsGameOver = false;
    CheckCollision::Instance.Reset();
    CheckCollision::GameCounter = 0;
});

namespace {

// The scene that is not one of the game's four and where the goal stays inert.
constexpr int kInertSceneBuildIndex = 9;
constexpr float kStarInterval = 0.4f;
constexpr float kCountUpInterval = 0.04f;

}  // namespace

// Kept apart from ShownStars because of 0 moves: this one gives 2, which is saved and paid, while
// the panel lights 1.
int CheckCollision::StoredStars(int moves) {
    if (moves == 1) return 3;
    if (moves == 2) return 2;
    if (moves >= 3) return 1;
    return 2;  // reached without a shot
}

int CheckCollision::ShownStars(int moves) {
    if (moves == 1) return 3;
    if (moves == 2) return 2;
    return 1;
}

void CheckCollision::Start() {
    if (engine::Engine* e = engine::Engine::CurrentOrNull();
        e && e->activeScene() && e->activeScene()->buildIndex() == kInertSceneBuildIndex)
        gameObject()->SetActive(false);
    Instance = this;
    movementScript = std::make_unique<MovementScript>();
}

void CheckCollision::OnTriggerEnter2D(engine::Collider2D* other) {
    OnGoal(other);
}

void CheckCollision::OnGoal(engine::Collider2D* col) {
    // A collider already being destroyed is not treated as null: it is turned away below even with
    // skipLevel set, because the skip path requires a real nullptr.
    const bool live = col && !col->IsDestroyRequested() && !col->gameObject()->IsDestroyRequested();
    if (!live && !(col == nullptr && skipLevel)) return;
    // A level completes once per play: a skip answered after the striker got in, or the striker
    // getting in under a skip's ad, finds the level done already.
    if (goalReached_) return;

    engine::GameObject* entering = nullptr;
    engine::Rigidbody2D* body = nullptr;
    if (live) {
        // A collider may sit on a child of the body's object, so the tag test and the pull-in use
        // the body's owner where there is one.
        body = col->attachedRigidbody();
        entering = body ? body->gameObject() : col->gameObject();
        // Only the striker reaches the goal: an obstacle sliding across the target neither
        // completes the level nor moves the saved progress or the interstitial pacing on.
        if (!entering->CompareTag("Striker")) return;
    }
    // Set after the tag test, so an obstacle does not use up the one completion, and before any
    // saving, so a second call cannot pay again.
    goalReached_ = true;

    const int level = LevelSelector::SELECTED_LEVEL;
    // A level of a pack is not one of the numbered levels: it moves no saved progress.
    const bool packLevel = JsonSet_::PlayingPackLevel();
    if (!packLevel) {
        // Progress points to the level after this one and wraps: with 10 levels, finishing 9
        // stores 10 and finishing 10 stores 1.
        engine::PlayerPrefs::SetInt(PrefsHandler::LAST_PLAYER_LEVEL,
                                    level == LevelSelector::numberOfLevels ? 1 : level + 1);
        engine::PlayerPrefs::Save();
    }
    ++GameCounter;
    // Stops the physics motion so that it does not compete with the tween that moves the striker
    // next.
    if (body) body->SetVelocity({0, 0});

    // The goal fires once.
    if (auto* circle = GetComponent<engine::CircleCollider2D>()) circle->SetEnabled(false);
    IsGameOver = true;
    if (live) {
        const engine::Vec3 goal = transform()->position();
        if (!movementScript) movementScript = std::make_unique<MovementScript>();
        movementScript->TweenMove(entering, goal.x, goal.y, kPullInTime);
        DragFromAnywhere::StrikerInMovement = true;
    } else {
        // Must precede the record below and LevelCompleteVisible: both derive stars from
        // MovesCount, and 1 gives three.
        DragFromAnywhere::MovesCount = 1;  // a skipped level counts as done in one move
    }

    if (packLevel) {
        // Zero makes LevelCompleteVisible hide the doubling offer and animateCoinsText stop at
        // once; the panel itself still opens.
        EARNED_COINS = 0;
        return;
    }

    Level record;
    record.levelNo = level;
    record.stars = StoredStars(DragFromAnywhere::MovesCount);

    Services::LogLevelEvent("Level Completed", level);

    int gain = 0;
    if (auto old = LevelInfo::GetLevelInfo(level)) {
        if (old->stars >= record.stars) return;  // nothing better: nothing saved, nothing paid
        LevelInfo::SaveLevelInfo(record);
        // Pays the improvement alone: going from one star (25) to three (100) gives 75.
        gain = PrefsHandler::StarValue(record.stars) - PrefsHandler::StarValue(old->stars);
    } else {
        LevelInfo::SaveLevelInfo(record);
        gain = PrefsHandler::StarValue(record.stars);
    }
    EARNED_COINS = gain;
    CoinsHandler::CreditCoins(gain);
}

void CheckCollision::LevelCompleteVisible() {
    earnedStars = ShownStars(DragFromAnywhere::MovesCount);
    engine::GameObject* offer = RewardAdPanel.Get();
    if (EARNED_COINS != 0) {
        if (offer) offer->SetActive(true);
        // Starts a gain of 100 at 75 and one of 50 at 25, so that each, like a gain of 25 from 0,
        // needs 25 steps, about 1 s. An improvement worth 75 counts from 0 and takes about 3 s.
        animateCoinsCounter = EARNED_COINS == 100 ? 75 : EARNED_COINS == 50 ? 25 : 0;
    } else if (offer) {
        offer->SetActive(false);
    }
    StartRoutine(PanelDelay(kPanelDelay));
}

void CheckCollision::GameOver() {
    if (!IsGameOver) return;
    // Clearing the flag makes a second call return above, so the two animation chains are not
    // started twice.
    IsGameOver = false;
    if (engine::GameObject* overlay = OverlayScreen.Get()) overlay->SetActive(false);
    if (engine::GameObject* panel = VictoryScreen.Get()) panel->SetActive(true);
    CoinsHandler::UpdateScreen();  // the panel's own counter, now that the overlay's is hidden
    Services::PlaySfx("LevelComplete");
    animatedStars = 0;
    StartRoutine(AddDelay());
    animateCoinsText();
    Services::PlaySfx("CoinTrail");
}

// Lights one slot per call and schedules the next through AddDelay. The call after the last star
// finds animatedStars equal to earnedStars and schedules nothing, which ends the chain.
void CheckCollision::AnimateStars() {
    engine::GameObject* panel = VictoryScreen.Get();
    engine::Transform* slots = panel ? panel->transform()->Find("Panel/Stars") : nullptr;
    if (animatedStars < earnedStars) {
        engine::Transform* slot =
            slots && animatedStars < slots->childCount() ? slots->GetChild(animatedStars) : nullptr;
        if (!slot) engine::Debug::LogWarning("CheckCollision: no star slot " + std::to_string(animatedStars));
        const engine::Prefab* burstPrefab = engine::Resources::FindPrefab(kStarBurstPrefab);
        if (Accessibility::reducedMotion()) {
            // Reduced motion: the stars fill without their bursts.
        } else if (burstPrefab && panel && panel->transform()->childCount() > 0) {
            if (engine::GameObject* burst = engine::Instantiate(*burstPrefab)) {
                burst->transform()->SetParent(panel->transform()->GetChild(0), false);
                if (slot) burst->transform()->SetPosition(slot->position());
                burst->transform()->SetAsLastSibling();
            }
        } else if (!burstPrefab) {
            engine::Debug::LogWarning(std::string("CheckCollision: no template ") + kStarBurstPrefab);
        }
        if (slot)
            if (auto* image = slot->gameObject()->GetComponent<engine::Image>()) image->sprite = FilledStar;
        // Advances even when the slot is missing; otherwise the chain would retry the same star
        // without end.
        ++animatedStars;
        StartRoutine(AddDelay());
    }
    engine::Debug::Log("Animating Stars...");
}

// Counts one coin per call until the gain is reached; starting from 75, the label runs from "+76"
// to "+100". A gain of 0 returns at once and leaves the label as it was.
void CheckCollision::animateCoinsText() {
    if (animateCoinsCounter >= EARNED_COINS) return;
    ++animateCoinsCounter;
    if (engine::Text* label = ScoreText.Get()) label->text = "+" + std::to_string(animateCoinsCounter);
    StartRoutine(CountUpDelay());
}

engine::Routine CheckCollision::PanelDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    GameOver();
}

engine::Routine CheckCollision::AddDelay() {
    co_await engine::WaitForSeconds(kStarInterval);
    AnimateStars();
}

engine::Routine CheckCollision::CountUpDelay() {
    co_await engine::WaitForSeconds(kCountUpInterval);
    animateCoinsText();
}

// Completes nothing by itself: that waits for the ad's answer, and goalReached_ is tested again
// then.
void CheckCollision::SkipLevel() {
    if (!SceneSwitch::Enabled || goalReached_) {
        engine::Debug::Log("Exit");
        return;
    }
    Services::PlaySfx("Select");
    engine::WeakRef<CheckCollision> self(this);
    if (auto* ads = Services::Ads()) {
        ads->ShowRewardAd(
            [self](bool earned) {
                CheckCollision* goal = self.Get();
                if (!goal) return;  // the play scene has gone since the ad started
                if (earned) {
                    goal->SkipLevel_OK();
                } else {
                    goal->SkipLevel_NO();
                }
            },
            false);
    }
}

void CheckCollision::SkipLevel_OK() {
    engine::Debug::Log("SkipLevel_OK Ad Success 1");
    if (goalReached_) return;  // the striker got in while the ad played: the level is done
    IsGameOver = true;
    Services::PlaySfx("LevelComplete");
    // OnGoal ignores a null collider unless this is set, so it comes first.
    skipLevel = true;
    OnGoal(nullptr);
    // No striker glides in on a skip, so this is called directly, after OnGoal has set the coins
    // and the move count it reads.
    LevelCompleteVisible();
}

void CheckCollision::SkipLevel_NO() {
    engine::Debug::Log("SkipLevel_NO Ad Failed");
}

void CheckCollision::ShowRewardAd() {
    engine::WeakRef<CheckCollision> self(this);
    if (auto* ads = Services::Ads()) {
        ads->ShowRewardAd(
            [self](bool earned) {
                CheckCollision* goal = self.Get();
                if (!goal) return;
                if (earned) {
                    goal->OnRewardAdSuccess();
                } else {
                    goal->OnRewardAdFailed();
                }
            },
            false);
    }
}

void CheckCollision::OnRewardAdSuccess() {
    engine::Debug::Log("Reward Ad Success");
    // Read before the credit, because the count-up starts from the old balance.
    const int before = CoinsHandler::GetCoins();
    CoinsHandler::CreditCoins(EARNED_COINS);
    if (auto* panel = RewardAdPanel.Get()) panel->SetActive(false);
    // The panel shows what the doubling paid: the gain counts up to twice itself and the balance
    // beside it to the new balance (saved already).
    StartRoutine(DoublingCountUp(before, CoinsHandler::GetCoins()));
}

// Moves the display alone. A gain of 50 on a balance of 200 shows "+52" and 202 after the first
// step and ends at "+100" and 250; multiplying before dividing makes the last step land exactly on
// the targets.
engine::Routine CheckCollision::DoublingCountUp(int balanceBefore, int balanceAfter) {
    const int from = EARNED_COINS, to = 2 * EARNED_COINS;
    CoinsHandler::ShowOnScreen(balanceBefore);
    for (int step = 1; step <= kDoublingSteps; ++step) {
        co_await engine::WaitForSeconds(kCountUpInterval);
        if (engine::Text* label = ScoreText.Get())
            label->text = "+" + std::to_string(from + (to - from) * step / kDoublingSteps);
        const long long shown =
            balanceBefore + static_cast<long long>(balanceAfter - balanceBefore) * step / kDoublingSteps;
        CoinsHandler::ShowOnScreen(static_cast<int>(shown));
    }
}

// The offer stays up for another try; nothing is credited.
void CheckCollision::OnRewardAdFailed() {
    engine::Debug::Log("Reward Ad Failed");
    if (auto* panel = RewardAdPanel.Get()) panel->SetActive(true);
}
