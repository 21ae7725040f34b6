#pragma once
#include <string>

namespace qv {

struct FogBand;

// The frame report's haze line: the band or the console's own ramp, its metric, the draw
// distance and the colour it hazes toward (each channel 0 to 1), and how the modern ground
// is hazed; backdrop says whether the frame drew a backdrop.
std::string describeHaze(const FogBand& band, const float colour[3], bool backdrop);

} // namespace qv
