/*
 * Answers width and height from the open Display when there is one, and from a stored fallback
 * pair otherwise. The display is looked up again on each call, so the source can change between
 * calls; SetSize touches only the fallback.
 */
#include "engine/input/Screen.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/StaticResets.h"
#include "engine/platform/Display.h"

namespace engine {

namespace {
constexpr int kDefaultWidth = 540, kDefaultHeight = 960;
int g_width = kDefaultWidth, g_height = kDefaultHeight;

const Display* OpenDisplay() {
    Engine* e = Engine::CurrentOrNull();
    const Display* d = e ? e->GetSystem<Display>() : nullptr;
    // A display with a zero side counts as absent, so both getters switch to the fallback
    // together.
    return d && d->isOpen() && d->width() > 0 && d->height() > 0 ? d : nullptr;
}
}  // namespace

KESTRUN_STATIC_RESET(Screen, [] {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
});

int Screen::width() {
    const Display* d = OpenDisplay();
    return d ? d->width() : g_width;
}

int Screen::height() {
    const Display* d = OpenDisplay();
    return d ? d->height() : g_height;
}

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Debug::LogError("Screen size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is not usable; keeping " + std::to_string(g_width) + "x" +
                        std::to_string(g_height));
        return;
    }
    g_width = width;
    g_height = height;
}

}  // namespace engine
