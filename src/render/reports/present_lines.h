#pragma once

// The reports' lines on how pictures reach the display beside the presents' own line: the
// frames-in-flight gate and the presents that drew a frame; sizes in megabytes come from base.

#include "base/format_text.h"

#include <cstdint>
#include <string>

namespace qv {

class PresentState;
struct FramesInFlight;

// "  frames in flight: ..." with its line feed: who limits the frames queued, then the
// gate's counts.
std::string framesInFlightReport(const PresentState& state, const FramesInFlight& gate);
// "  presents that drew a frame: ..." with its line feed.
std::string presentsThatDrewReport(uint64_t afterDisplay, uint64_t beforeDisplay);

} // namespace qv
