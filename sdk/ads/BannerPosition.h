#pragma once

namespace sdk::ads {

/// The screen edge a banner sits on.
enum class BannerPosition { Top, Bottom };

}  // namespace sdk::ads
