#pragma once
// A text label. Holds what to show; the UI renderer draws it.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    int fontSize = 48;  // in canvas units (the 1080 x 1920 design resolution)
};

}  // namespace engine
