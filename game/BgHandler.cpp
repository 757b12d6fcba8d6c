#include "game/BgHandler.h"

#include <cmath>

#include "engine/Transform.h"
#include "game/ScreenSize.h"

float BgHandler::CoverScale() const {
    float w = ScreenSize::GetScreenToWorldWidth();
    if (heightPerWidth > 0) {
        const float tall = ScreenSize::GetScreenToWorldHeight() / heightPerWidth;
        if (tall > w + 1e-3f) w = tall;
    }
    return w;
}

void BgHandler::Start() {
    float w = CoverScale();
    transform()->SetLocalScale({w, w, w});
}

void BgHandler::LateUpdate() {
    // After a window resize the view has another size: the background follows it.
    float w = CoverScale();
    if (w > 0 && std::fabs(w - transform()->localScale().x) > 1e-3f) transform()->SetLocalScale({w, w, w});
}
