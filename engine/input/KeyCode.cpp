/*
 * Converts keys to names and back through SDL's own name lookups.
 */
#include "engine/input/KeyCode.h"

#include <SDL_keyboard.h>

namespace engine {

bool KeyCodeFromName(std::string_view name, KeyCode& out) {
    if (name.empty()) return false;
    SDL_Keycode k = SDL_GetKeyFromName(std::string(name).c_str());
    if (k == SDLK_UNKNOWN) return false;
    out = static_cast<KeyCode>(k);
    return true;
}

std::string KeyCodeName(KeyCode key) {
    const char* n = SDL_GetKeyName(static_cast<SDL_Keycode>(key));
    // SDL gives an empty string for a key without a name.
    return n && *n ? n : "Unknown";
}

}  // namespace engine
