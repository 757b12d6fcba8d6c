/*
 * Turns a resource path into a Font that holds just that path and the located file's, parsing
 * nothing here.
 */
#include "engine/Font.h"

#include "engine/Resources.h"

namespace engine {

std::shared_ptr<Font> Font::Load(const std::string& resourcePath) {
    std::string file = Resources::Locate(resourcePath, {".ttf", ".otf"});
    if (file.empty()) return nullptr;
    auto font = std::make_shared<Font>();
    font->name = resourcePath;
    font->path = file;
    return font;
}

}  // namespace engine
