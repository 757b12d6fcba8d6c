#include "game/BgHandler.h"

#include <cmath>

#include "engine/Transform.h"
#include "game/ScreenSize.h"

void BgHandler::Start() {
    float w = ScreenSize::GetScreenToWorldWidth();
    transform()->SetLocalScale({w, w, w});
}

void BgHandler::LateUpdate() {
    // After a window resize the view has another width: the background follows it.
    float w = ScreenSize::GetScreenToWorldWidth();
    if (w > 0 && std::fabs(w - transform()->localScale().x) > 1e-3f) transform()->SetLocalScale({w, w, w});
}
