#pragma once

// The debug server's "frametime" command: the paced frames' intervals and work as
// percentiles with the gaps between new pictures, a log of the last ticks, and the frame
// clock's two switches for A/B comparisons.

#include "app/debug/debug_host.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class DisplayPacer;
class FramePace;

// The command over the run's frame pace record and pacer; `report` gives the pacing report
// that follows the summary.
DebugHost::Command frametimeCommand(FramePace& pace, DisplayPacer& pacer, std::function<std::string()> report);

// The last n held samples, one line each.
std::string frametimeLog(const FramePace& pace, int64_t n);
std::string frametimeSummary(const FramePace& pace);
// The gaps between new pictures: samples whose display line differs from the one before.
std::string newPicturesLine(const FramePace& pace);

} // namespace qv
