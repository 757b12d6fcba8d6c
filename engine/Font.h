#pragma once
// A font resource: a TrueType or OpenType file among the packaged resources, named by its
// resource path without extension ("fonts/DejaVuSans" is resources/fonts/DejaVuSans.ttf).
#include <memory>
#include <string>

namespace engine {

class Font {
  public:
    std::string name;  // the resource path it was loaded from
    std::string path;  // the file

    /// The font at a resource path (.ttf or .otf), or nullptr when no such file is packaged.
    static std::shared_ptr<Font> Load(const std::string& resourcePath);
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace engine
