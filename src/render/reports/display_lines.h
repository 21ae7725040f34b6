#pragma once

// The reports' lines on what the game's frame kept of its 2D and on the texels drawn across
// the shared edges of neighbouring faces.

#include <cstdint>
#include <string>

namespace qv {

struct KeptTwoD;
class PresentWindow;

// "surface: none", or the presenting window, shown or hidden, its client size and the host
// window it lies over; no indent or line feed.
std::string surfaceReport(const PresentWindow& surface);
// "    2D: ..." with its line feed.
std::string twoDReport(const KeptTwoD& kept);
// "  texels across shared edges: ..." with its line feed; the counts are the last frame's.
std::string sharedEdgesReport(uint32_t joins, uint32_t claimedTwice, uint32_t sidesApart, uint64_t runJoins,
                              bool filterReadsNeighbours);

} // namespace qv
