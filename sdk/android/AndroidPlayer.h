#pragma once
// The engine's Java player class on Android: it holds the activity the game runs in, which native
// plug-ins need for their dialogs and views.
#include "sdk/android/JavaObject.h"

namespace sdk::android {

class AndroidPlayer {
  public:
    static constexpr const char* className = "io.kestrun.engine.KestrunPlayer";
    /// Static field of the player class holding the current activity.
    static constexpr const char* activityField = "currentActivity";
    /// The base class every activity descends from.
    static constexpr const char* activityBaseClass = "android.app.Activity";
    /// Class of the engine's activity.
    static constexpr const char* activityClass = "io.kestrun.engine.KestrunActivity";

    /// Reads the current activity through the current backend; raises JavaException.
    static JavaObject currentActivity();
};

}  // namespace sdk::android
