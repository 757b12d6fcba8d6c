#pragma once
// Pictures of the publisher's "other apps" for the local promotion server: square corner
// thumbnails and strip icons in the game's neon look, each app with its own colour and emblem.
#include <string>

#include "Canvas.h"

namespace assetgen {

/// The picture of promoted app number `app` (0-based; the colours and emblems repeat after 6).
Canvas PromoPicture(int app, int size);

/// Writes thumb1.png .. thumb4.png (256 px) and icon1.png .. icon6.png (128 px) into dir.
bool WritePromoPictures(const std::string& dir, std::string& error);

}  // namespace assetgen
