#pragma once

#include <array>

namespace qv {

// The CIE XYZ of a black body's spectral radiance at the temperature (kelvin), summed over
// 360 to 830 nm in 1 nm steps against an analytic fit of the 1931 matching functions; not
// normalised, so the values carry the body's brightness.
std::array<double, 3> blackbodyXyz(double kelvin);

// The Y of a black body in the glow's units: blackbodyXyz's Y times 683e-9. The two values
// the model pass needs (1000 K and the sun's 5772 K) are made once per process.
double blackbodyLuminance(double kelvin);
double glowLuminance1000();
double sunLuminance5772();

} // namespace qv
