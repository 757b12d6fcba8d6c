/*
 * Holds the frame clock's static state. Reset repeats the initial values given here, so the two
 * must stay equal for a later run to start like the first.
 */
#include "engine/Time.h"

namespace engine {

float Time::delta_ = 0, Time::unscaledDelta_ = 0, Time::fixedDelta_ = 0.02f, Time::timeScale_ = 1;
double Time::time_ = 0, Time::unscaledTime_ = 0;
long Time::frameCount_ = 0;
int Time::targetFrameRate_ = -1;
bool Time::inFixedStep_ = false;

float Time::deltaTime() {
    return inFixedStep_ ? fixedDelta_ : delta_;
}

void Time::Reset() {
    delta_ = unscaledDelta_ = 0;
    fixedDelta_ = 0.02f;
    timeScale_ = 1;
    time_ = unscaledTime_ = 0;
    frameCount_ = 0;
    targetFrameRate_ = -1;
    inFixedStep_ = false;
}

}  // namespace engine
