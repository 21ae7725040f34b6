// Drawing the world again between the game's refreshes: the pictures' loop asks for the world
// at a time of its own, and the refresh's frame is handed to the renderer once more.

#include "platform/clock.h"
#include "render/renderer.h"
#include "render/world/host_world.h"

namespace qv {

bool HostWorld::drawPose(double time)
{
    lastPoseMs_ = 0.0;
    if (!stepped_ || !heldRenderer_)
        return false;
    const bool drawn = step(time);
    reportPackageWaits(recordEvent_);
    // A step that failed leaves the refresh's picture up; one that lands where the last did
    // has nothing new to show.
    if (!drawn || !changed_)
        return false;
    heldFrame_.stage = &stage_;
    const int64_t start = plat::monotonicNs();
    heldRenderer_->takeFrame(heldFrame_);
    heldRenderer_->flush();
    lastPoseMs_ = double(plat::monotonicNs() - start) / 1e6;
    return true;
}

} // namespace qv
