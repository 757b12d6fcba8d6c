#pragma once
// The goal, on the target (tag "Player") with a circular trigger. When the striker enters it the
// level is complete: the moves give the stars, the level record and the coin balance are saved
// at once, "Level Completed" is logged, the striker is pulled into the target in 0.25 s, and then
// the level-complete panel opens: the earned stars light one by one (0.4 s apart) and the coin
// gain counts up (0.04 s a step). The level skip completes a level through the same OnGoal.
// Only the striker counts (an obstacle sliding across the target changes nothing), and a level
// completes once per play, whichever of the striker and a skip's ad answer comes first.
//
// Stars by M, the moves at the goal:    M = 1   M = 2   M >= 3   M = 0 (no shot)
//   stored in the record and paid         3       2       1        2
//   shown on the panel                    3       2       1        1
// The gain is the star value of the new stars (100, 50, 25) minus that of a stored record's,
// and nothing when the record already has as many stars or more.
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/render/Sprite.h"
#include "game/MovementScript.h"

namespace engine {
class Collider2D;
class GameObject;
class Text;
}  // namespace engine

class CheckCollision : public engine::Behaviour {
  public:
    /// Seconds between the end of the pull-in and the panel.
    static constexpr float kPanelDelay = 0.25f;
    /// Seconds the striker takes to glide into the target.
    static constexpr float kPullInTime = 0.25f;
    /// Template of the burst shown on a star as it lights.
    static constexpr const char* kStarBurstPrefab = "Prefabs/CFX2_PickupStar";

    /// Set when the goal is reached; GameOver consumes it once.
    static bool IsGameOver;
    /// The level-complete panel. Its first child is the parent of the star bursts; its descendant
    /// "Panel/Stars" holds one image per star slot (three).
    engine::WeakRef<engine::GameObject> VictoryScreen;
    /// The in-play overlay, hidden when the panel opens.
    engine::WeakRef<engine::GameObject> OverlayScreen;
    /// Picture of an earned star.
    engine::SpritePtr FilledStar;
    /// Shows the coin gain as "+" and the running count.
    engine::WeakRef<engine::Text> ScoreText;
    /// The offer to double the coin gain for a rewarded ad; shown only when coins were earned.
    engine::WeakRef<engine::GameObject> RewardAdPanel;
    /// The goal of the current play scene.
    static engine::WeakRef<CheckCollision> Instance;
    std::unique_ptr<MovementScript> movementScript;
    /// Goal-trigger entries since the app started (paces interstitials); never reset in a run.
    static int GameCounter;
    /// Coins credited at this goal; 0 when the result earned nothing.
    int EARNED_COINS = 0;
    /// Star slots lit so far on the panel.
    int animatedStars = 0;
    /// Stars shown on the panel.
    int earnedStars = 0;
    /// The level is being completed by the level skip.
    bool skipLevel = false;
    /// Current value of the coin count-up.
    int animateCoinsCounter = 0;

    /// Stars stored and paid for M moves, and stars shown on the panel (see the top of the file).
    static int StoredStars(int moves);
    static int ShownStars(int moves);

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    /// Goal entry with the entering collider, or nullptr from the level skip (then only with
    /// skipLevel set). Saves the result; see the top of the file.
    void OnGoal(engine::Collider2D* col);
    /// The pull-in has ended (or the level skip asks): stars to show, reward offer, panel delay.
    void LevelCompleteVisible();
    /// Opens the panel once per goal: overlay hidden, panel shown, stars and count-up started.
    void GameOver();
    /// Lights the next star slot, 0.4 s after the one before.
    void AnimateStars();
    /// One step of the coin count-up.
    void animateCoinsText();

    // Rewarded ads: the skip button during play completes the level as if in one move; the
    // doubling button on the offer panel credits the gain once more. Both go through the hub's ads
    // facade; its answer arrives on a later frame, so the callbacks hold weak references.
    void SkipLevel();
    void SkipLevel_OK();
    void SkipLevel_NO();
    void ShowRewardAd();
    void OnRewardAdSuccess();
    void OnRewardAdFailed();

    /// Steps of the count-up that shows a doubling: the gain to twice the gain on ScoreText, the
    /// balance from before to after on the coin counter, 0.04 s a step.
    static constexpr int kDoublingSteps = 25;

    engine::Routine PanelDelay(float seconds);
    engine::Routine AddDelay();
    engine::Routine CountUpDelay();

    /// The level has been completed in this play (by the striker or by the skip).
    bool goalReached() const { return goalReached_; }

  private:
    engine::Routine DoublingCountUp(int balanceBefore, int balanceAfter);
    bool goalReached_ = false;
};
