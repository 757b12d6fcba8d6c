#pragma once
// Moves the level pages with the finger and, when it lifts, glides them to the next or previous
// page or back to the current one. LevelSelector adds it to the page strip at run time.
//
// Positions are world positions of the strip, which for UI are screen pixels: one page is one
// screen width. A swipe shorter than percentThreshold of the screen width changes no page. The
// page shown is kept for the run in AudioHandler::LevelLastPage, so coming back from a level
// reopens it.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"

namespace engine {
class Image;
}

class PageSwiper : public engine::Behaviour, public engine::IDragHandler, public engine::IEndDragHandler {
  public:
    engine::Vec3 panelLocation;
    engine::Vec3 newLocation;
    float percentThreshold = 0.2f;
    /// Seconds of the glide to the resting position.
    float easing = 0.2f;
    int totalPages = 1;
    /// 1-based page shown.
    int currentPage = 1;

    /// One dot per page (LevelSelector makes them); the current one is lit.
    std::vector<engine::WeakRef<engine::Image>> pageDots;
    /// The hint that more pages follow; hidden on the last page.
    engine::WeakRef<engine::GameObject> swipeHint;
    engine::Color dotOn{0.35f, 0.95f, 1.f, 1.f};
    engine::Color dotOff{0.45f, 0.5f, 0.7f, 0.45f};

    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;
    /// Glides to the next page (towards > 0), the previous one (< 0) or back to the current one.
    void TurnPage(int towards);
    /// Glides the strip from startPos to endPos in `seconds`, smoothstep-shaped.
    engine::Routine SmoothMove(engine::Vec3 startPos, engine::Vec3 endPos, float seconds);
    /// Lights the dot of the current page.
    void ShowPageDots();

    void Start() override;

  private:
    engine::RoutineHandle glide_;
};
