#include "game/BgHandler.h"

#include "engine/Transform.h"
#include "game/ScreenSize.h"

void BgHandler::Start() {
    float w = ScreenSize::GetScreenToWorldWidth();
    transform()->SetLocalScale({w, w, w});
}
