#pragma once
// The haze section of the frame topic: the depth cue the distance is measured against, and
// how the haze is applied.

#include <string>

namespace qv {

struct FogBand;

// Two lines; `backdrop` says whether the frame last built drew its sky's backdrop.
std::string hazeReport(const FogBand& band, bool backdrop);

} // namespace qv
