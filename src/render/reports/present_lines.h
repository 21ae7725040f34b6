#pragma once

// The reports' lines on how pictures reach the display beside the presents' own line: the
// frames-in-flight gate, the presents that drew a frame, and sizes in megabytes.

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
// "%.0f MB" of the size over 1,048,576.
std::string formatMegabytes(uint64_t bytes);

} // namespace qv
