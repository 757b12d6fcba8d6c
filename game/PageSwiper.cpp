/*
 * Moves the strip relative to panelLocation, the resting position of the current page. A drag
 * offsets the strip from it by the finger's travel; the end of a drag and the navigator's edge
 * handler both go through TurnPage, which shifts the resting position by one screen width if a
 * page exists there and then starts a glide to it. totalPages must be set before Start runs,
 * because the remembered page is checked against it.
 */
#include "game/PageSwiper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "game/AudioHandler.h"

namespace {
float ScreenWidth() {
    return static_cast<float>(engine::Screen::width());
}
}  // namespace

void PageSwiper::Start() {
    currentPage = AudioHandler::LevelLastPage;
    engine::Debug::Log("Last Page == " + std::to_string(currentPage));
    if (auto* rt = GetComponent<engine::RectTransform>()) rt->SyncChain();
    // The position found here counts as that of page 1; the other pages' positions are derived
    // from it.
    panelLocation = transform()->position();
    newLocation = panelLocation;
    if (currentPage != 1) {
        // A page remembered from a longer strip (or a bad value) opens the nearest real page.
        if (currentPage < 1 || currentPage > totalPages) {
            engine::Debug::LogWarning("PageSwiper: page " + std::to_string(currentPage) + " does not exist");
            // The inner max keeps the upper bound at 1 or more, as std::clamp needs; a totalPages
            // of 0 gives page 1.
            currentPage = std::clamp(currentPage, 1, std::max(totalPages, 1));
            AudioHandler::LevelLastPage = currentPage;
        }
        // On a screen 1080 pixels wide, page 3 rests 2160 pixels left of page 1.
        newLocation.x -= ScreenWidth() * static_cast<float>(currentPage - 1);
        transform()->SetPosition(newLocation);
        panelLocation = newLocation;
    }
    ShowPageDots();
    // The keyboard's and controller's left and right at the edge of a page turn it.
    if (auto* nav = engine::FocusNavigator::current()) {
        // The navigator keeps the handler, so it holds a weak reference and checks that the swiper
        // still exists and is enabled.
        engine::WeakRef<PageSwiper> self(this);
        nav->AddEdgeHandler(this, [self](engine::Vec2 direction) {
            PageSwiper* s = self.Get();
            if (s && s->isActiveAndEnabled() && direction.x != 0) s->TurnPage(direction.x > 0 ? 1 : -1);
        });
    }
}

void PageSwiper::OnDrag(engine::PointerEventData& data) {
    // A running glide would overwrite the dragged position in the next frame.
    if (glide_) {
        StopRoutine(glide_);
        glide_ = {};
    }
    // Measured from the press point and applied to the resting position, so successive drag events
    // do not add up. A press at 800 now at 700 puts the strip 100 pixels left of its rest.
    float difference = data.pressPosition.x - data.position.x;
    transform()->SetPosition(panelLocation - engine::Vec3{difference, 0, 0});
}

void PageSwiper::OnEndDrag(engine::PointerEventData& data) {
    // Positive when the finger went left, which asks for the next page: from 800 to 500 on a 1000
    // pixel screen gives 0.3.
    float percentage = (data.pressPosition.x - data.position.x) / ScreenWidth();
    int towards = 0;
    if (std::fabs(percentage) >= percentThreshold) towards = percentage > 0 ? 1 : -1;
    TurnPage(towards);
}

void PageSwiper::TurnPage(int towards) {
    newLocation = panelLocation;
    bool changed = false;
    if (towards > 0 && currentPage < totalPages) {
        currentPage += 1;
        AudioHandler::LevelLastPage = currentPage;
        engine::Debug::Log("Current Page: >>>>> " + std::to_string(currentPage));
        newLocation += engine::Vec3{-ScreenWidth(), 0, 0};
        changed = true;
    } else if (towards < 0 && currentPage > 1) {
        currentPage -= 1;
        AudioHandler::LevelLastPage = currentPage;
        engine::Debug::Log("Current Page: <<<<<< " + std::to_string(currentPage));
        newLocation += engine::Vec3{ScreenWidth(), 0, 0};
        changed = true;
    }
    // The resting position jumps at once while the strip follows, so a second turn during a glide
    // counts from the target page. Past the first or last page it stays, and the glide brings the
    // strip back.
    if (changed) panelLocation = newLocation;
    ShowPageDots();
    if (glide_) StopRoutine(glide_);
    glide_ = StartRoutine(SmoothMove(transform()->position(), panelLocation, easing));
}

engine::Routine PageSwiper::SmoothMove(engine::Vec3 startPos, engine::Vec3 endPos, float seconds) {
    float t = 0;
    while (t <= 1) {
        // t passes 1 before the loop ends, and the clamp makes that last step land on endPos. A
        // duration of zero or less adds 2 and arrives in the first step.
        t += seconds > 0 ? engine::Time::deltaTime() / seconds : 2.f;
        float c = std::clamp(t, 0.f, 1.f);
        float s = c * c * (3 - 2 * c);
        transform()->SetPosition(startPos + (endPos - startPos) * s);
        co_await engine::NextFrame();
    }
}

void PageSwiper::ShowPageDots() {
    if (engine::GameObject* hint = swipeHint.Get()) hint->SetActive(currentPage < totalPages);
    for (size_t i = 0; i < pageDots.size(); ++i) {
        engine::Image* dot = pageDots[i].Get();
        if (!dot) continue;
        bool on = static_cast<int>(i) + 1 == currentPage;
        dot->color = on ? dotOn : dotOff;
        if (auto* rt = dot->GetComponent<engine::RectTransform>())
            rt->SetSizeDelta(on ? engine::Vec2{40, 40} : engine::Vec2{28, 28});
    }
}
