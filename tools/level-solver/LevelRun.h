#pragma once
// One headless start of the game straight into one level, the way `kestrun --headless --scene
// PlayScene --level N` starts (the first scene with the service hub and the sound, then the play
// scene), and shots played into it through injected pointer input, as a player's finger would.
//
// The level solver and the solution replay test both play through this class, so what the solver
// finds is what the test checks. Header-only so that the game's tests, which link the game but not
// the app, can use it too.
//
// One LevelRun at a time per process: it owns the engine. Everything is deterministic: the frames
// are 1/60 s, the global random generator is seeded, and a fresh engine (with a fresh physics world)
// is made for every run, so a replay in another process gives the same result bit for bit.
//
// A shot is given as the drag in world units (what the aiming code measures, clamped to ±6 per
// axis) and the number of frames to wait before the press. The press lands where the whole drag
// stays on the screen; the finger first moves a few pixels to begin the drag (the aiming code
// takes the drag's origin where the drag begins), then travels the drag over a few frames and lifts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/GameStart.h"
#include "game/JsonSet_.h"
#include "game/LevelInfo.h"
#include "game/scenes/GameScenes.h"
#include "tools/level-solver/Gesture.h"

namespace levelsolver {

/// One shot: the drag in world units and the frames waited before the press.
struct Shot {
    engine::Vec2 drag;
    int wait = 0;
};

/// A level of a level pack, played the way the game opens one: its entry name and record text.
struct PackLevel {
    std::string name;
    std::string record;
};

/// What a shot (or the shots so far) led to.
struct ShotResult {
    bool goal = false;  // the level record was written: the striker reached the target
    int stars = 0;      // stars of the stored record (0 while no goal)
    engine::Vec2 rest;  // where the striker stands when the shot has ended
    long frames = 0;    // frames since the play scene started
    float closest = 0;  // nearest approach of the striker to the target during the shot
};

class LevelRun {
  public:
    /// Screen size the run's pointer positions refer to (the design size of a headless run).
    static constexpr int kScreenWidth = 540;
    static constexpr int kScreenHeight = 960;
    static constexpr float kFrame = 1.f / 60.f;
    /// The aiming code's limit per axis.
    static constexpr float kDragLimit = levelsolver::kDragLimit;
    /// A shot ends 3 s after its release; the run then steps this long before calling it over, so a
    /// striker nudged on by a slider still counts.
    static constexpr int kSettleFrames = 15;
    static constexpr int kShotFrames = 180;
    /// Frames over which the finger travels the drag.
    static constexpr int kDragFrames = 4;
    /// Frames without any movement after which a shot on a board without sliders is over.
    static constexpr int kStillFrames = 20;

    /// Starts the game in `level` with its preferences in `dataDir` (created; it should be fresh
    /// for a fresh player) and the random generator seeded with `seed`. With `pack`, the play scene
    /// opens on that pack level instead (`level` then only numbers it for the caller).
    LevelRun(int level, const std::string& dataDir, std::uint32_t seed = 1,
             engine::LogLevel logLevel = engine::LogLevel::Error,
             std::optional<PackLevel> pack = std::nullopt)
        : level_(level), pack_(pack.has_value()) {
        engine::Debug::SetLevel(logLevel);
        engine::Application::ResetRunState();
        kestrun::StartOptions start;
        start.dataDir = dataDir;
        start.seed = seed;
        start.width = kScreenWidth;
        start.height = kScreenHeight;
        engine_ = kestrun::StartGame(start, &error_);
        if (!error_.empty()) return;
        input_ = engine_->GetSystem<engine::InputSystem>();
        game::ApplyStartOptions(level);
        auto names = engine_->SceneNames();
        if (names.empty() || !engine_->HasScene("PlayScene") || !input_) {
            error_ = "the game has no play scene or no input";
            return;
        }
        if (names.front() != "PlayScene") engine_->LoadSceneNow(names.front());
        if (pack) JsonSet_::PlayPackLevel(pack->name, pack->record);
        engine_->LoadSceneNow("PlayScene");
        Step(1);
    }

    ~LevelRun() {
        if (engine_) engine_->Shutdown();
        engine_.reset();
        engine::PlayerPrefs::Close();
    }
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    engine::Engine& engine() { return *engine_; }
    int level() const { return level_; }
    /// The screen points of the last shot played and the frame of its press.
    const Gesture& lastGesture() const { return lastGesture_; }
    long lastPressFrame() const { return pressFrame_; }
    /// Frames run since the play scene was loaded.
    long frame() const { return frame_; }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine_->Frame(kFrame);
            ++frame_;
        }
    }

    /// The goal's record of this level, as the game stored it; 0 stars while there is none. A pack
    /// level stores nothing: its stars are the ones the goal gives for the moves made.
    int StoredStars() const {
        if (pack_) return GoalReached() ? CheckCollision::StoredStars(DragFromAnywhere::MovesCount) : 0;
        auto record = LevelInfo::GetLevelInfo(level_);
        return record ? record->stars : 0;
    }
    bool GoalReached() const {
        // A fresh engine starts the count of goals at 0.
        return pack_ ? CheckCollision::GameCounter > 0
                     : engine::PlayerPrefs::HasKey("Level" + std::to_string(level_));
    }

    engine::GameObject* Striker() const { return engine::GameObject::FindWithTag("Striker"); }
    engine::Vec2 StrikerPosition() const {
        auto* s = Striker();
        if (!s) return {};
        engine::Vec3 p = s->transform()->position();
        return {p.x, p.y};
    }

    /// The play camera's mapping between screen pixels and the board (identity without a camera).
    ScreenMap Map() const {
        engine::Camera* cam = engine::Camera::main();
        return cam ? ScreenMap::Of(*cam) : ScreenMap{};
    }
    /// Pixels the finger moves before the drag begins.
    float LeadPixels() const { return 1.5f * DragThresholdPixels(); }

    /// Lays a drag of `drag` world units out on the screen (LayOut).
    Gesture Layout(engine::Vec2 drag) const {
        return LayOut(Map(), drag, LeadPixels(), kScreenWidth, kScreenHeight);
    }

    /// Whether the whole gesture of `drag` stays `margin` pixels inside the screen.
    bool Fits(engine::Vec2 drag, float margin = 4) const {
        return OnScreen(Layout(drag), kScreenWidth, kScreenHeight, margin);
    }

    /// Waits shot.wait frames, drags and releases; then steps until the goal is stored or the shot
    /// has ended and settled. The press lands on frame frame() + wait + 1, the drag begins one frame
    /// later, and the finger lifts on the last of the kDragFrames frames that follow: the input script
    /// "@F drag PRESS -> BEGIN frames 1 -> RELEASE frames kDragFrames" does the same.
    ///
    /// stopWhenStill ends the wait early once the striker has not moved for a while: only for
    /// boards without sliders, where nothing else could still push it.
    ShotResult Play(const Shot& shot, bool stopWhenStill = false) {
        Step(std::max(0, shot.wait));
        return PlayGesture(Layout(shot.drag), stopWhenStill);
    }

    /// The same with the gesture's pixels given, pressed on the next frame.
    ShotResult PlayGesture(const Gesture& g, bool stopWhenStill = false) {
        lastGesture_ = g;
        pressFrame_ = frame_ + 1;
        input_->InjectPress(g.press);
        Step(1);
        input_->InjectMove(g.begin);
        Step(1);
        for (int i = 1; i <= kDragFrames; ++i) {
            float t = static_cast<float>(i) / kDragFrames;
            input_->InjectMove(g.begin + (g.release - g.begin) * t);
            if (i == kDragFrames) input_->InjectRelease(g.release);
            Step(1);
        }
        ShotResult r;
        r.closest = Distance();
        engine::Vec2 last = StrikerPosition();
        int still = 0;
        for (int i = 0; i < kShotFrames + kSettleFrames && !GoalReached(); ++i) {
            Step(1);
            r.closest = std::min(r.closest, Distance());
            engine::Vec2 now = StrikerPosition();
            still = now == last ? still + 1 : 0;
            last = now;
            if (stopWhenStill && still >= kStillFrames) break;
        }
        r.goal = GoalReached();
        if (r.goal) r.closest = 0;
        r.stars = StoredStars();
        r.rest = StrikerPosition();
        r.frames = frame_;
        return r;
    }

    /// Distance from the striker to the target (world units); large when either is missing.
    float Distance() const {
        auto* s = Striker();
        auto* t = engine::GameObject::FindWithTag("Player");
        if (!s || !t) return 1e9f;
        engine::Vec3 a = s->transform()->position(), b = t->transform()->position();
        return std::hypot(a.x - b.x, a.y - b.y);
    }

    /// Frames from a shot's press to its release.
    static constexpr int PressToRelease() { return kDragFrames + 1; }

  private:
    float DragThresholdPixels() const {
        auto* events = engine::EventSystem::current();
        return events ? events->DragThresholdPixels() : 5.f;
    }

    int level_ = 0;
    bool pack_ = false;
    std::string error_;
    std::unique_ptr<engine::Engine> engine_;
    engine::InputSystem* input_ = nullptr;
    long frame_ = 0;
    Gesture lastGesture_;
    long pressFrame_ = 0;
};

}  // namespace levelsolver
