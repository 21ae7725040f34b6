// Drawing the world again between the game's refreshes: the pictures' loop asks for the world
// at a time of its own, and the refresh's output draws the stage once more.

#include <cstdio>

#include "platform/clock.h"
#include "world/host/host_world.h"

namespace qv {

bool HostWorld::drawPose(double time)
{
    lastPoseMs_ = 0.0;
    if (!stepped_ || !heldOutput_)
        return false;
    const bool drawn = step(time);
    reportPackageWaits(recordEvent_);
    // A step that failed leaves the refresh's picture up; one that lands where the last did
    // has nothing new to show.
    if (!drawn || !changed_)
        return false;
    const int64_t start = plat::monotonicNs();
    heldOutput_->drawPose(lastRefresh_, time, stage_);
    lastPoseMs_ = double(plat::monotonicNs() - start) / 1e6;
    return true;
}

double HostWorld::dataEnd() const
{
    const size_t count = history_.count();
    return count ? double(history_.slot(count - 1).landed) : 0.0;
}

std::string HostWorld::timingsText() const
{
    const std::array<double, 7>& p = phaseMs_;
    char text[300];
    std::snprintf(text, sizeof text,
                  "the timeline %.1f, the folder's frame copied %.1f, lens and scenery %.1f, the bodies %.1f (waiting "
                  "for packages %.1f), streaks %.1f, effects %.1f, the backend's build %.1f",
                  p[0], p[1], p[2], p[3], p[4], p[5], p[6], lastPoseMs_);
    return text;
}

} // namespace qv
