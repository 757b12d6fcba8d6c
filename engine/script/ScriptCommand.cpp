/*
 * Works out a command's last frame: its start plus the hold or the summed segment frames,
 * otherwise the start itself.
 */
#include "engine/script/ScriptCommand.h"

#include <numeric>

namespace engine {

long ScriptCommand::lastFrame() const {
    switch (kind) {
        case Kind::Tap:
        case Kind::Key:
            return frame + holdFrames;
        case Kind::Drag:
            return frame + std::accumulate(segmentFrames.begin(), segmentFrames.end(), 0L);
        default:
            return frame;
    }
}

}  // namespace engine
