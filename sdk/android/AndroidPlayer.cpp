/*
 * Looks up the player class by name and reads its static activity field.
 */
#include "sdk/android/AndroidPlayer.h"

#include "sdk/android/JavaClass.h"

namespace sdk::android {

JavaObject AndroidPlayer::currentActivity() {
    return JavaClass(className).GetStatic<JavaObject>(activityField);
}

}  // namespace sdk::android
